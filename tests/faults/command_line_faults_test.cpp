// The exit status of glificatore started with file names when the system
// refuses a read or a write: the job that met it is told, the others still
// run, and the run ends with status 1. The refusals come from the fault
// seam of glificatore_faults, the same program with a platform that fails
// the call the environment names.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dialogo.h"
#include "run_program.h"

namespace {

// A run of glificatore_faults whose first job meets the fault: that job's
// one line on standard error, and then nothing of the whole encoding of
// b.bin after it.
struct FaultCase {
  const char* why;
  std::vector<std::string> arguments;
  std::string fault;  // QF_FAULT: the call, its number, the error
  std::string err;
  // The outputs of the failed job that are whole (a decoding's sections
  // before the fault).
  std::map<std::string, std::string> made = {};
};

std::string failure(const std::string& name, int error) {
  return "glificatore: " + name + ": " + std::strerror(error) + "\n";
}

void expect_first_job_alone_fails(const std::map<std::string, std::string>& files,
                                  std::span<const FaultCase> cases) {
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup = dialogo::con(files);
    setup.files.emplace("b.bin", "b");
    setup.arguments = c.arguments;
    setup.environment["QF_FAULT"] = c.fault;
    const e2e::Outcome r = e2e::run_program("glificatore_faults", setup);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dialogo::file(r, "b.bin.txt"), dialogo::glifi("b"));
    // The failed job's output is gone, temporary and all: every file left
    // was there before, or is b.bin's text.
    std::map<std::string, std::string> left = files;
    left.emplace("b.bin", "b");
    left.emplace("b.bin.txt", dialogo::glifi("b"));
    for (const auto& [name, bytes] : c.made) left.emplace(name, bytes);
    EXPECT_EQ(r.files, left);
  }
}

TEST(CommandLineFaults, ARefusedReadOrWriteGivesStatusOne) {
  // Big enough for the refused write to be one of a record, not the close's:
  // the file layer hands its 16384-byte buffer over when it is full.
  const std::string a_bin = dialogo::casuali(10000, 5);
  const std::string a_txt = dialogo::glifi(dialogo::casuali(20000, 6));
  const FaultCase cases[] = {
      {"the encoder's read refused",
       {"-c", "a.bin", "b.bin"},
       "read_at:1:" + std::to_string(EIO),
       failure("a.bin", EIO)},
      {"the encoder's write refused",
       {"-c", "a.bin", "b.bin"},
       "write_at:1:" + std::to_string(ENOSPC),
       failure("a.bin.txt", ENOSPC)},
      {"the decoder's read refused",
       {"a.txt", "b.bin"},
       "read_at:1:" + std::to_string(EIO),
       failure("a.txt", EIO)},
      {"the decoder's write refused",
       {"a.txt", "b.bin"},
       "write_at:1:" + std::to_string(ENOSPC),
       failure("a.txt.x2345", ENOSPC)},
  };
  expect_first_job_alone_fails({{"a.bin", a_bin}, {"a.txt", a_txt}}, cases);
}

// A job whose files the system will not open or create, or whose last
// bytes it refuses at the close (an output smaller than the 16384-byte
// buffer reaches the system only there), says why in one line and fails
// alone: in the dialogue each of these ends the run.
TEST(CommandLineFaults, AFileTheSystemRefusesFailsItsJobAlone) {
  const FaultCase cases[] = {
      {"the encoder's input not opened",
       {"-c", "a.bin", "b.bin"},
       "open:1:" + std::to_string(EACCES),
       failure("a.bin", EACCES)},
      {"the encoder's text not created",
       {"-c", "a.bin", "b.bin"},
       "open:2:" + std::to_string(EACCES),
       failure("a.bin.txt", EACCES)},
      {"the encoder's last bytes refused at the close",
       {"-c", "a.bin", "b.bin"},
       "write_at:1:" + std::to_string(ENOSPC),
       failure("a.bin.txt", ENOSPC)},
      {"the encoder's text not closed",
       {"-c", "a.bin", "b.bin"},
       "close:2:" + std::to_string(EIO),
       failure("a.bin.txt", EIO)},
      {"the decoder's output not created",
       {"a.txt", "b.bin"},
       "open:3:" + std::to_string(EACCES),  // after the look at its start and its own open
       failure("a.txt.x2345", EACCES)},
      {"the decoder's last bytes refused at the close",
       {"a.txt", "b.bin"},
       "write_at:1:" + std::to_string(ENOSPC),
       failure("a.txt.x2345", ENOSPC)},
      {"a decoder's section not closed: the job stops there",
       {"s.txt", "b.bin"},
       "close:2:" + std::to_string(EIO),
       failure("s.txt.x2345", EIO)},
      {"the encoder's text not named",
       {"-c", "a.bin", "b.bin"},
       "rename:1:" + std::to_string(EACCES),
       failure("a.bin.txt", EACCES)},
      {"a decoder's second section not named: the first is whole",
       {"s.txt", "b.bin"},
       "rename:2:" + std::to_string(EACCES),
       failure("s.txt.x2346", EACCES),
       {{"s.txt.x2345", std::string(36, 's')}}},
  };
  expect_first_job_alone_fails(
      {{"a.bin", "abc"},
       {"a.txt", dialogo::glifi("abc")},
       {"s.txt", dialogo::glifi(std::string(36, 's')) + "\xD0" + dialogo::glifi("t")}},
      cases);
}

}  // namespace
