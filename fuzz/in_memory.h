// The codec's fuzz targets run its code on the in-memory platform: files in
// a map, the console in strings, the run's end caught as an exception, so
// that one execution costs microseconds instead of file system calls.
#pragma once

#include <string>
#include <string_view>

#include "support/os/memory_fs.h"

namespace fuzz {

namespace memory = support::os::memory;

// A failed check stops the fuzzer with a crash it reports.
inline void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Starts afresh: no files, `typed` as the console's input, and the console
// channel emptied of what an earlier execution left in it.
void fresh_run(std::string_view typed = {});

// Forgets the files of the execution that ends, so that each execution
// frees what it allocated (the fuzzer looks for leaks where it does not).
void end_run();

// Runs `body` to its end: the exit status it ended the run with, or -1 when
// it returned without ending the run.
template <class Body>
int run_to_end(Body&& body) {
  try {
    body();
  } catch (const memory::Exited& exited) {
    return exited.status;
  }
  return -1;
}

// The glyph hex text of `source`, written out from the format's rules, in
// `text` (which keeps its room from one execution to the next) or in a new
// string.
void glyph_text(std::string_view source, std::string& text);
std::string glyph_text(std::string_view source);

// Whether standard error holds one whole fatal diagnostic: its last line is
// the error line of one of its two forms.
bool whole_diagnostic(const std::string& err);

}  // namespace fuzz
