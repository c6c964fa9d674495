// The faults the sweep found, one case each, named for the class of fault:
// each failed platform call must reach the user as a line or a diagnostic
// naming the file, never as a run that looks like a success.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialogo.h"
#include "sweep.h"

namespace {

const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

std::string bytes_of(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

std::string reason(int error) { return std::strerror(error); }

// The manual encoding of dati.bin.
sweep::Run encoding(const std::string& source) {
  sweep::Run run{"codifica", "glificatore_faults", {}, {{"dati.bin.txt", 1}}, " Chiusura riuscita"};
  run.setup.stdin_bytes = "5\n1\ndati.bin\n\n";
  run.setup.files = {{"dati.bin", source}};
  return run;
}

// A read of the job's input that the system refuses halfway used to end the
// job as if the file had ended there: "Ha letto" with the bytes so far and
// "Chiusura riuscita", the output silently short. Each case's second read
// (after the console's) is refused.
TEST(ReadRefusedMidFile, TheJobNamesItsInputAndTheReason) {
  const std::string source = bytes_of(40000);
  sweep::Run decoding{"decodifica", "glificatore_faults", {}, {}, ""};
  decoding.setup.stdin_bytes = "5\n0\npagina.htm\n\n";
  decoding.setup.files = {{"pagina.htm", dialogo::glifi(bytes_of(20000))}};
  const struct {
    const char* why;
    sweep::Run run;
    std::string input;
    std::string closing;  // the line after the error line
    std::map<std::string, std::string> files;
  } cases[] = {
      // What was read is still valid glyph text.
      {"the encoder's source",
       encoding(source),
       "dati.bin",
       " Chiusura riuscita di dati.bin.txt\r\n",
       {{"dati.bin.txt", dialogo::glifi(source.substr(0, 16384))}}},
      {"the decoder's input",
       decoding,
       "pagina.htm",
       " Chiusura riuscita file con estensione .x2345",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const sweep::Result r = sweep::run_with(c.run, "read_at:2:5");
    EXPECT_EQ(r.outcome.status, 0);
    EXPECT_NE(r.outcome.out.find(" Ha letto  16384  caratteri.\r\n Errore di lettura dal file " +
                                 c.input + ": " + reason(EIO) + "\r\n" + c.closing),
              std::string::npos)
        << r.outcome.out;
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(r.outcome.files.at(name), bytes) << name;
  }
}

// The encoder's three closing records were written without looking at their
// status results; when one of them hands over the full buffer and the system
// refuses it, the first 16384 bytes of the target were lost with only
// "Chiusura riuscita" shown. 7968 source bytes put the first closing record
// (record 8193) at byte 16384.
TEST(ClosingRecordsHandOverARefusedBuffer, TheEncoderTellsTheWriteError) {
  const std::string source = bytes_of(7968);
  const sweep::Result r = sweep::run_with(encoding(source), "write_at:1:28");
  EXPECT_EQ(r.outcome.status, 0);
  EXPECT_NE(r.outcome.out.find(" Ha letto  7968  caratteri.\r\n"
                               " Errore scrittura a  8193  avendo letto  7968\r\n"
                               " Chiusura riuscita di dati.bin.txt\r\n"),
            std::string::npos)
      << r.outcome.out;
  // Without the fault the same run is whole and says nothing of errors.
  const sweep::Result clean = sweep::run_with(encoding(source), "");
  EXPECT_EQ(clean.outcome.out.find("Errore"), std::string::npos);
  EXPECT_EQ(clean.outcome.files.at("dati.bin.txt"), dialogo::glifi(source));
}

// A pilot file read that the system refuses ends the job list naming the
// pilot file, and no job after the refusal runs. Each case's pilot file makes
// the second read of the file (the third read of the run, after the
// console's) the one refused.
TEST(PilotReadRefused, TheJobListEndsNamingThePilotFile) {
  const std::string riga = "1\n\"a.bin\" ";
  const struct {
    const char* why;
    std::string pilot;
    std::string before;  // the line before the error line
    std::vector<std::string> not_made;
  } cases[] = {
      // It used to end the job list silently, as its end would: the jobs
      // after it never ran and nothing told why. The second job lies beyond
      // the first 16384 bytes the pilot file's channel reads.
      {"between two jobs",
       "1\n\"a.bin\"\n" + std::string(20000, '\n') + "\"b.bin\"\n",
       " Chiusura riuscita di a.bin.txt",
       {"b.bin.txt"}},
      // It used to go unseen while the rest of a job's line was dropped: the
      // next job was read from inside the dropped line, so a name the user
      // wrote after the job's own ran as a job of its own. The first job's
      // line fills the first read up to "c.bin".
      {"while the rest of a job's line is dropped",
       riga + std::string(16384 - riga.size(), 'z') + "\"c.bin\"\n\"b.bin\"\n",
       " Pilotato dal file glificatoreini.txt",
       {"a.bin.txt", "b.bin.txt", "c.bin.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    sweep::Run run{"pilota", "glificatore_faults", {}, {}, ""};
    run.setup.stdin_bytes = "1\n1\n\n";
    run.setup.files = {
        {"glificatoreini.txt", c.pilot}, {"a.bin", "uno"}, {"b.bin", "due"}, {"c.bin", "tre"}};
    const sweep::Result r = sweep::run_with(run, "read:3:5");
    EXPECT_EQ(r.outcome.status, 0);
    EXPECT_NE(r.outcome.out.find(c.before + "\r\n Errore di lettura dal file glificatoreini.txt: " +
                                 reason(EIO) + "\r\n Ha finito. Un invio...\r\n"),
              std::string::npos)
        << r.outcome.out;
    for (const std::string& name : c.not_made) EXPECT_EQ(r.outcome.files.count(name), 0u) << name;
  }
}

// A close that fails on a file written by the program means the system has
// not confirmed it keeps the data: the run ends naming the file. A failed
// close of a file only read loses nothing and goes unmentioned.
TEST(CloseRefused, OfAWrittenFileEndsTheRunNamingIt) {
  const std::string source = bytes_of(100);
  // The source is closed first (close 1), the target after it (close 2).
  const sweep::Result target = sweep::run_with(encoding(source), "close:2:5");
  EXPECT_EQ(target.outcome.status, 2);
  EXPECT_EQ(target.outcome.err, "At line 188 of file glificatore file: \"dati.bin.txt\"\n" +
                                    kTraceback + "Quernal runtime error: " + reason(EIO) + "\n");

  const sweep::Result read_only = sweep::run_with(encoding(source), "close:1:5");
  EXPECT_EQ(read_only.outcome.status, 0);
  EXPECT_EQ(read_only.outcome.err, "");
  EXPECT_EQ(read_only.outcome.files.at("dati.bin.txt"), dialogo::glifi(source));
}

// Standard error itself refusing the diagnostic cannot be told to anyone:
// the run still closes its files and ends with the status of its failure.
TEST(DiagnosticRefused, TheStatusStillTellsTheFailure) {
  sweep::Run run{"ripassatore", "ripassatore_faults", {}, {}, ""};
  run.setup.stdin_bytes = "x\n";
  const sweep::Result clean = sweep::run_with(run, "");
  ASSERT_EQ(clean.outcome.status, 2);
  const std::uint64_t writes = clean.counts.calls.at("write");
  // The last write of the run is the diagnostic's error line.
  const sweep::Result r = sweep::run_with(run, "write:" + std::to_string(writes) + ":5");
  EXPECT_TRUE(r.counts.fired);
  EXPECT_EQ(r.outcome.status, 2);
  EXPECT_EQ(r.outcome.out, clean.outcome.out);
  EXPECT_EQ(r.outcome.err, clean.outcome.err.substr(0, clean.outcome.err.find("Quernal")));
}

}  // namespace
