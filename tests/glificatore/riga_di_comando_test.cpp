// glificatore started with file names: one job for each, as a pilot file
// runs it, asking nothing. Every run here has an empty standard input, so a
// run that asked anything or waited for Enter would meet the end of its input
// and end with status 2 and "End of file".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogo.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using dialogo::righe;
using Files = std::map<std::string, std::string>;

e2e::Outcome con_argomenti(std::vector<std::string> argomenti, Files files = {}) {
  e2e::Setup setup;
  setup.arguments = std::move(argomenti);
  setup.files = std::move(files);
  // Wine reads a Linux command line in the locale's character set: UTF-8
  // names need a UTF-8 locale to reach a Windows program whole.
  setup.environment["LC_ALL"] = "C.UTF-8";
  return e2e::run_program("glificatore", setup);
}

// The same jobs from "glificatoreinu.txt": the lines of its jobs alone, its
// opening and closing lines taken off, and the files it leaves but the
// pilot file.
struct Pilotato {
  std::string righe_lavori;
  Files files;
};
Pilotato pilotato(const std::string& pilota, Files files) {
  files["glificatoreinu.txt"] = pilota;
  e2e::Setup setup = dialogo::con(files, "5\n\n");
  setup.environment["LC_ALL"] = "C.UTF-8";
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  const std::string apertura = righe(
      {" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(apertura) && r.out.ends_with(dialogo::kFine)) << r.out;
  Pilotato p{r.out.substr(apertura.size(), r.out.size() - apertura.size() - dialogo::kFine.size()),
             r.files};
  p.files.erase("glificatoreinu.txt");
  return p;
}

// Two sections, so that decoding makes two files.
const std::string kDueSezioni = dialogo::glifi("prima") + "\xD0" + dialogo::glifi("seconda");

TEST(RigaDiComando, RunsTheJobsAPilotFileRuns) {
  const Files sorgenti = {
      {"dati.bin", dialogo::casuali(1000, 7)},
      {"due parole.bin", dialogo::casuali(37, 8)},
      {"perché è.bin", "accenti"},
      {"sezioni.txt", kDueSezioni},
      {"pagina.htm", "<html><!--\r\n" + dialogo::glifi("dentro") + "--></html>"},
  };
  const struct {
    const char* why;
    std::vector<std::string> argomenti;
    std::string pilota;
    int status;
  } cases[] = {
      {"one file encoded", {"-c", "dati.bin"}, "1\n\"dati.bin\"\n", 0},
      {"several files, names with blanks and accents",
       {"-c", "dati.bin", "due parole.bin", "perché è.bin"},
       "1\n\"dati.bin\"\n\"due parole.bin\"\n\"perché è.bin\"\n",
       0},
      {"a missing file among good ones: the others are still done",
       {"-c", "dati.bin", "manca.bin", "due parole.bin"},
       "1\n\"dati.bin\"\n\"manca.bin\"\n\"due parole.bin\"\n",
       1},
      {"decoded with -d: manual mode's extension",
       {"-d", "sezioni.txt", "pagina.htm"},
       "0\n\"sezioni.txt\" \".x\"\n\"pagina.htm\" \".x\"\n",
       0},
      {"-d with a missing file",
       {"-d", "manca.txt", "sezioni.txt"},
       "0\n\"manca.txt\" \".x\"\n\"sezioni.txt\" \".x\"\n",
       1},
      {"-e gives the extension",
       {"-d", "-e", ".zip", "sezioni.txt"},
       "0\n\"sezioni.txt\" \".zip\"\n",
       0},
      {"-e's first character becomes a full stop, as in a pilot file",
       {"-dezip", "sezioni.txt"},
       "0\n\"sezioni.txt\" \"zip\"\n",
       0},
      {"-e is cut to four characters, as in a pilot file",
       {"sezioni.txt", "-d", "-e", ".jpeg"},
       "0\n\"sezioni.txt\" \".jpeg\"\n",
       0},
      {"-e empty: a lone full stop",
       {"-d", "-e", "", "sezioni.txt"},
       "0\n\"sezioni.txt\" \"\"\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = con_argomenti(c.argomenti, sorgenti);
    const Pilotato p = pilotato(c.pilota, sorgenti);
    EXPECT_EQ(r.out, p.righe_lavori);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.files, p.files);
  }
}

TEST(RigaDiComando, WithoutOptionsDecodesWhatOpensAsAText) {
  const std::string cento = dialogo::casuali(100, 3);
  const std::string trentasei = dialogo::casuali(36, 4);
  const std::string decodifica = " Digita il nome del file da decodificare";
  const std::string codifica = " Digita il nome del file da trasformare in esadecimale";
  const struct {
    const char* why;
    std::string contenuto;
    bool decodificato;
    std::string uscita;  // the decoded bytes, for a file decoded
  } cases[] = {
      {"an encoder's text", dialogo::glifi(cento), true, cento},
      {"the text of an empty file", dialogo::glifi(""), true, ""},
      {"a text whose first line is full", dialogo::glifi(trentasei), true, trentasei},
      {"an HTML page that starts with a comment", "<!-- pagina -->\r\n<html></html>", false, ""},
      {"a file that merely starts with \"<!--\"", "<!--", false, ""},
      {"a comment line, then UTF-8 accents", "<!--\r\n\xC3\x88 cos\xC3\xAC\r\n-->", false, ""},
      {"glyph digits after a line end of LF alone", "<!--\n\xC0\xC1\r\n--> ", false, ""},
      {"an odd number of digits", "<!--\r\n\xC0\xC1\xC2\r\n--> ", false, ""},
      {"a first line longer than the encoder's", "<!--\r\n" + std::string(74, '\xC0') + "\r\n",
       false, ""},
      {"an empty file", "", false, ""},
      {"ordinary bytes", cento, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = con_argomenti({"file.dat"}, {{"file.dat", c.contenuto}});
    EXPECT_TRUE(r.out.starts_with(righe({c.decodificato ? decodifica : codifica}))) << r.out;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    const Files atteso =
        c.decodificato
            ? Files{{"file.dat", c.contenuto}, {"file.dat.x2345", c.uscita}}
            : Files{{"file.dat", c.contenuto}, {"file.dat.txt", dialogo::glifi(c.contenuto)}};
    EXPECT_EQ(r.files, atteso);
  }
}

TEST(RigaDiComando, ChoosesForEachFileAndTakesEveryName) {
  // Encoded, decoded and encoded again in one run; a name shorter than four
  // characters and names that look like options after "--" are used as they
  // are, never asked for. A file named "-" is "./-": "-" alone is standard
  // input.
  const e2e::Outcome r = con_argomenti(
      {"a.b", "vecchio.txt", "./-", "--", "-c", "-d"},
      {{"a.b", "ab"}, {"vecchio.txt", dialogo::glifi("xy")}, {"-", "m"}, {"-c", "c"}, {"-d", "d"}});
  const auto codificato = [](const std::string& nome, int n) {
    return righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + nome,
                  " Apertura riuscita", " Ha letto  " + std::to_string(n) + "  caratteri.",
                  " Chiusura riuscita di " + nome + ".txt"});
  };
  EXPECT_EQ(r.out, codificato("a.b", 2) +
                       righe({" Digita il nome del file da decodificare", " Cerco vecchio.txt",
                              " Apertura riuscita", " Ha letto  16  caratteri.",
                              " Chiusura riuscita file con estensione .x2345"}) +
                       codificato("./-", 1) + codificato("-c", 1) + codificato("-d", 1));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.size(), 10u);
  EXPECT_EQ(dialogo::file(r, "a.b.txt"), dialogo::glifi("ab"));
  EXPECT_EQ(dialogo::file(r, "vecchio.txt.x2345"), "xy");
  EXPECT_EQ(dialogo::file(r, "-.txt"), dialogo::glifi("m"));
  EXPECT_EQ(dialogo::file(r, "-c.txt"), dialogo::glifi("c"));
  EXPECT_EQ(dialogo::file(r, "-d.txt"), dialogo::glifi("d"));
}

TEST(RigaDiComando, AnEmptyNameIsAFileNotFound) {
  const e2e::Outcome r = con_argomenti({"-c", ""});
  EXPECT_EQ(r.out, righe({" Digita il nome del file da trasformare in esadecimale", " Cerco ",
                          " Non trovo ", " ...altro tentativo..."}));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.files.empty());
}

// A folder of the test's own, beside the run's folder, with a file whose
// name has a blank and an accent, in a subfolder whose name has them too.
class AltraCartella : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = fs::temp_directory_path() / ("qf-altra-" + std::to_string(::getpid()));
    fs::create_directories(cartella_ / fs::u8path("sotto cartella è"));
  }
  void TearDown() override { fs::remove_all(cartella_); }

  fs::path percorso(const std::string& nome) const {
    return cartella_ / fs::u8path("sotto cartella è") / fs::u8path(nome);
  }
  void metti(const std::string& nome, const std::string& bytes) const {
    std::ofstream(percorso(nome), std::ios::binary) << bytes;
  }
  std::string leggi(const std::string& nome) const {
    std::ifstream f(percorso(nome), std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    return f ? bytes.str() : "<no file " + nome + ">";
  }
  // The full path as the system of the programs under test writes it: a
  // file dropped on a Windows program comes with its drive and backslashes.
  std::string nome_intero(const std::string& nome) const {
    const std::u8string utf8 = percorso(nome).u8string();
    std::string intero(utf8.begin(), utf8.end());
    if (!e2e::windows_target()) return intero;
    for (char& c : intero)
      if (c == '/') c = '\\';
    return "Z:" + intero;
  }

 private:
  fs::path cartella_;
};

TEST_F(AltraCartella, OutputsGoBesideTheirFile) {
  metti("foto 1.jpg", "jpeg");
  metti("vecchia.txt", dialogo::glifi("vecchia"));
  const std::string foto = nome_intero("foto 1.jpg");
  const std::string vecchia = nome_intero("vecchia.txt");
  const e2e::Outcome r = con_argomenti({foto, vecchia});
  EXPECT_EQ(r.out, righe({" Digita il nome del file da trasformare in esadecimale",
                          " Cerco " + foto, " Apertura riuscita", " Ha letto  4  caratteri.",
                          " Chiusura riuscita di " + foto + ".txt",
                          " Digita il nome del file da decodificare", " Cerco " + vecchia,
                          " Apertura riuscita", " Ha letto  26  caratteri.",
                          " Chiusura riuscita file con estensione .x2345"}));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.files.empty()) << "nothing in the current folder";
  EXPECT_EQ(leggi("foto 1.jpg.txt"), dialogo::glifi("jpeg"));
  EXPECT_EQ(leggi("vecchia.txt.x2345"), "vecchia");
}

// A file that exists but cannot be opened ends the run as in the dialogue:
// the diagnostic, status 2, and no job after it.
TEST(RigaDiComando, AFileThatCannotBeOpenedEndsTheRun) {
  e2e::Setup setup;
  setup.arguments = {"-c", "a.bin", "cartella.bin", "b.bin"};
  setup.files = {{"a.bin", "a"}, {"b.bin", "b"}};
  setup.prepare = [](const fs::path& folder) { fs::create_directory(folder / "cartella.bin"); };
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  EXPECT_EQ(r.out, righe({" Digita il nome del file da trasformare in esadecimale", " Cerco a.bin",
                          " Apertura riuscita", " Ha letto  1  caratteri.",
                          " Chiusura riuscita di a.bin.txt",
                          " Digita il nome del file da trasformare in esadecimale",
                          " Cerco cartella.bin", " Apertura riuscita"}));
  const std::string expected = dialogo::apertura_rifiutata(159, "cartella.bin", EISDIR);
  EXPECT_EQ(e2e::with_platform_text(r.err, expected), expected);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.files, (Files{{"a.bin", "a"}, {"a.bin.txt", dialogo::glifi("a")}, {"b.bin", "b"}}));
}

const std::string kUso =
    "Uso: glificatore [-c | -d] [-e EST] [--] FILE...\n"
    "     glificatore               (senza argomenti: il dialogo)\n"
    "Per saperne di più: glificatore --help\n";

TEST(RigaDiComando, AWrongCommandLineGivesTheUsage) {
  const struct {
    std::vector<std::string> argomenti;
    const char* errore;
  } cases[] = {
      {{"-x", "dati.bin"}, "opzione sconosciuta: -x"},
      {{"-cx", "dati.bin"}, "opzione sconosciuta: -x"},
      {{"--codifica", "dati.bin"}, "opzione sconosciuta: --codifica"},
      {{"dati.bin", "-c", "-d"}, "-c e -d non vanno insieme"},
      {{"-cd", "dati.bin"}, "-c e -d non vanno insieme"},
      {{"dati.bin", "-e"}, "l'opzione -e vuole un valore"},
      {{"-c"}, "manca il nome di un file"},
      {{"--"}, "manca il nome di un file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errore);
    const e2e::Outcome r = con_argomenti(c.argomenti, {{"dati.bin", "abc"}});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("glificatore: ") + c.errore + "\n" + kUso);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.files.size(), 1u) << "no job may run";
  }
}

}  // namespace
