// Runs a program (or a function, in a forked child) as a user meets it: with
// given stdin bytes, in a fresh temporary folder, and returns stdout, stderr,
// the exit status and every file left in the folder.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  // The program's arguments, after its name.
  std::vector<std::string> arguments;
  // Files put in the folder before the run, by name.
  std::map<std::string, std::string> files;
  // Symbolic links put in the folder before the run: name -> target.
  std::map<std::string, std::string> links;
  // A run still going after this long is taken for hung and killed. It only
  // stops hangs: under Wine with both cores busy, the decoder making 7655
  // files took longer than 120 s.
  double time_limit_seconds = 900;
  std::uintmax_t max_captured_file = 64u << 20;
  // Keep the folder after the run (for debugging); its path is printed.
  bool keep_folder = false;
  // Environment variables set for the program, besides those it inherits.
  std::map<std::string, std::string> environment;
  // Called in the folder before the run, for set-ups the maps cannot express.
  std::function<void(const std::filesystem::path&)> prepare;
};

// Path of a built program: <build>/bin/<name>. Three environment variables
// point the runner at other programs: QF_BIN_DIR_OVERRIDE (their folder:
// another build, or the programs unpacked from the package),
// QF_PROGRAM_SUFFIX (".exe" for the Windows build) and QF_PROGRAM_WRAPPER (a
// command that runs a program, such as Wine or qemu-user).
std::string program_path(std::string_view name);

// True when the programs under test are Windows executables (the Windows
// build of the tests, or these tests run against the .exe programs).
bool windows_target();

// The operating system's text for an error, given by its POSIX number: the
// platform's own wording. For Windows executables run from POSIX tests the
// text cannot be known here: a placeholder then stands for it, which
// `with_platform_text` accepts in place of any one-line text.
std::string os_text(int posix_error);

// In a child: makes standard input a handle the system refuses to read (a
// folder on POSIX, a file open for writing only on Windows); the POSIX number
// of the error the refusal gives.
void make_stdin_refuse_reads();
int stdin_refusal_error();

// Holds a file open so that no other process can open it, where the system
// has such locks (Windows); `locks_files` tells whether it has.
bool locks_files();
std::shared_ptr<void> hold_exclusively(const std::filesystem::path& file);

// `actual`, or `expected` itself when `actual` differs from it only in the
// one-line text where `expected` holds the placeholder of `os_text`.
std::string with_platform_text(const std::string& actual, const std::string& expected);

Outcome run_program(std::string_view name, const Setup& setup);
Outcome run_program(std::string_view name, std::string_view stdin_bytes);

// The command that starts the program `name` as run_program starts it: its
// path, after QF_PROGRAM_WRAPPER or the emulator of a build for another
// processor when there is one. POSIX runner only.
std::vector<std::string> program_command(std::string_view name);

// In a child of `run_in_child`: becomes the program `name`, started as
// run_program starts it (through QF_PROGRAM_WRAPPER, or the emulator of a
// build for another processor); exits 127 if it cannot.
[[noreturn]] void exec_program(std::string_view name,
                               const std::vector<std::string>& arguments = {});

// Runs `body` in a forked child inside a fresh folder; the child exits 0 if
// `body` returns.
Outcome run_in_child(const std::function<void()>& body, const Setup& setup = {});

}  // namespace e2e
