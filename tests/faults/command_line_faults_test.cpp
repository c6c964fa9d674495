// The exit status of glificatore started with file names when the system
// refuses a read or a write: the job that met it is told, the others still
// run, and the run ends with status 1. The refusals come from the fault
// seam of glificatore_faults, the same program with a platform that fails
// the call the environment names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

TEST(CommandLineFaults, ARefusedReadOrWriteGivesStatusOne) {
  // Big enough for the refused write to be one of a record, not the close's:
  // the file layer hands its 16384-byte buffer over when it is full.
  const std::string a_bin = dialogo::casuali(10000, 5);
  const std::string a_txt = dialogo::glifi(dialogo::casuali(20000, 6));
  const std::string codifica_b =
      righe({" Digita il nome del file da trasformare in esadecimale", " Cerco b.bin",
             " Apertura riuscita", " Ha letto  1  caratteri.", " Chiusura riuscita di b.bin.txt"});
  const struct {
    const char* why;
    std::vector<std::string> argomenti;
    std::string guasto;  // QF_FAULT: the call, its number, the error
    std::string righe_a;
  } cases[] = {
      {"the encoder's read refused",
       {"-c", "a.bin", "b.bin"},
       "read_at:1:" + std::to_string(EIO),
       righe({" Digita il nome del file da trasformare in esadecimale", " Cerco a.bin",
              " Apertura riuscita", " Ha letto  0  caratteri.",
              std::string(" Errore di lettura dal file a.bin: ") + std::strerror(EIO),
              " Chiusura riuscita di a.bin.txt"})},
      {"the encoder's write refused",
       {"-c", "a.bin", "b.bin"},
       "write_at:1:" + std::to_string(ENOSPC),
       righe({" Digita il nome del file da trasformare in esadecimale", " Cerco a.bin",
              " Apertura riuscita", " Errore scrittura a  8193  avendo letto  7969",
              " Chiusura riuscita di a.bin.txt"})},
      {"the decoder's read refused",
       {"a.txt", "b.bin"},
       "read_at:1:" + std::to_string(EIO),
       righe({" Digita il nome del file da decodificare", " Cerco a.txt", " Apertura riuscita",
              " Ha letto  0  caratteri.",
              std::string(" Errore di lettura dal file a.txt: ") + std::strerror(EIO),
              " Chiusura riuscita file con estensione .x2345"})},
      {"the decoder's write refused",
       {"a.txt", "b.bin"},
       "write_at:1:" + std::to_string(ENOSPC),
       righe({" Digita il nome del file da decodificare", " Cerco a.txt", " Apertura riuscita",
              " Errore scrittura al carattere  16385",
              " Chiusura riuscita file con estensione .x2345"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup = dialogo::con({{"a.bin", a_bin}, {"a.txt", a_txt}, {"b.bin", "b"}});
    setup.arguments = c.argomenti;
    setup.environment["QF_FAULT"] = c.guasto;
    const e2e::Outcome r = e2e::run_program("glificatore_faults", setup);
    EXPECT_EQ(r.out, c.righe_a + codifica_b);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dialogo::file(r, "b.bin.txt"), dialogo::glifi("b"));
  }
}

}  // namespace
