// Pilot files as editors save them: Notepad's "UTF-8 with BOM", names in the
// legacy ANSI code page (Windows-1252), and an extension that starts with an
// accented letter. The console lines are the same bytes on both platforms;
// the names of the files on disk are the platform's: Linux keeps the bytes,
// Windows takes a name that is not UTF-8 in its ANSI code page, and Wine
// stores every name as UTF-8.
#include <gtest/gtest.h>

#include <map>
#include <string>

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
      {"Notepad's UTF-8 with BOM, encoding", kMarca + "1\r\n\"dati.bin\"\r\n",
       codificato("dati.bin", 3), {{"dati.bin.txt", dialogo::glifi("abc")}}},
      {"Notepad's UTF-8 with BOM, decoding", kMarca + "0\r\n\"dati.gl\" \".z\"\r\n",
       decodificato("dati.gl", glifi_ok.size(), ".z"), {{"dati.gl.z2345", "ok"}}},
      {"the mark alone is an empty file", kMarca, dialogo::aiuto_pilota("glificatoreinu.txt"), {}},
      {"only the first mark goes", kMarca + kMarca + "1\r\n\"dati.bin\"\r\n",
       dialogo::aiuto_pilota("glificatoreinu.txt"), {}},
      {"a mark on a later line is part of the name", "1\r\n" + kMarca + "\"dati.bin\"\r\n",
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
  EXPECT_EQ(d.out, kInizio + decodificato(perche + ".gl", glifi_ok.size(), ".bin") + dialogo::kFine);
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
      "\"" + perche + ".gl\" \"\xC3\xA8x\"\n"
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

}  // namespace
