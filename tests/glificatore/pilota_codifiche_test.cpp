// Pilot files as editors save them: Notepad's "UTF-8 with BOM", "Unicode"
// and "Unicode big endian" (UTF-16 with its byte-order mark), names in the
// legacy ANSI code page (Windows-1252), and an extension that starts with an
// accented letter. The console lines are the same bytes on both platforms;
// the names of the files on disk are the platform's: Linux keeps the bytes,
// Windows takes a name that is not UTF-8 in its ANSI code page, and Wine
// stores every name as UTF-8.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

// Runs with "glificatoreinu.txt" alone, which the answer 5 keeps. Wine's
// system locale follows the locale of its environment: C.UTF-8 makes it
// English, whose ANSI code page is 1252, and keeps Unix names in UTF-8.
e2e::Outcome pilota(const std::string& contenuto, std::map<std::string, std::string> files) {
  e2e::Setup setup = dialogo::con(std::move(files), "5\n\n");
  setup.files["glificatoreinu.txt"] = contenuto;
  setup.environment["LC_ALL"] = "C.UTF-8";
  return e2e::run_program("glificatore", setup);
}

const std::string kInizio =
    righe({" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});

// A name on disk: the bytes the program holds on Linux; on Windows the same
// name read in Windows-1252 (`windows`, in UTF-8 as Wine stores it).
std::string su_disco(const std::string& bytes, const std::string& windows) {
  return e2e::windows_target() ? windows : bytes;
}

std::string codificato(const std::string& nome, std::size_t letti) {
  return righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + nome,
                " Apertura riuscita", " Ha letto  " + std::to_string(letti) + "  caratteri.",
                " Chiusura riuscita di " + nome + ".txt"});
}

std::string decodificato(const std::string& nome, std::size_t letti,
                         const std::string& estensione) {
  return righe({" Digita il nome del file da decodificare", " Cerco " + nome, " Apertura riuscita",
                " Ha letto  " + std::to_string(letti) + "  caratteri.",
                " Chiusura riuscita file con estensione " + estensione + "2345"});
}

const std::string kMarca = "\xEF\xBB\xBF";

TEST(PilotaCodifiche, AByteOrderMarkOpeningThePilotFileIsSkipped) {
  const std::string glifi_ok = dialogo::glifi("ok");
  const struct {
    const char* why;
    std::string contenuto;
    std::string lines;
    std::map<std::string, std::string> files_made;
  } cases[] = {
      {"Notepad's UTF-8 with BOM, encoding",
       kMarca + "1\r\n\"dati.bin\"\r\n",
       codificato("dati.bin", 3),
       {{"dati.bin.txt", dialogo::glifi("abc")}}},
      {"Notepad's UTF-8 with BOM, decoding",
       kMarca + "0\r\n\"dati.gl\" \".z\"\r\n",
       decodificato("dati.gl", glifi_ok.size(), ".z"),
       {{"dati.gl.z2345", "ok"}}},
      {"the mark alone is an empty file", kMarca, dialogo::aiuto_pilota("glificatoreinu.txt"), {}},
      {"only the first mark goes",
       kMarca + kMarca + "1\r\n\"dati.bin\"\r\n",
       dialogo::aiuto_pilota("glificatoreinu.txt"),
       {}},
      {"a mark on a later line is part of the name",
       "1\r\n" + kMarca + "\"dati.bin\"\r\n",
       righe({" Digita il nome del file da trasformare in esadecimale",
              " Cerco " + kMarca + "\"dati.bin\"", " Non trovo " + kMarca + "\"dati.bin\"",
              " ...altro tentativo..."}),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = pilota(c.contenuto, {{"dati.bin", "abc"}, {"dati.gl", glifi_ok}});
    EXPECT_EQ(r.out, kInizio + c.lines + dialogo::kFine);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::string> expected = {
        {"dati.bin", "abc"}, {"dati.gl", glifi_ok}, {"glificatoreinu.txt", c.contenuto}};
    expected.insert(c.files_made.begin(), c.files_made.end());
    EXPECT_EQ(r.files, expected);
  }
}

// A pilot file saved in Windows-1252, as Notepad saved them until 2019, and as
// earlier Windows builds of the program read them: "perché" with é as the
// byte E9, invalid as UTF-8.
TEST(PilotaCodifiche, NamesInTheAnsiCodePage) {
  const std::string perche = "perch\xE9";  // in Windows-1252
  const std::string perche_utf8 = "perch\xC3\xA9";
  const std::string glifi_ok = dialogo::glifi("ok");
  const std::string contenuto_codifica = "1\r\n\"" + perche + ".bin\"\r\n";
  const e2e::Outcome c =
      pilota(contenuto_codifica, {{su_disco(perche, perche_utf8) + ".bin", "abc"}});
  EXPECT_EQ(c.out, kInizio + codificato(perche + ".bin", 3) + dialogo::kFine);
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.files, (std::map<std::string, std::string>{
                         {su_disco(perche, perche_utf8) + ".bin", "abc"},
                         {su_disco(perche, perche_utf8) + ".bin.txt", dialogo::glifi("abc")},
                         {"glificatoreinu.txt", contenuto_codifica}}));

  // The names the decoder makes from such a name are in the same code page.
  const std::string contenuto_decodifica = "0\r\n\"" + perche + ".gl\" \".bin\"\r\n";
  const e2e::Outcome d =
      pilota(contenuto_decodifica, {{su_disco(perche, perche_utf8) + ".gl", glifi_ok}});
  EXPECT_EQ(d.out,
            kInizio + decodificato(perche + ".gl", glifi_ok.size(), ".bin") + dialogo::kFine);
  EXPECT_EQ(d.err, "");
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(d.files, (std::map<std::string, std::string>{
                         {su_disco(perche, perche_utf8) + ".gl", glifi_ok},
                         {su_disco(perche, perche_utf8) + ".gl.bin2345", "ok"},
                         {"glificatoreinu.txt", contenuto_decodifica}}));
}

// An extension written as "é" in a UTF-8 pilot file has its first byte, the
// lead byte of the letter, replaced by ".", leaving its second byte alone.
// Every job runs; on Windows that byte is taken in the ANSI code page (A9 is
// "©", A8 "¨" in Windows-1252) and the rest of the name stays UTF-8.
TEST(PilotaCodifiche, AnExtensionThatStartsWithAnAccentedLetter) {
  const std::string glifi_ok = dialogo::glifi("ok");
  const std::string perche = "perch\xC3\xA9";
  const std::string contenuto =
      "0\n"
      "\"dati.gl\" \"\xC3\xA9\"\n"
      "\"" +
      perche +
      ".gl\" \"\xC3\xA8x\"\n"
      "\"altro.gl\" \".z\"\n";
  const e2e::Outcome r = pilota(
      contenuto, {{"dati.gl", glifi_ok}, {perche + ".gl", glifi_ok}, {"altro.gl", glifi_ok}});
  EXPECT_EQ(r.out, kInizio + decodificato("dati.gl", glifi_ok.size(), ".\xA9") +
                       decodificato(perche + ".gl", glifi_ok.size(), ".\xA8x") +
                       decodificato("altro.gl", glifi_ok.size(), ".z") + dialogo::kFine);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files, (std::map<std::string, std::string>{
                         {"dati.gl", glifi_ok},
                         {perche + ".gl", glifi_ok},
                         {"altro.gl", glifi_ok},
                         {su_disco("dati.gl.\xA9", "dati.gl.\xC2\xA9") + "2345", "ok"},
                         {perche + su_disco(".gl.\xA8x", ".gl.\xC2\xA8x") + "2345", "ok"},
                         {"altro.gl.z2345", "ok"},
                         {"glificatoreinu.txt", contenuto}}));
}

// Notepad's "Unicode" is UTF-16 little-endian after the mark FF FE; its
// "Unicode big endian" the same after FE FF.
std::string utf16(std::u16string_view testo, bool big_endian = false) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unita : testo) {
    const char alto = static_cast<char>(unita >> 8);
    const char basso = static_cast<char>(unita & 0xFF);
    bytes += big_endian ? alto : basso;
    bytes += big_endian ? basso : alto;
  }
  return bytes;
}

// The same jobs, and the same names on disk (in UTF-8), as from the pilot
// file saved as UTF-8.
TEST(PilotaCodifiche, APilotFileInUtf16IsReadAsUtf8) {
  const std::string caffe = "caff\xC3\xA8";  // "caffè" in UTF-8
  const std::string glifi_ok = dialogo::glifi("ok");
  const struct {
    const char* why;
    std::string contenuto;
    std::string lines;
    std::map<std::string, std::string> files_made;
  } cases[] = {
      {"Unicode, encoding",
       utf16(u"1\r\n\"caff\u00e8.bin\"\r\n"),
       codificato(caffe + ".bin", 3),
       {{caffe + ".bin.txt", dialogo::glifi("abc")}}},
      {"Unicode big endian, encoding",
       utf16(u"1\r\n\"caff\u00e8.bin\"\r\n", true),
       codificato(caffe + ".bin", 3),
       {{caffe + ".bin.txt", dialogo::glifi("abc")}}},
      {"Unicode, decoding",
       utf16(u"0\r\n\"dati.gl\" \".z\"\r\n"),
       decodificato("dati.gl", glifi_ok.size(), ".z"),
       {{"dati.gl.z2345", "ok"}}},
      {"Unicode big endian, decoding",
       utf16(u"0\r\n\"dati.gl\" \".z\"\r\n", true),
       decodificato("dati.gl", glifi_ok.size(), ".z"),
       {{"dati.gl.z2345", "ok"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = pilota(c.contenuto, {{caffe + ".bin", "abc"}, {"dati.gl", glifi_ok}});
    EXPECT_EQ(r.out, kInizio + c.lines + dialogo::kFine);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::map<std::string, std::string> expected = {
        {caffe + ".bin", "abc"}, {"dati.gl", glifi_ok}, {"glificatoreinu.txt", c.contenuto}};
    expected.insert(c.files_made.begin(), c.files_made.end());
    EXPECT_EQ(r.files, expected);
  }
}

// Pilot files saved as Unicode, in both byte orders, of about 1, 4, 16 and
// 64 KB: every job runs, whatever buffer the converted text crosses. Each
// line names its file, then goes on with accented text up to 512 bytes,
// which the list read drops.
TEST(PilotaCodifiche, Utf16PilotFilesOfEverySizeRunEveryJob) {
  for (const std::size_t kilobytes : {1, 4, 16, 64}) {
    const std::size_t jobs = kilobytes * 2;
    std::u16string testo = u"1\r\n";
    std::string lines;
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> expected;
    for (std::size_t job = 0; job < jobs; ++job) {
      // Built by appending: gcc 12 warns wrongly on a literal plus a
      // temporary string (-Wrestrict), which CI's warnings-as-errors stops.
      std::string nome = "f";
      nome += std::to_string(1000 + job);
      nome += ".bin";
      std::u16string riga = u"\"";
      riga.append(nome.begin(), nome.end());
      riga += u"\" ";
      for (std::size_t i = 0; riga.size() < 254; ++i) riga += i % 3 ? u'\u00e8' : u'\u20ac';
      testo += riga + u"\r\n";
      lines += codificato(nome, job % 7);
      files[nome] = std::string(job % 7, 'k');
      expected[nome + ".txt"] = dialogo::glifi(files[nome]);
    }
    for (const bool big_endian : {false, true}) {
      SCOPED_TRACE(std::to_string(kilobytes) +
                   (big_endian ? " KB, big endian" : " KB, little endian"));
      const std::string contenuto = utf16(testo, big_endian);
      const e2e::Outcome r = pilota(contenuto, files);
      EXPECT_EQ(r.out, kInizio + lines + dialogo::kFine);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      std::map<std::string, std::string> all = files;
      all.insert(expected.begin(), expected.end());
      all["glificatoreinu.txt"] = contenuto;
      EXPECT_EQ(r.files, all);
    }
  }
}

// Broken UTF-16 is an unreadable pilot file: in its first line, the help
// lines; after a job, the jobs before it run and the system's reason is told.
TEST(PilotaCodifiche, BrokenUtf16IsAnUnreadablePilotFile) {
  const e2e::Outcome primo =
      pilota(utf16(u"1") + std::string("\x00\xDC", 2) + utf16(u"\r\n").substr(2), {});
  EXPECT_EQ(primo.out, kInizio + dialogo::aiuto_pilota("glificatoreinu.txt") + dialogo::kFine);
  EXPECT_EQ(primo.status, 0);

  const std::string pilota_rotto =
      utf16(u"1\r\n\"dati.bin\"\r\n\"altro.bin\"\r\n") + std::string(1, '\0');
  const e2e::Outcome dopo = pilota(pilota_rotto, {{"dati.bin", "abc"}, {"altro.bin", "de"}});
  const std::string prima = kInizio + codificato("dati.bin", 3) + codificato("altro.bin", 2) +
                            " Errore di lettura dal file glificatoreinu.txt: ";
  ASSERT_TRUE(dopo.out.starts_with(prima)) << dopo.out;
  ASSERT_TRUE(dopo.out.ends_with("\r\n" + dialogo::kFine)) << dopo.out;
  // The reason is the system's own text, which only Linux words as below.
  if (!e2e::windows_target()) {
    EXPECT_EQ(dopo.out, prima + std::strerror(EILSEQ) + "\r\n" + dialogo::kFine);
  }
  EXPECT_EQ(dopo.err, "");
  EXPECT_EQ(dopo.status, 0);
  EXPECT_EQ(dopo.files.count("altro.bin.txt"), 1u);
}

}  // namespace
