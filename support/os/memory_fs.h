// An in-memory stand-in for the file system and the console, behind the same
// platform interface (os.h), for fuzz targets and tests that run a program's
// code many thousand times a second. Files live in a map by name; standard
// input is a string given beforehand; standard output and standard error are
// kept as strings; the run's exit comes back as the exception `Exited`.
//
// Only executables linked with the in-memory platform library
// (support_os_memory) instead of a real one have these functions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace support::os::memory {

// Thrown by os::exit: the run ended with `status`. The run-end actions have
// run by then, so every file is closed.
struct Exited {
  int status;
};

// Forgets every file and all console bytes.
void reset();

// Puts a file with these bytes, replacing any file of that name.
void put_file(const std::string& name, std::string_view bytes);
// The bytes of a file, or nullptr when no file has that name.
[[nodiscard]] const std::string* file(const std::string& name);
// Every file, by name; the views last until a file is added or removed.
struct FileView {
  std::string_view name;
  const std::string* bytes;
};
[[nodiscard]] std::vector<FileView> files();

// What standard input holds from now on.
void set_console_input(std::string_view bytes);
[[nodiscard]] const std::string& console_output();
[[nodiscard]] const std::string& console_errors();

}  // namespace support::os::memory
