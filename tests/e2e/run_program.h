// Runs a program (or a function, in a forked child) as a user meets it: with
// given stdin bytes, in a fresh temporary folder, and returns stdout, stderr,
// the exit status and every file left in the folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace e2e {

struct Outcome {
  std::string out;
  std::string err;
  int status = -1;         // exit status, or -1 when killed by a signal
  int signal = 0;          // the signal that ended the child, if any
  bool timed_out = false;  // killed because it ran past the time limit
  // Regular files left in the folder, by name, with their bytes. Files of
  // more than `max_captured_file` bytes are listed with their size only.
  std::map<std::string, std::string> files;
  std::map<std::string, std::uintmax_t> file_sizes;
};

struct Setup {
  std::string stdin_bytes;
  // Files put in the folder before the run, by name.
  std::map<std::string, std::string> files;
  // Symbolic links put in the folder before the run: name -> target.
  std::map<std::string, std::string> links;
  double time_limit_seconds = 120;
  std::uintmax_t max_captured_file = 64u << 20;
  // Keep the folder after the run (for debugging); its path is printed.
  bool keep_folder = false;
  // Environment variables set for the program, besides those it inherits.
  std::map<std::string, std::string> environment;
  // Called in the folder before the run, for set-ups the maps cannot express.
  std::function<void(const std::filesystem::path&)> prepare;
};

// Path of a built program: <build>/bin/<name>.
std::string program_path(std::string_view name);

Outcome run_program(std::string_view name, const Setup& setup);
Outcome run_program(std::string_view name, std::string_view stdin_bytes);

// Runs `body` in a forked child inside a fresh folder; the child exits 0 if
// `body` returns.
Outcome run_in_child(const std::function<void()>& body, const Setup& setup = {});

}  // namespace e2e
