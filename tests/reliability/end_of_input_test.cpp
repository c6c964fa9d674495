// End of input at the console reads that the programs' own tests leave out:
// the prompts that a pilot-mode job makes on the console, and the later
// attempts of a typed name. The run ends at the read's statement, and what
// earlier jobs wrote is complete on disk.
#include <gtest/gtest.h>

#include <string>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

const std::string kPilotato =
    righe({" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});

struct Caso {
  const char* why;
  std::string pilota;  // empty: no pilot file
  std::string typed;
  std::string out;
  int line;
  std::map<std::string, std::string> files;  // besides the inputs
};

TEST(EndOfInput, AtEveryConsoleReadOfAJob) {
  const std::string abc = "abc";
  const Caso casi[] = {
      {"encoder's prompt for a short pilot name, after a finished job",
       "1\n\"dati.bin\"\n\"ab\"\n", "5\n",
       kPilotato +
           righe({" Digita il nome del file da trasformare in esadecimale", " Cerco dati.bin",
                  " Apertura riuscita", " Ha letto  3  caratteri.",
                  " Chiusura riuscita di dati.bin.txt",
                  " Digita il nome del file da trasformare in esadecimale"}),
       149,
       {{"dati.bin.txt", dialogo::glifi(abc)}}},
      {"decoder's prompt for an empty pilot name, after a finished job",
       "0\n\"dati.gl\" \".b\"\n\"\" \".c\"\n", "5\n",
       kPilotato +
           righe({" Digita il nome del file da decodificare", " Cerco dati.gl",
                  " Apertura riuscita", " Ha letto  18  caratteri.",
                  " Chiusura riuscita file con estensione .b2345",
                  " Digita il nome del file da decodificare"}),
       238,
       {{"dati.gl.b2345", abc}}},
      {"decoder's third typed name", "", dialogo::kManualeDecodifica + "uno.gl\ndue.gl\n",
       dialogo::avvio_decodifica() +
           righe({" Cerco uno.gl", " Non trovo uno.gl", " ...altro tentativo...",
                  " Cerco due.gl", " Non trovo due.gl", " ...altro tentativo..."}),
       238,
       {}},
      {"encoder's third typed name", "", dialogo::kManualeCodifica + "uno.bin\ndue.bin\n",
       dialogo::avvio_codifica() +
           righe({" Cerco uno.bin", " Non trovo uno.bin", " ...altro tentativo...",
                  " Cerco due.bin", " Non trovo due.bin", " ...altro tentativo..."}),
       149,
       {}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.why);
    std::map<std::string, std::string> inputs = {{"dati.bin", abc},
                                                 {"dati.gl", dialogo::glifi(abc)}};
    if (!c.pilota.empty()) inputs["glificatoreinu.txt"] = c.pilota;
    const e2e::Outcome r = e2e::run_program("glificatore", dialogo::con(inputs, c.typed));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, dialogo::fine_input(c.line));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.signal, 0);
    std::map<std::string, std::string> expected = inputs;
    expected.insert(c.files.begin(), c.files.end());
    EXPECT_EQ(r.files, expected);
  }
}

}  // namespace
