// The codec's buffers at their edges: the encoder reads its source and the
// decoder its glyph text a file buffer (kFileBuffer one-byte records) at a
// time, and both hand their output over in blocks of the same size. Sources
// and texts whose sizes, digit pairs and separators sit one byte before, at
// and after each edge are converted on the in-memory platform, with every
// transfer handed over in parts (the fault seam's partial transfers, which
// the platform completes). Every case runs once on each path this processor
// runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "percorsi_di_prova.h"
#include "support/file_entry.h"
#include "support/input_channel.h"
#include "support/line_in.h"
#include "support/os/fault_seam.h"
#include "support/os/memory_fs.h"

namespace {

namespace memory = support::os::memory;
namespace fault = support::os::fault;
constexpr std::size_t n = support::kFileBuffer;

// Every transfer of every kind moves only part of its bytes at first.
void in_parts() {
  fault::Plan plan;
  plan.nth = 1;
  plan.shorten = true;
  plan.onward = true;
  fault::arm(plan);
}

// Source bytes that differ from one place to the next.
std::string dati(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 251);
  return bytes;
}

// The two glyph digits of each byte, high half first.
std::string cifre(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += static_cast<char>(0xC0 + b / 16);
    out += static_cast<char>(0xC0 + b % 16);
  }
  return out;
}

class CodecBufferEdges : public ::testing::TestWithParam<const glificatore::Percorso*> {
 protected:
  void SetUp() override {
    memory::reset();
    support::console_input().restart();
  }
  void TearDown() override { fault::disarm(); }

  percorsi_di_prova::PercorsoImposto percorso_{GetParam()};
};
QF_ONCE_PER_PATH(CodecBufferEdges);

TEST_P(CodecBufferEdges, EncodedAndDecodedBackAtEverySize) {
  for (const std::size_t size :
       {n / 2 - 1, n / 2, n / 2 + 1, n - 1, n, n + 1, 2 * n - 1, 2 * n, 2 * n + 1, 4 * n}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    memory::reset();
    const std::string source = dati(size);
    memory::put_file("dati.bin", source);
    in_parts();
    glificatore::codifica("dati.bin");
    glificatore::decodifica("dati.bin.txt", ".x");
    fault::disarm();
    ASSERT_NE(memory::file("dati.bin.txt.x2345"), nullptr);
    EXPECT_EQ(*memory::file("dati.bin.txt.x2345"), source);
    EXPECT_EQ(memory::console_errors(), "");
  }
}

// Padding the decoder ignores moves a digit pair or a separator to each
// side of the edge of its reads.
TEST_P(CodecBufferEdges, DecoderPairsAndSeparatorsAtTheEdgeOfItsReads) {
  const std::string prima = dati(100);
  const std::string dopo = dati(3 * n);
  for (const std::size_t edge : {n, 2 * n}) {
    for (const std::size_t at : {edge - 2, edge - 1, edge, edge + 1}) {
      // The first digit of a pair at `at`, and a separator there.
      const std::string pad(at - 2 * prima.size(), 'x');
      const struct {
        const char* why;
        std::string text;
        std::vector<std::string> files;
      } cases[] = {
          {"a pair", pad + cifre(prima) + cifre(dopo), {prima + dopo}},
          {"a separator", pad + cifre(prima) + "\xD0" + cifre(dopo), {prima, dopo}},
      };
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.why) + " at byte " + std::to_string(at));
        memory::reset();
        memory::put_file("in.txt", c.text);
        in_parts();
        glificatore::decodifica("in.txt", ".x");
        fault::disarm();
        for (std::size_t i = 0; i < c.files.size(); ++i) {
          const std::string* got = memory::file("in.txt.x" + std::to_string(2345 + i));
          ASSERT_NE(got, nullptr);
          EXPECT_EQ(*got, c.files[i]);
        }
      }
    }
  }
}

// The decoder writes its bytes straight into the output's buffer while they
// fit there, and through a small block once fewer than 64 bytes of room are
// left: sections whose bytes end one before, at and after each of those
// places, in plain digits and in the encoder's lines (CR LF after every 72
// digits), each followed by a separator and a section that fills a buffer
// and one byte more.
TEST_P(CodecBufferEdges, DecoderSectionsEndingAtTheEdgeOfItsWrites) {
  const auto righe = [](const std::string& digits) {
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 72) out += digits.substr(i, 72) + "\r\n";
    return out;
  };
  const std::string dopo = dati(n + 1);
  for (const std::size_t size :
       {n - 65, n - 64, n - 63, n - 3, n - 2, n - 1, n, n + 1, 2 * n - 1, 2 * n, 2 * n + 1}) {
    const std::string prima = dati(size);
    for (const bool in_righe : {false, true}) {
      SCOPED_TRACE(std::to_string(size) + " bytes" + (in_righe ? " in lines" : " in digits"));
      const std::string text = in_righe ? righe(cifre(prima)) + "\xD0" + righe(cifre(dopo))
                                        : cifre(prima) + "\xD0" + cifre(dopo);
      memory::reset();
      memory::put_file("in.txt", text);
      in_parts();
      glificatore::decodifica("in.txt", ".x");
      fault::disarm();
      const std::string* first = memory::file("in.txt.x2345");
      const std::string* second = memory::file("in.txt.x2346");
      ASSERT_NE(first, nullptr);
      ASSERT_NE(second, nullptr);
      EXPECT_EQ(*first, prima);
      EXPECT_EQ(*second, dopo);
    }
  }
}

// The decoder decodes a piece straight into the output's buffer only when
// the room left there holds what the path may write: n / 2 + 2 bytes for a
// piece of n. The path under test, wrapped: each piece decoded in place is
// checked against the end of the output unit's buffer, and the room the path
// left unused is filled, as a path may fill it, so that a sanitizer build
// also sees a room too small in the decoder's own block.
namespace stanza {

constexpr std::int32_t kUscita = 13;  // the unit the decoder writes
const glificatore::Percorso* avvolto = nullptr;
std::size_t sul_posto = 0;  // pieces decoded in place
std::size_t stretti = 0;    // of which in too little room

glificatore::Tratto tratto(char* dest, const unsigned char* src, std::size_t n,
                           glificatore::Coppia& coppia) {
  const support::detail::FileEntry* uscita = support::detail::find_unit(kUscita);
  bool stretto = false;
  if (uscita != nullptr && uscita->buffer != nullptr && dest >= uscita->buffer &&
      dest < uscita->buffer + support::kFileBuffer) {
    ++sul_posto;
    stretto = dest + n / 2 + 2 > uscita->buffer + support::kFileBuffer;
    if (stretto) ++stretti;
  }
  const glificatore::Tratto fatto = avvolto->tratto(dest, src, n, coppia);
  if (!stretto) std::memset(dest + fatto.scritti, '#', n / 2 + 2 - fatto.scritti);
  return fatto;
}

}  // namespace stanza

TEST_P(CodecBufferEdges, DecoderGivesThePathTheRoomItMayFill) {
  stanza::avvolto = GetParam();
  glificatore::Percorso controllato = *GetParam();
  controllato.tratto = stanza::tratto;
  const percorsi_di_prova::PercorsoImposto imposto(&controllato);
  // With a digit waiting from the first section every byte of the second
  // is made of the halves of two source bytes, and its pieces' pairs reach
  // one byte further than without.
  const std::string sorgente = dati(4 * n);
  std::string spostati(sorgente.size() + 1, '\0');
  for (std::size_t i = 0; i <= sorgente.size(); ++i) {
    const unsigned alta = i == 0 ? 4U : static_cast<unsigned char>(sorgente[i - 1]) % 16U;
    const unsigned bassa =
        i == sorgente.size() ? 1U : static_cast<unsigned char>(sorgente[i]) / 16U;
    spostati[i] = static_cast<char>(alta * 16U + bassa);
  }
  const struct {
    const char* why;
    std::string text;
    std::vector<std::string> files;
  } cases[] = {
      {"the encoder's digits", cifre(sorgente), {sorgente}},
      {"a digit waiting from the first section",
       "\xC4\xD0" + cifre(sorgente) + "\xC1",
       {"", spostati}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    memory::reset();
    memory::put_file("in.txt", c.text);
    stanza::sul_posto = 0;
    stanza::stretti = 0;
    in_parts();
    glificatore::decodifica("in.txt", ".x");
    fault::disarm();
    EXPECT_GT(stanza::sul_posto, 0U);
    EXPECT_EQ(stanza::stretti, 0U) << "pieces decoded in place in too little room";
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      const std::string* got = memory::file("in.txt.x" + std::to_string(2345 + i));
      ASSERT_NE(got, nullptr);
      EXPECT_EQ(*got, c.files[i]);
    }
  }
}

}  // namespace
