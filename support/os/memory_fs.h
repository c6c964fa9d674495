// An in-memory stand-in for the file system and the console, behind the same
// platform interface (os.h), for fuzz targets and tests that run a program's
// code many thousand times a second. Files live in a map by name; standard
// input is a string given beforehand; standard output and standard error are
// kept as strings; the run's exit comes back as the exception `Exited`.
//
// Only executables linked with the in-memory platform library
// (support_os_memory) instead of a real one have these functions.
#pragma once

#include <cstdint>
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

// Files of many gigabytes without gigabytes of memory. A sparse file is a
// size and a few stretches of bytes; every other byte reads as zero, as in a
// hole of a sparse file on disk.
struct Stretch {
  std::int64_t offset = 0;
  std::string bytes;
};
struct SparseFile {
  std::int64_t size = 0;
  std::vector<Stretch> stretches;  // by offset, apart from each other
};
// Puts a sparse file of `size` bytes holding `stretches`, replacing any file
// of that name.
void put_sparse_file(const std::string& name, std::int64_t size, std::vector<Stretch> stretches);
// From now on, a file created or emptied under `name` by an open is sparse
// and keeps only the bytes written inside `windows` (offset and length of
// each): bytes written elsewhere count for its size and are then dropped.
// So a test can let a program write gigabytes and look at the places that
// matter. The rule holds until reset().
void keep_only(const std::string& name, std::vector<std::pair<std::int64_t, std::int64_t>> windows);
// The sparse file of that name, or nullptr when it is not sparse or missing.
[[nodiscard]] const SparseFile* sparse_file(const std::string& name);

// What standard input holds from now on.
void set_console_input(std::string_view bytes);
[[nodiscard]] const std::string& console_output();
[[nodiscard]] const std::string& console_errors();

}  // namespace support::os::memory
