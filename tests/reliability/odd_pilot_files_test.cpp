// Pilot files a user might not mean to write: NUL bytes, a 10 MB line, no
// line end. The reads take what the list read rules give and the run ends as
// the codec says; no user file is touched because of a NUL in a name.
#include <gtest/gtest.h>

#include <string>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

const std::string kPilotato =
    righe({" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});

// What a finished encoding job prints. For "dati", whose content here is 18 bytes, it tells of 18
// characters read and of dati.txt closed.
std::string codifica_riuscita(const std::string& nome, std::size_t letti) {
  return righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + nome,
                " Apertura riuscita", " Ha letto  " + std::to_string(letti) + "  caratteri.",
                " Chiusura riuscita di " + nome + ".txt"});
}

// What a job prints when its source is missing. The run is not stopped by it: in the case of the
// 10 MB name, the next job follows at once.
std::string non_trovo(const std::string& nome) {
  return righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + nome,
                " Non trovo " + nome, " ...altro tentativo..."});
}

// Expected when the first line of the pilot file gives no integer for the mode; no job is then
// run.
const std::string kAiuto = dialogo::aiuto_pilota("glificatoreinu.txt");

struct Caso {
  const char* why;
  std::string pilota;
  std::string jobs_out;  // between the pilot line and the closing line
  // Files the run must add to its two inputs. Empty means that the folder must end as it began.
  std::map<std::string, std::string> written;
};

TEST(OddPilotFiles, OddBytesAndLines) {
  const std::string prezioso = "contenuto prezioso";
  // The length is needed: built from the literal alone, the string would stop at the NUL and hold
  // just "dati", the name of a file that exists. The cases below with a NUL in the pilot text give
  // their length for the same reason.
  const std::string nul_name("dati\0x.bin", 10);
  // 10 << 20 is 10485760 bytes, used once as a quoted name, of which 128 bytes are kept, and once
  // as text after the mode number, which is ignored.
  const std::string lunga(10u << 20, 'a');
  const Caso casi[] = {
      {"a NUL inside a name: no file has that name, and \"dati\" is left alone",
       "1\n\"" + nul_name + "\"\n", non_trovo(nul_name), {}},
      {"a NUL after the mode number makes it no integer", std::string("1\0\n\"dati\"\n", 10),
       kAiuto, {}},
      {"a NUL line between jobs is a name of one byte, asked on the console",
       std::string("1\n\"dati\"\n\0\n", 11),
       codifica_riuscita("dati", prezioso.size()) +
           righe({" Digita il nome del file da trasformare in esadecimale"}),
       {{"dati.txt", dialogo::glifi(prezioso)}}},
      {"a 10 MB quoted name is cut to 128 bytes", "1\n\"" + lunga + "\"\n\"dati\"\n",
       non_trovo(std::string(128, 'a')) + codifica_riuscita("dati", prezioso.size()),
       {{"dati.txt", dialogo::glifi(prezioso)}}},
      {"a 10 MB first line: the mode number, then ignored text", "1 " + lunga + "\ndati\n",
       codifica_riuscita("dati", prezioso.size()), {{"dati.txt", dialogo::glifi(prezioso)}}},
      {"a 10 MB line of blanks before the first job", "1\n" + std::string(10u << 20, ' ') +
                                                          "\n\"dati\"\n",
       codifica_riuscita("dati", prezioso.size()), {{"dati.txt", dialogo::glifi(prezioso)}}},
      {"the last job line has no line end", "1\n\"dati\"", codifica_riuscita("dati", prezioso.size()),
       {{"dati.txt", dialogo::glifi(prezioso)}}},
      {"only the mode number, without a line end", "1", "", {}},
      {"a decoding job line without line end and without extension", "0\n\"dati\"", "", {}},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.why);
    // The 5 answers the offer to work by hand, which only a 0 accepts, so the pilot file stays in
    // charge. The empty lines serve later console reads, such as the name asked for after the NUL
    // line.
    e2e::Setup setup = dialogo::con({{"glificatoreinu.txt", c.pilota}, {"dati", prezioso}},
                                    "5\n\n\n");
    // Three cases make the program read a pilot file of over 10 MB.
    setup.time_limit_seconds = 60;
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    // The closing text is expected in every case, even after the help or with no job done: an odd
    // pilot file still leads to a normal end.
    EXPECT_EQ(r.out, kPilotato + c.jobs_out + dialogo::kFine);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.signal, 0);
    // Both inputs are expected with their first bytes, and insert never replaces a key already
    // there, so no case can hide a change to them.
    std::map<std::string, std::string> expected = {{"glificatoreinu.txt", c.pilota},
                                                   {"dati", prezioso}};
    expected.insert(c.written.begin(), c.written.end());
    // Comparing the whole folder also catches files too many: a dati.txt in the first case would
    // show that the name had been cut at its NUL.
    EXPECT_EQ(r.files, expected);
  }
}

}  // namespace
