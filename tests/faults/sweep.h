// The fault sweep: representative runs of the programs built with the fault
// seam, the faults to inject into each, and the judge of what a faulty run
// left behind.
//
// Every run is first made clean, counting the platform calls of each kind.
// Then each call in turn fails (and each read and write is also shortened),
// alone, and the run is judged against the clean one: it must end with
// status 0, 1 or 2, without a signal, a hang or a sanitizer report; and every
// file that differs from the clean run must have been reported to the user.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "run_program.h"

namespace sweep {

struct Run {
  std::string name;
  std::string program;  // a program built with the fault seam
  e2e::Setup setup;
  // Each file the run writes, with the job that writes it: the job's block of
  // standard output starts at its "Digita il nome del file" line (block 0 is
  // what comes before the first such line).
  std::map<std::string, int> outputs;
  // The line that shows a job's block ended as it should.
  std::string done_line;
};

// Shown by its name in test listings.
void PrintTo(const Run& run, std::ostream* out);

// The representative runs: encode a file of several buffers, decode a text
// of three sections, a pilot batch of three jobs each way, pi on the console
// and to the page, both demo builds.
[[nodiscard]] const std::vector<Run>& runs();

// Platform calls made, by kind name, and whether the armed fault happened.
struct Counts {
  std::map<std::string, std::uint64_t> calls;
  bool fired = false;
  [[nodiscard]] std::uint64_t total() const;
};

struct Result {
  e2e::Outcome outcome;
  Counts counts;
};

// Runs `run` with the fault plan `plan` ("KIND:N:ERRNO" or "KIND:N:short";
// empty: no fault) and collects the counts it reports at its exit.
[[nodiscard]] Result run_with(const Run& run, const std::string& plan);

// The plans of the full sweep: every call of every kind fails once, and also
// fails from there on (a disk that stays full, a file system that stays
// gone); every read and write is also shortened once, and every write also
// stores part of its bytes and then fails. With `sample`, only the first, the
// second (the first buffer boundary of a transfer), the middle and the last
// call of each kind.
[[nodiscard]] std::vector<std::string> plans(const Counts& clean, bool sample);

// What is wrong with the faulty run against the clean one; empty if nothing.
// `plan` is the fault the faulty run had: when standard error itself keeps
// refusing ("write:N+:..."), the diagnostic cannot be whole and only the exit
// status can tell the failure.
[[nodiscard]] std::vector<std::string> judge(const Run& run, const e2e::Outcome& clean,
                                             const e2e::Outcome& faulty,
                                             std::string_view plan = {});

}  // namespace sweep
