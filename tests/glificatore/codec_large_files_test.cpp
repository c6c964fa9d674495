// Files past 2^31 and 2^32 bytes, and past 999,999,999 records, converted
// whole both ways. The files are sparse files of the in-memory platform, so
// a test reads gigabytes of holes and writes gigabytes of glyphs without
// keeping them: only the places around the marked bytes are kept and looked
// at, with the size of every file and the console lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "support/input_channel.h"
#include "support/line_in.h"
#include "support/os/memory_fs.h"

namespace {

namespace memory = support::os::memory;

constexpr std::int64_t k2alla31 = std::int64_t{1} << 31;
constexpr std::int64_t k2alla32 = std::int64_t{1} << 32;

// A source byte that marks a place: each one different from a hole's zero.
struct Segno {
  std::int64_t posto;
  unsigned char valore;
};

class CodecLargeFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    memory::reset();
    support::console_input().restart();
  }
};

// The glyph hex text of a source of `n` bytes, zero but for `segni`, at text
// offset `t`: the opening "<!--" CR LF, lines of 36 pairs each ended by CR LF,
// then CR LF "--> ".
char carattere_del_testo(std::int64_t n, const std::vector<Segno>& segni, std::int64_t t) {
  const std::int64_t lunghezza = 12 + 2 * n + 2 * (n / 36);
  if (t < 6) return "<!--\r\n"[t];
  if (t >= lunghezza - 6) return "\r\n--> "[t - (lunghezza - 6)];
  const std::int64_t u = t - 6;
  const std::int64_t dentro = u % 74;
  if (dentro >= 72) return dentro == 72 ? '\r' : '\n';
  const std::int64_t i = (u / 74) * 36 + dentro / 2;
  unsigned b = 0;
  for (const Segno& s : segni)
    if (s.posto == i) b = s.valore;
  return static_cast<char>(0xC0 + (dentro % 2 == 0 ? b / 16 : b % 16));
}

// Where the pair of source byte i starts in the text.
std::int64_t coppia_del_byte(std::int64_t i) { return 6 + 2 * i + 2 * (i / 36); }

TEST_F(CodecLargeFiles, EncodesASourcePast4GiBWhole) {
  const std::int64_t n = k2alla32 + 40;
  const std::vector<Segno> segni = {
      {0, 0x5A},         {999999990, 0xA5},   // before the old bound of 999,999,999 records
      {999999999, 0x11}, {1000000000, 0x22},  // the last record under it and the first past it
      {k2alla31, 0x3C},  {k2alla32, 0xC3},   {n - 1, 0x7E},
  };
  std::vector<memory::Stretch> marcati;
  for (const Segno& s : segni)
    marcati.push_back({s.posto, std::string(1, static_cast<char>(s.valore))});
  memory::put_sparse_file("dati.bin", n, marcati);

  const std::int64_t lunghezza = 12 + 2 * n + 2 * (n / 36);
  std::vector<std::pair<std::int64_t, std::int64_t>> finestre = {{lunghezza - 12, 12}};
  for (const Segno& s : segni) finestre.push_back({coppia_del_byte(s.posto) - 4, 10});
  memory::keep_only("dati.bin.txt", finestre);

  glificatore::codifica("dati.bin");

  EXPECT_EQ(memory::console_output(),
            " Digita il nome del file da trasformare in esadecimale\r\n"
            " Cerco dati.bin\r\n"
            " Apertura riuscita\r\n"
            " Ha letto  4294967336  caratteri.\r\n"
            " Chiusura riuscita di dati.bin.txt\r\n");
  const memory::SparseFile* testo = memory::sparse_file("dati.bin.txt");
  ASSERT_NE(testo, nullptr);
  EXPECT_EQ(testo->size, lunghezza);
  for (const memory::Stretch& tratto : testo->stretches) {
    std::string atteso;
    for (std::size_t k = 0; k < tratto.bytes.size(); ++k)
      atteso += carattere_del_testo(n, segni, tratto.offset + static_cast<std::int64_t>(k));
    EXPECT_EQ(tratto.bytes, atteso) << "text bytes from " << tratto.offset;
  }
  // Every window was written, so every one was kept whole.
  for (const auto& [inizio, quanti] : finestre) {
    bool tenuta = false;
    for (const memory::Stretch& tratto : testo->stretches)
      tenuta |= tratto.offset <= inizio &&
                inizio + quanti <= tratto.offset + static_cast<std::int64_t>(tratto.bytes.size());
    EXPECT_TRUE(tenuta) << "window at " << inizio;
  }
}

TEST_F(CodecLargeFiles, DecodesAnInputPast4GiBWhole) {
  // Glyph digits at the start, past the old bound, across 2^31, and past
  // 2^32, where a separator opens a second file; the holes between are
  // zero bytes, which the decoder skips as it skips any other byte.
  const std::int64_t n = k2alla32 + 1000;
  memory::put_sparse_file("dati.txt", n,
                          {{0, "\xC4\xC1"},
                           {1000000001, "\xC4"},
                           {1000000003, "\xC2"},  // one pair with a hole inside it
                           {k2alla31 - 1, "\xC4\xC3"},
                           {k2alla32 + 10, "\xC4\xC4\xD0\xC4"},
                           {n - 1, "\xC5"}});

  glificatore::decodifica("dati.txt", ".x");

  EXPECT_EQ(memory::console_output(),
            " Digita il nome del file da decodificare\r\n"
            " Cerco dati.txt\r\n"
            " Apertura riuscita\r\n"
            " Apre il file  2346\r\n"
            " Ha letto  4294968296  caratteri.\r\n"
            " Chiusura riuscita file con estensione .x2346\r\n");
  ASSERT_NE(memory::file("dati.txt.x2345"), nullptr);
  EXPECT_EQ(*memory::file("dati.txt.x2345"), "ABCD");
  ASSERT_NE(memory::file("dati.txt.x2346"), nullptr);
  EXPECT_EQ(*memory::file("dati.txt.x2346"), "E");
}

}  // namespace
