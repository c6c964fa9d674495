// Reads from the console (unit 5): its channel and the reads that end the
// run when they fail.
#include "support/line_in.h"

#include "support/list_tokenizer.h"
#include "support/os/os.h"

namespace support {
namespace {

void fail_if(Loc at, const ReadOutcome& outcome) {
  if (outcome.code == 0) return;
  fatal(at, kConsoleIn, outcome.refused ? os::message(outcome.code) : outcome.error_text);
}

}  // namespace

InputChannel& console_input() {
  static HandleSource source{os::kStdin};
  static InputChannel channel{source, kConsoleChunk};
  return channel;
}

void read_list_items(Loc at, std::span<const Target> targets) {
  fail_if(at, list_read(console_input(), targets));
}

void read_line_bytes(Loc at, char* bytes, std::size_t length) {
  fail_if(at, line_read(console_input(), bytes, length));
}

void read_empty(Loc at) { fail_if(at, empty_read(console_input())); }

}  // namespace support
