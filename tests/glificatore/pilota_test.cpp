// Pilot mode of glificatore: the pilot file's mode number, its job lines, the
// read-error help and the limit of 9999 jobs.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

// Runs with "glificatoreinu.txt" alone: the answer 5 keeps it.
e2e::Outcome pilota(const std::string& contenuto, e2e::Setup setup = {}) {
  setup.files["glificatoreinu.txt"] = contenuto;
  setup.stdin_bytes = "5\n" + setup.stdin_bytes + "\n";
  return e2e::run_program("glificatore", setup);
}

const std::string kInizio =
    righe({" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});

TEST(Pilota, UnreadableModeNumberShowsTheHelp) {
  const std::string help = dialogo::aiuto_pilota("glificatoreinu.txt");
  const struct {
    const char* why;
    std::string contenuto;
  } cases[] = {
      {"empty file", ""},
      {"only blank lines", "\n  \n"},
      {"a word first", "codifica\n\"dati.bin\"\n"},
      {"a number too large", "2147483648\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = pilota(c.contenuto, dialogo::con({{"dati.bin", "abc"}}));
    EXPECT_EQ(r.out, kInizio + help + dialogo::kFine);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files.size(), 2u) << "no job may run";
  }
}

TEST(Pilota, OnlyModeOneEncodes) {
  // The same job line serves both kinds of job: encoding ignores the
  // extension. The source is glyph hex text of "ok", so decoding gives "ok".
  const std::string sorgente = dialogo::glifi("ok");
  const std::string codificato = righe(
      {" Digita il nome del file da trasformare in esadecimale", " Cerco dati.gl",
       " Apertura riuscita", " Ha letto  16  caratteri.", " Chiusura riuscita di dati.gl.txt"});
  const std::string decodificato =
      righe({" Digita il nome del file da decodificare", " Cerco dati.gl", " Apertura riuscita",
             " Ha letto  16  caratteri.", " Chiusura riuscita file con estensione .z2345"});
  const struct {
    const char* mode_line;
    bool encodes;
  } cases[] = {
      {"1", true},
      {"1 il resto della riga non conta", true},
      {"+1", true},
      {"0", false},
      {"2", false},
      {"-1", false},
      // A null value leaves the start value, which decodes.
      {",", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode_line);
    const e2e::Outcome r = pilota(std::string(c.mode_line) + "\n\"dati.gl\" \".z\"\n",
                                  dialogo::con({{"dati.gl", sorgente}}));
    EXPECT_EQ(r.out, kInizio + (c.encodes ? codificato : decodificato) + dialogo::kFine);
    EXPECT_EQ(r.status, 0);
    if (c.encodes) {
      EXPECT_EQ(dialogo::file(r, "dati.gl.txt"), dialogo::glifi(sorgente));
    } else {
      EXPECT_EQ(dialogo::file(r, "dati.gl.z2345"), "ok");
    }
    EXPECT_EQ(r.files.size(), 3u);
  }
}

TEST(Pilota, ExtensionStartsWithAFullStop) {
  const struct {
    const char* why;
    std::string job_line;
    const char* output;
    const char* closing_extension;
  } cases[] = {
      {"with its dot", "\"dati.gl\" \".bin\"", "dati.gl.bin2345", ".bin2345"},
      {"without its dot loses the first character", "\"dati.gl\" \"bin\"", "dati.gl.in2345",
       ".in2345"},
      {"empty becomes a lone dot", "\"dati.gl\" \"\"", "dati.gl.2345", ".2345"},
      {"longer than four is cut first", "\"dati.gl\" \"abcdef\"", "dati.gl.bcd2345", ".bcd2345"},
      {"unquoted items", "dati.gl .e", "dati.gl.e2345", ".e2345"},
      {"a null extension before any other acts as an empty one", "\"dati.gl\",,", "dati.gl.2345",
       ".2345"},
      {"only a name: the next line's first item is the extension", "\"dati.gl\"\n\".w\" \"altro\"",
       "dati.gl.w2345", ".w2345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r =
        pilota("0\n" + c.job_line + "\n", dialogo::con({{"dati.gl", dialogo::glifi("ok")}}));
    EXPECT_EQ(r.out, kInizio +
                         righe({" Digita il nome del file da decodificare", " Cerco dati.gl",
                                " Apertura riuscita", " Ha letto  16  caratteri.",
                                std::string(" Chiusura riuscita file con estensione ") +
                                    c.closing_extension}) +
                         dialogo::kFine);
    EXPECT_EQ(dialogo::file(r, c.output), "ok");
    EXPECT_EQ(r.files.size(), 3u);
  }
}

TEST(Pilota, JobsRunInOrderAndEachStandsAlone) {
  // A missing name is tried once and the run goes on; blank lines between
  // jobs are skipped; a name too short to use is asked on the console, up to
  // three times; a last line with only a name fails to read and ends the list.
  const std::string contenuto =
      "7\n"
      "\"manca.gl\" \".a\"\n"
      "\n"
      "   \n"
      "uno.gl '.b' altri dati ignorati\n"
      "\"x\" \".c\"\n"
      "\"due.gl\"\n";
  const e2e::Outcome r = pilota(
      contenuto, dialogo::con({{"uno.gl", dialogo::glifi("1")}, {"due.gl", dialogo::glifi("22")}},
                              "nessuno\ndue.gl\n"));
  EXPECT_EQ(
      r.out,
      kInizio +
          righe({" Digita il nome del file da decodificare", " Cerco manca.gl",
                 " Non trovo manca.gl", " ...altro tentativo...",
                 " Digita il nome del file da decodificare", " Cerco uno.gl", " Apertura riuscita",
                 " Ha letto  14  caratteri.", " Chiusura riuscita file con estensione .b2345",
                 " Digita il nome del file da decodificare", " Cerco nessuno", " Non trovo nessuno",
                 " ...altro tentativo...", " Cerco due.gl", " Apertura riuscita",
                 " Ha letto  16  caratteri.", " Chiusura riuscita file con estensione .c2345"}) +
          dialogo::kFine);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dialogo::file(r, "uno.gl.b2345"), "1");
  EXPECT_EQ(dialogo::file(r, "due.gl.c2345"), "22");
  EXPECT_EQ(r.files.size(), 5u);
}

TEST(Pilota, StopsAfterJob9999) {
  std::string contenuto = "1\n";
  std::string expected = kInizio;
  for (int i = 1; i <= 10000; ++i) {
    std::string nome = "m";
    nome += std::to_string(i);
    nome += ".bin";
    contenuto += '"';
    contenuto += nome;
    contenuto += "\"\n";
    if (i <= 9999)
      expected += righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + nome,
                         " Non trovo " + nome, " ...altro tentativo..."});
  }
  const e2e::Outcome r = pilota(contenuto);
  EXPECT_EQ(r.out, expected + dialogo::kFine);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.size(), 1u);
}

}  // namespace

namespace {

// A job that would write over the pilot file being read, reached by another
// spelling of its name or through a link, is refused like the same name: the
// pilot file stays whole.
TEST(Pilota, AJobCannotReplaceThePilotFileUnderAnotherName) {
  const struct {
    const char* why;
    std::string nome;  // the job's source; its target is this name and ".txt"
    std::map<std::string, std::string> links;
  } cases[] = {
      {"another spelling of the pilot file's path", "./glificatoreinu", {}},
      {"a link to the pilot file", "collegamento", {{"collegamento.txt", "glificatoreinu.txt"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string pilota_file = "1\n\"" + c.nome + "\"\n";
    e2e::Setup setup = dialogo::con({{c.nome, "abc"}});
    setup.links = c.links;
    const e2e::Outcome r = pilota(pilota_file, setup);
    EXPECT_EQ(r.out, kInizio + righe({" Digita il nome del file da trasformare in esadecimale",
                                      " Cerco " + c.nome, " Apertura riuscita"}));
    EXPECT_EQ(r.err,
              "At line 161 of file glificatore\n"
              "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n"
              "Quernal runtime error: File already opened in another unit\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(dialogo::file(r, "glificatoreinu.txt"), pilota_file);
  }
}

}  // namespace
