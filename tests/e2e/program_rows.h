// The rows of a program's table of paths or kernels as the program under
// test tells them. Run with its setting naming no row, the program ends with
// status 2 and lists the names it knows and those this processor runs. Tests
// that name rows for a program take them from here, so that they hold for
// the programs of another build too (another processor, under an emulator),
// whose table this test build cannot see.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

namespace e2e {

struct ProgramRows {
  std::vector<std::string> known;  // every name of the table
  std::vector<std::string> here;   // those this processor runs
};

// "a, b, c" as its names.
inline std::vector<std::string> names_in_list(const std::string& list) {
  std::vector<std::string> names;
  for (std::size_t start = 0; start < list.size();) {
    const std::size_t comma = list.find(", ", start);
    const std::size_t end = comma == std::string::npos ? list.size() : comma;
    names.push_back(list.substr(start, end - start));
    start = comma == std::string::npos ? list.size() : comma + 2;
  }
  return names;
}

// The text after `head` on the line of `text` that starts with it, or "".
inline std::string line_after(const std::string& text, const std::string& head) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
    if (line.starts_with(head)) return line.substr(head.size());
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return "";
}

// What `program` tells of the table `variable` names rows of; asked once a
// process.
inline const ProgramRows& program_rows(const std::string& program, const std::string& variable) {
  static std::map<std::pair<std::string, std::string>, ProgramRows> asked;
  const auto [it, fresh] = asked.try_emplace({program, variable});
  if (fresh) {
    Setup setup;
    setup.arguments = {"--help"};
    setup.environment[variable] = "?";
    const Outcome r = run_program(program, setup);
    it->second.known = names_in_list(line_after(r.err, "nomi noti: "));
    it->second.here = names_in_list(line_after(r.err, "su questo processore: "));
  }
  return it->second;
}

inline bool names_row(const std::vector<std::string>& rows, const std::string& name) {
  for (const std::string& row : rows)
    if (row == name) return true;
  return false;
}

// Whether the programs under test are this build's own, run straight on
// this processor: only then do their tables match the ones these tests are
// linked with.
inline bool programs_of_this_build() {
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  return !windows_target() && unset("QF_PROGRAM_WRAPPER") && unset("QF_BIN_DIR_OVERRIDE");
}

}  // namespace e2e
