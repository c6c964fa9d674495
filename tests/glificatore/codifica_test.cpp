// The encoder of glificatore: the glyph hex text format, the name search and
// a refused write.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

// Encodes `sorgente`, saved as `nome`, typing the name in manual mode.
e2e::Outcome codifica_a_mano(const std::string& nome, const std::string& sorgente) {
  // The line after the name stays empty. A found name ends the search, so that line is not taken
  // as a second name.
  e2e::Setup setup;
  setup.files[nome] = sorgente;
  setup.stdin_bytes = dialogo::kManualeCodifica + nome + "\n\n";
  return e2e::run_program("glificatore", setup);
}

// Builds the whole console text of a good encoding in manual mode. `letti` counts source bytes,
// not the longer glyph text: "abc" gives 3 although its text has 18 bytes.
std::string esito(const std::string& nome, std::size_t letti) {
  return dialogo::avvio_codifica() +
         righe({" Cerco " + nome, " Apertura riuscita",
                " Ha letto  " + std::to_string(letti) + "  caratteri.",
                " Chiusura riuscita di " + nome + ".txt"}) +
         dialogo::kFine;
}

// Each source byte becomes two glyphs, 0xC0 plus the high half and then 0xC0 plus the low half:
// 'a' is 0x61 and gives 0xC6 0xC1. A line end follows the 36th pair of a line at once, so a source
// that stops there shows an empty line before the closing, which starts with a line end of its
// own.
TEST(Codifica, WritesTheGlyphHexFormat) {
  // The 256 values make seven full lines of 36 pairs and a last one of 4, so this case crosses
  // line ends as well as covering the byte values.
  std::string all_bytes;
  for (int b = 0; b < 256; ++b) all_bytes += static_cast<char>(b);
  std::string riga_di_a;
  for (int i = 0; i < 36; ++i) riga_di_a += "\xC6\xC1";
  // The expected texts are spelled out by hand except for the last case, which relies on
  // dialogo::glifi. The "extreme halves" source needs its explicit length 4: it starts with a zero
  // byte, and a plain literal would end there and give an empty string.
  const struct {
    const char* why;
    std::string sorgente;
    std::string expected;
  } cases[] = {
      {"three letters", "abc",
       std::string("\x3C\x21\x2D\x2D\x0D\x0A\xC6\xC1\xC6\xC2\xC6\xC3\x0D\x0A\x2D\x2D\x3E\x20", 18)},
      {"empty source: two line ends in a row", "", "<!--\r\n\r\n--> "},
      {"extreme halves", std::string("\x00\x0F\xF0\xFF", 4),
       "<!--\r\n\xC0\xC0\xC0\xCF\xCF\xC0\xCF\xCF\r\n--> "},
      {"one full line: an empty line before the closing", std::string(36, 'a'),
       "<!--\r\n" + riga_di_a + "\r\n\r\n--> "},
      {"one full line and one pair", std::string(36, 'a') + "b",
       "<!--\r\n" + riga_di_a + "\r\n\xC6\xC2\r\n--> "},
      {"every byte value, CR and LF and 0xD0 included", all_bytes, dialogo::glifi(all_bytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = codifica_a_mano("dati.bin", c.sorgente);
    EXPECT_EQ(r.out, esito("dati.bin", c.sorgente.size()));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dialogo::file(r, "dati.bin.txt"), c.expected);
    // With the content already compared, this ties dialogo::lunghezza_glifi to the hand-written
    // texts: 18 bytes for three letters, 86 for one full line (6 + 72 + 2 + 6).
    EXPECT_EQ(dialogo::file(r, "dati.bin.txt").size(), dialogo::lunghezza_glifi(c.sorgente.size()));
    EXPECT_EQ(dialogo::file(r, "dati.bin"), c.sorgente) << "the source is left as it was";
    EXPECT_EQ(r.files.size(), 2u);
  }
}

// Glyphs stay within 0xC0 to 0xCF and the rest of the text is ASCII, so 0xD0 cannot come up. The
// decoder opens a new output file at that byte, and one inside an encoded text would split the
// result.
TEST(Codifica, NeverWritesTheSeparator) {
  const std::string sorgente = dialogo::casuali(5000, 7);
  const e2e::Outcome r = codifica_a_mano("dati.bin", sorgente);
  const std::string& testo = dialogo::file(r, "dati.bin.txt");
  // Checked apart from the comparison below, so a separator would still be noticed if
  // dialogo::glifi produced it too.
  EXPECT_EQ(testo.find('\xD0'), std::string::npos);
  EXPECT_EQ(testo, dialogo::glifi(sorgente));
}

TEST(Codifica, AThousandBytesMakeTwentySixtySixAndComeBack) {
  const std::string sorgente = dialogo::casuali(1000, 1000);
  const e2e::Outcome codificato = codifica_a_mano("dati.bin", sorgente);
  EXPECT_EQ(codificato.out, esito("dati.bin", 1000));
  // 1000 bytes hold 27 full lines, so the text is 6 + 2000 + 27 * 2 + 6 = 2066 bytes. The check is
  // an ASSERT because the second run decodes this very text.
  ASSERT_EQ(dialogo::file(codificato, "dati.bin.txt").size(), 2066u);

  // The second run gets the glyph text and not the source, so the decoded bytes can only come from
  // the glyphs.
  e2e::Setup setup;
  setup.files["dati.bin.txt"] = dialogo::file(codificato, "dati.bin.txt");
  setup.stdin_bytes = dialogo::kManualeDecodifica + "dati.bin.txt\n\n";
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  // The decoder counts the bytes it reads, markers and line ends included: 2066, not the 2000
  // glyph digits.
  EXPECT_EQ(r.out,
            dialogo::avvio_decodifica() +
                righe({" Cerco dati.bin.txt", " Apertura riuscita", " Ha letto  2066  caratteri.",
                       " Chiusura riuscita file con estensione .x2345"}) +
                dialogo::kFine);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dialogo::file(r, "dati.bin.txt.x2345"), sorgente);
  EXPECT_EQ(r.files.size(), 2u);
}

// The search takes up to three typed names and ends at the first one found or at a blank line. The
// third miss still prints the line about another attempt, though no further search follows. Giving
// up is a normal end: status 0 and nothing on the error stream.
TEST(Codifica, LooksForTheName) {
  const std::string avvio = dialogo::avvio_codifica();
  const struct {
    const char* why;
    std::map<std::string, std::string> files;
    std::string typed;
    std::string expected_lines;
    // The whole folder after the run, sources included, so a case that creates nothing repeats its
    // starting files here.
    std::map<std::string, std::string> expected_files;
  } cases[] = {
      {"three typed names missing: nothing created",
       {},
       "uno.bin\ndue.bin\ntre.bin\n",
       righe({" Cerco uno.bin", " Non trovo uno.bin", " ...altro tentativo...", " Cerco due.bin",
              " Non trovo due.bin", " ...altro tentativo...", " Cerco tre.bin",
              " Non trovo tre.bin", " ...altro tentativo..."}),
       {}},
      {"found at the second attempt",
       {{"due.bin", "z"}},
       "uno.bin\ndue.bin\n",
       righe({" Cerco uno.bin", " Non trovo uno.bin", " ...altro tentativo...", " Cerco due.bin",
              " Apertura riuscita", " Ha letto  1  caratteri.",
              " Chiusura riuscita di due.bin.txt"}),
       {{"due.bin", "z"}, {"due.bin.txt", "<!--\r\n\xC7\xCA\r\n--> "}}},
      {"an empty line gives up at once", {{"dati.bin", "z"}}, "\n", "", {{"dati.bin", "z"}}},
      {"a line of blanks gives up at once", {}, "    \n", "", {}},
      {"an empty line after a missing name",
       {},
       "uno.bin\n\n",
       righe({" Cerco uno.bin", " Non trovo uno.bin", " ...altro tentativo..."}),
       {}},
      {"trailing blanks dropped, leading blanks kept",
       {{"  dati.bin", "z"}},
       "  dati.bin   \n",
       righe({" Cerco   dati.bin", " Apertura riuscita", " Ha letto  1  caratteri.",
              " Chiusura riuscita di   dati.bin.txt"}),
       {{"  dati.bin", "z"}, {"  dati.bin.txt", "<!--\r\n\xC7\xCA\r\n--> "}}},
      {"a short typed name is still a name",
       {{"ab", "z"}},
       "ab\n",
       righe({" Cerco ab", " Apertura riuscita", " Ha letto  1  caratteri.",
              " Chiusura riuscita di ab.txt"}),
       {{"ab", "z"}, {"ab.txt", "<!--\r\n\xC7\xCA\r\n--> "}}},
      {"an existing target is replaced",
       {{"dati.txt", "z"}, {"dati.txt.txt", std::string(5000, 'q')}},
       "dati.txt\n",
       righe({" Cerco dati.txt", " Apertura riuscita", " Ha letto  1  caratteri.",
              " Chiusura riuscita di dati.txt.txt"}),
       {{"dati.txt", "z"}, {"dati.txt.txt", "<!--\r\n\xC7\xCA\r\n--> "}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup;
    setup.files = c.files;
    setup.stdin_bytes = dialogo::kManualeCodifica + c.typed + "\n";
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    EXPECT_EQ(r.out, avvio + c.expected_lines + dialogo::kFine);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // Comparing names and contents together also shows that an old target is cut to its new
    // length: the 5000 bytes of 'q' must leave only the 14 of the new text.
    EXPECT_EQ(r.files, c.expected_files);
  }
}

TEST(Codifica, AFullDiskIsReportedAndTheClosingStillRuns) {
  if (e2e::windows_target())
    GTEST_SKIP() << "Wine opens no POSIX device: /dev/full, the stand-in for a full disk, cannot "
                    "be reached from a Windows program";
  // The target is a link to /dev/full: the records wait in the 16384-byte
  // buffer, and the write that hands the full buffer over is refused.
  const struct {
    const char* why;
    // Records here are two bytes long. The opening takes 3, 7968 source bytes take 7968, and their
    // 221 full lines take 221 line ends: 8192 records, or 16384 bytes. The next one, number 8193,
    // is the one refused, whether it belongs to byte 7969 or to the closing. A change of line
    // width, opening or buffer size moves both counts.
    std::size_t bytes;
    std::string lines;
  } cases[] = {
      {"the record of byte 7969 hands the buffer over", 10000,
       righe({" Errore scrittura a  8193  avendo letto  7969"})},
      // 7968 source bytes fill the first buffer with their records exactly,
      // so the closing's first record hands it over. Refused, that must be
      // told as for any other record write, not pass for a good encoding.
      {"the closing's first record hands the buffer over", 7968,
       righe({" Ha letto  7968  caratteri.", " Errore scrittura a  8193  avendo letto  7968"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup;
    setup.files["dati.bin"] = dialogo::casuali(c.bytes, 3);
    // Opening the device succeeds and only writing to it fails, so the error appears when the
    // buffer is handed over, not at the open.
    setup.links["dati.bin.txt"] = "/dev/full";
    setup.stdin_bytes = dialogo::kManualeCodifica + "dati.bin\n\n";
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    // The line with the count of characters read appears only in the second case, where the source
    // was used up before the refusal. The closing line follows in both.
    EXPECT_EQ(r.out, dialogo::avvio_codifica() + righe({" Cerco dati.bin", " Apertura riuscita"}) +
                         c.lines + righe({" Chiusura riuscita di dati.bin.txt"}) + dialogo::kFine);
    EXPECT_EQ(r.err, "");
    // A refused write is told on the console and leaves status 0, unlike a refused open, which
    // ends the run with status 2.
    EXPECT_EQ(r.status, 0);
    // Only the source is counted; the link to the device is not among the files.
    EXPECT_EQ(r.files.size(), 1u);
  }
}

TEST(Codifica, ATargetThatCannotBeCreatedIsFatal) {
  // A folder stands where the target should go: the open is refused, the run
  // ends with the diagnostic naming the target, and the source is untouched.
  e2e::Setup setup;
  setup.files["dati.bin"] = "abc";
  setup.prepare = [](const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder / "dati.bin.txt");
  };
  setup.stdin_bytes = dialogo::kManualeCodifica + "dati.bin\n\n";
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  // The output stops after the source is opened: no count, no closing line and no dialogo::kFine,
  // because the run ends at the refused open.
  EXPECT_EQ(r.out, dialogo::avvio_codifica() + righe({" Cerco dati.bin", " Apertura riuscita"}));
  const std::string expected = dialogo::apertura_rifiutata(161, "dati.bin.txt", EISDIR);
  EXPECT_EQ(e2e::with_platform_text(r.err, expected), expected);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{{"dati.bin", "abc"}}));
}

// Explorer's "copy as path" wraps a path in double quotes, and users paste
// it. No Windows name can hold a quote, so there the quotes are dropped; a
// Linux name may hold them, so there the name stays as typed.
TEST(Codifica, ATypedNameInDoubleQuotes) {
  const std::string avvio = dialogo::avvio_codifica();
  const std::string glifi_p = dialogo::glifi("P");
  const std::string glifi_q = dialogo::glifi("Q");
  // The count is fixed at 1 because each source file of this test holds a single byte.
  const auto trovato = [](const std::string& nome) {
    return righe({" Cerco " + nome, " Apertura riuscita", " Ha letto  1  caratteri.",
                  " Chiusura riuscita di " + nome + ".txt"});
  };
  const auto manca = [](const std::string& nome) {
    return righe({" Cerco " + nome, " Non trovo " + nome, " ...altro tentativo..."});
  };
  // A name missing on either platform is followed by an extra empty line in `typed`, which ends
  // the search before a second attempt. The first case is found on both and needs none.
  const struct {
    const char* why;
    std::string typed;
    std::string linux_lines;
    std::map<std::string, std::string> linux_made;
    std::string windows_lines;
    std::map<std::string, std::string> windows_made;
  } cases[] = {
      {"a name in quotes",
       "\"dati.bin\"\n",
       trovato("\"dati.bin\""),
       {{"\"dati.bin\".txt", glifi_q}},
       trovato("dati.bin"),
       {{"dati.bin.txt", glifi_p}}},
      {"a pasted path with blanks",
       "\"nome con spazi.bin\"\n\n",
       manca("\"nome con spazi.bin\""),
       {},
       trovato("nome con spazi.bin"),
       {{"nome con spazi.bin.txt", glifi_p}}},
      {"only an opening quote stays",
       "\"dati.bin\n\n",
       manca("\"dati.bin"),
       {},
       manca("\"dati.bin"),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup;
    // The contents tell which file was opened: 'P' stands under the names without quotes and 'Q'
    // under the one with them. Both spellings of dati.bin exist, so a wrong choice shows in the
    // glyphs and not only in the console lines.
    setup.files = {{"dati.bin", "P"}, {"\"dati.bin\"", "Q"}, {"nome con spazi.bin", "P"}};
    setup.stdin_bytes = dialogo::kManualeCodifica + c.typed + "\n";
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    const bool windows = e2e::windows_target();
    EXPECT_EQ(r.out, avvio + (windows ? c.windows_lines : c.linux_lines) + dialogo::kFine);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    // The sources must survive, so the expected folder starts from them. insert() would not
    // replace an existing name, but the added names end in .txt and no source does.
    std::map<std::string, std::string> expected = setup.files;
    for (const auto& made : windows ? c.windows_made : c.linux_made) expected.insert(made);
    if (windows) {
      // Wine stores a quote in a name as a character of its own: only the
      // count of such files can be checked from here.
      EXPECT_EQ(r.files.size(), expected.size());
      // These targets have no quote in their names, so they can be looked up and compared by
      // content even there.
      for (const auto& [name, bytes] : windows ? c.windows_made : c.linux_made)
        EXPECT_EQ(dialogo::file(r, name), bytes);
    } else {
      EXPECT_EQ(r.files, expected);
    }
  }
}

// The name comes from the pilot file, and one miss ends the search instead of asking again. The
// quotes around it are gone in the expected lines on both platforms, unlike those of a typed name,
// which Linux keeps.
TEST(Codifica, AGivenNameIsTriedOnce) {
  e2e::Setup setup;
  setup.files["glificatoreinu.txt"] = "1\n\"manca.bin\"\n";
  // The prompt asks for 0 to work by hand; 5 is another answer, so the run stays with the pilot
  // file.
  setup.stdin_bytes = "5\n\n";
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  EXPECT_EQ(r.out, righe({" Digita 0 per operare COMUNQUE manualmente",
                          " Pilotato dal file glificatoreinu.txt",
                          " Digita il nome del file da trasformare in esadecimale",
                          " Cerco manca.bin", " Non trovo manca.bin", " ...altro tentativo..."}) +
                       dialogo::kFine);
  EXPECT_EQ(r.status, 0);
  // Only the pilot file is left: the missing source led to no target.
  EXPECT_EQ(r.files.size(), 1u);
}

}  // namespace
