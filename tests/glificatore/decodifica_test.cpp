// The decoder of glificatore: glyph digits and section separators, text
// around the digits, the counter suffix and a refused write. Every case runs
// once on each path of the codec this processor runs, which QF_CODEC_PATH
// sets for the program.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "dialogo.h"
#include "percorsi_di_prova.h"
#include "program_rows.h"
#include "run_program.h"

namespace {

using dialogo::righe;

class Decodifica : public ::testing::TestWithParam<const glificatore::Percorso*> {
 protected:
  // A path this test build runs may be one the program under test lacks
  // (a program of another processor, under an emulator).
  void SetUp() override {
    const std::string name(GetParam()->name);
    if (!e2e::names_row(e2e::program_rows("glificatore", "QF_CODEC_PATH").here, name))
      GTEST_SKIP() << "the program under test does not run the path " << name;
  }

  // `setup` with the path under test set for the program.
  static e2e::Setup sul_percorso(e2e::Setup setup) {
    setup.environment["QF_CODEC_PATH"] = std::string(GetParam()->name);
    return setup;
  }

  // Decodes `ingresso`, saved as "in.txt", typing the name in manual mode.
  static e2e::Outcome decodifica_a_mano(const std::string& ingresso, e2e::Setup setup = {}) {
    setup.files["in.txt"] = ingresso;
    setup.stdin_bytes = dialogo::kManualeDecodifica + "in.txt\n\n";
    return e2e::run_program("glificatore", sul_percorso(setup));
  }
};
QF_ONCE_PER_PATH(Decodifica);

TEST_P(Decodifica, DigitsAndSeparators) {
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  const struct {
    const char* why;
    std::string ingresso;
    std::map<std::string, std::string> outputs;  // by counter suffix
  } cases[] = {
      {"the encoder's text", dialogo::glifi("abc"), {{"2345", "abc"}}},
      {"no digit at all: one empty file", "ciao a tutti\r\n", {{"2345", ""}}},
      {"empty input: one empty file", "", {{"2345", ""}}},
      {"a separator at the end leaves an empty last file",
       dialogo::glifi("ab") + "\xD0",
       {{"2345", "ab"}, {"2346", ""}}},
      {"two separators in a row leave an empty file between",
       "\xC6\xC1\xD0\xD0\xC6\xC2",
       {{"2345", "a"}, {"2346", ""}, {"2347", "b"}}},
      {"an odd digit pairs across a separator",
       "\xC6\xD0\xC1\xC6\xC2",
       {{"2345", ""}, {"2346", "ab"}}},
      {"a lone last digit is dropped", "\xC6\xC1\xC6", {{"2345", "a"}}},
      {"text around the digits is ignored",
       "<html><body><p>pagina \xD1\xFF\xBF</p>\n" + dialogo::glifi(all_bytes) +
           "\n</body></html>\n",
       {{"2345", all_bytes}}},
      {"a UTF-8 lead byte among the text counts as a digit", "\xC6 caff\xC3\xA8", {{"2345", "c"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = decodifica_a_mano(c.ingresso);
    std::string expected =
        dialogo::avvio_decodifica() + righe({" Cerco in.txt", " Apertura riuscita"});
    std::string ultimo;
    for (const auto& [suffisso, bytes] : c.outputs) {
      if (suffisso != "2345") expected += righe({" Apre il file  " + suffisso});
      ultimo = suffisso;
    }
    expected += righe({" Ha letto  " + std::to_string(c.ingresso.size()) + "  caratteri.",
                       " Chiusura riuscita file con estensione .x" + ultimo}) +
                dialogo::kFine;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::string> left = r.files;
    EXPECT_EQ(left["in.txt"], c.ingresso);
    left.erase("in.txt");
    std::map<std::string, std::string> expected_files;
    for (const auto& [suffisso, bytes] : c.outputs) expected_files["in.txt.x" + suffisso] = bytes;
    EXPECT_EQ(left, expected_files);
  }
}

TEST_P(Decodifica, AnExistingOutputIsReplaced) {
  const e2e::Outcome r = decodifica_a_mano(
      dialogo::glifi("nuovo"), dialogo::con({{"in.txt.x2345", std::string(20000, 'v')}}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dialogo::file(r, "in.txt.x2345"), "nuovo");
}

TEST_P(Decodifica, MissingNames) {
  e2e::Setup setup;
  setup.stdin_bytes = dialogo::kManualeDecodifica + "uno.txt\ndue.txt\ntre.txt\n\n";
  const e2e::Outcome r = e2e::run_program("glificatore", sul_percorso(setup));
  EXPECT_EQ(r.out, dialogo::avvio_decodifica() +
                       righe({" Cerco uno.txt", " Non trovo uno.txt", " ...altro tentativo...",
                              " Cerco due.txt", " Non trovo due.txt", " ...altro tentativo...",
                              " Cerco tre.txt", " Non trovo tre.txt", " ...altro tentativo..."}) +
                       dialogo::kFine);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.files.empty());
}

TEST_P(Decodifica, StopsBeforeACounterOfFiveDigits) {
  // Files 2345 to 9999 are 7655 files; the separator that would open a 7656th
  // stops the decoding. The digits after it are not decoded and no file gets
  // a name ending in asterisks.
  const std::string ingresso =
      std::string(7654, '\xD0') + "\xC6\xC1" + "\xD0" + "\xC6\xC2" + "\xD0";
  const e2e::Outcome r = decodifica_a_mano(ingresso);
  std::string expected =
      dialogo::avvio_decodifica() + righe({" Cerco in.txt", " Apertura riuscita"});
  for (int n = 2346; n <= 9999; ++n) expected += righe({" Apre il file  " + std::to_string(n)});
  expected +=
      righe({" Troppi file: il contatore supera 9999, decodifica interrotta",
             " Ha letto  7657  caratteri.", " Chiusura riuscita file con estensione .x9999"}) +
      dialogo::kFine;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.size(), 7656u);
  EXPECT_EQ(dialogo::file(r, "in.txt.x9999"), "a");
  EXPECT_EQ(dialogo::file(r, "in.txt.x9998"), "");
  EXPECT_EQ(r.files.count("in.txt.x****"), 0u);
}

TEST_P(Decodifica, AnOutputThatCannotBeCreatedIsFatal) {
  // A folder stands where an output file should go. The files written before
  // are complete: the run end closes what is open.
  const struct {
    const char* why;
    const char* folder;
    std::string expected_lines;
    int line;
    std::map<std::string, std::string> expected_files;
  } cases[] = {
      {"the first output", "in.txt.x2345", "", 254, {}},
      {"a later output",
       "in.txt.x2346",
       righe({" Apre il file  2346"}),
       283,
       {{"in.txt.x2345", "ab"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup;
    const std::string folder = c.folder;
    setup.prepare = [folder](const std::filesystem::path& where) {
      std::filesystem::create_directory(where / folder);
    };
    const std::string ingresso = "\xC6\xC1\xC6\xC2\xD0\xC6\xC3";
    const e2e::Outcome r = decodifica_a_mano(ingresso, setup);
    EXPECT_EQ(r.out, dialogo::avvio_decodifica() + righe({" Cerco in.txt", " Apertura riuscita"}) +
                         c.expected_lines);
    const std::string expected = dialogo::apertura_rifiutata(c.line, c.folder, EISDIR);
    EXPECT_EQ(e2e::with_platform_text(r.err, expected), expected);
    EXPECT_EQ(r.status, 2);
    std::map<std::string, std::string> expected_files = c.expected_files;
    expected_files["in.txt"] = ingresso;
    EXPECT_EQ(r.files, expected_files);
  }
}

TEST_P(Decodifica, AFullDiskIsReportedAndTheClosingStillRuns) {
  if (e2e::windows_target())
    GTEST_SKIP() << "Wine opens no POSIX device: /dev/full, the stand-in for a full disk, cannot "
                    "be reached from a Windows program";
  // Output bytes wait in the 16384-byte buffer; the write that hands the full
  // buffer over to /dev/full is refused, and decoding stops there.
  e2e::Setup setup;
  setup.links["in.txt.x2345"] = "/dev/full";
  const e2e::Outcome r = decodifica_a_mano(dialogo::glifi(dialogo::casuali(20000, 5)), setup);
  EXPECT_EQ(r.out, dialogo::avvio_decodifica() +
                       righe({" Cerco in.txt", " Apertura riuscita",
                              " Errore scrittura al carattere  16385",
                              " Chiusura riuscita file con estensione .x2345"}) +
                       dialogo::kFine);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.size(), 1u);
}

}  // namespace
