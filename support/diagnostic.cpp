// Composes and writes the fatal diagnostics and ends the run.
#include <string>

#include "support/os/os.h"
#include "support/run.h"

namespace support {
namespace {

void write_stderr(const std::string& bytes) {
  (void)os::write_all(os::kStderr, bytes.data(), bytes.size());
}

// The runtime-error form, after its location lines `head`. The location may
// name a file whose entry the run-end actions free, so every line is
// composed before those actions run.
[[noreturn]] void fatal_runtime_error(const std::string& head, std::string_view error_text) {
  const std::string tail = runtime_error_line(error_text);
  write_stderr(head);
  run_end_actions();
  write_stderr(tail);
  hold_own_window_after_error();
  os::exit(2);
}

}  // namespace

bool in_window_of_its_own() { return os::console_window_of_its_own(); }

void hold_own_window(std::string_view question) {
  if (!in_window_of_its_own()) return;
  os::ask_for_enter(question);
}

// A console window opened for this run alone (a program started by
// double-click) would close with the diagnostic in it: it stays until Enter.
// In a window the user opened, and with input or output redirected, the run
// ends at once.
void hold_own_window_after_error() { hold_own_window(" Errore. Un invio per chiudere...\r\n"); }

std::string location_lines(Loc at, UnitInfo unit, std::string_view failed_file) {
  std::string out = "At line " + std::to_string(at.line) + " of file " + at.unit;
  if (unit.number != 0 && !unit.file_name.empty()) {
    out += " (Unit " + std::to_string(unit.number) + " \"";
    out += unit.file_name;
    out += "\")";
  } else if (unit.number != 0) {
    out += " (Unit " + std::to_string(unit.number) + ")";
  } else if (!failed_file.empty()) {
    out += " file: \"";
    out += failed_file;
    out += '"';
  }
  out += "\nTraceback: not available, compile with -ftrace=frame or -ftrace=full\n";
  return out;
}

std::string runtime_error_line(std::string_view error_text) {
  std::string out = "Quernal runtime error: ";
  out += error_text;
  out += '\n';
  return out;
}

std::string os_error_lines(std::string_view os_message) {
  std::string out = "Operating system error: ";
  out += os_message;
  out += "\nMemory allocation failed\n";
  return out;
}

void end_run() { end_run(0); }

void end_run(int status) {
  run_end_actions();
  os::exit(status);
}

void fatal(Loc at, UnitInfo unit, std::string_view error_text) {
  fatal_runtime_error(location_lines(at, unit, {}), error_text);
}

void fatal_open(Loc at, std::string_view file_name, std::string_view error_text) {
  fatal_runtime_error(location_lines(at, {}, file_name), error_text);
}

void fatal_alloc(Loc at, int os_error) {
  run_end_actions();
  write_stderr(location_lines(at, {}, {}) + os_error_lines(os::message(os_error)));
  hold_own_window_after_error();
  os::exit(1);
}

}  // namespace support
