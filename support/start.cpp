// The start of every program: the process prepared, the arguments sorted
// out, and --help, --version and a wrong option answered before any
// dialogue.
#include <string>
#include <vector>

#include "support/os/os.h"
#include "support/run.h"

namespace support {
namespace {

// Writes `text` to standard output and ends the run: 0 when it is written
// whole, 2 when the system refuses it (a script must not take a lost answer
// for one).
[[noreturn]] void answer(const std::string& text) {
  end_run(os::write_all(os::kStdout, text.data(), text.size()) == 0 ? 0 : 2);
}

std::string_view running_program;

}  // namespace

std::string_view program_name() { return running_program; }

CommandLine start_program(int argc, char** argv, const ProgramText& text,
                          std::span<const OptionRule> options) {
  os::prepare_process();
  running_program = text.name;
  const std::vector<std::string> arguments = os::arguments(argc, argv);
  CommandLine line = parse_command_line(arguments, options);
  switch (line.request) {
    case CommandLine::Request::help:
      answer(help_text(text));
    case CommandLine::Request::version:
      answer(version_text(text.name));
    case CommandLine::Request::wrong:
      usage_error(text, line.error);
    case CommandLine::Request::run:
      break;
  }
  return line;
}

void put_standard_error(std::string_view text) {
  (void)os::write_all(os::kStderr, text.data(), text.size());
}

void usage_error(const ProgramText& text, std::string_view error) {
  const std::string bytes = usage_error_text(text, error);
  (void)os::write_all(os::kStderr, bytes.data(), bytes.size());
  // A file dropped on a program that takes none opens a window of its own,
  // which would close before the usage could be read.
  hold_own_window_after_error();
  end_run(2);
}

int run_program(int argc, char** argv, const ProgramText& text, void (*main_program)()) {
  const CommandLine line = start_program(argc, argv, text);
  if (!line.operands.empty()) usage_error(text, "argomento inatteso: " + line.operands.front());
  main_program();
  end_run();
}

}  // namespace support
