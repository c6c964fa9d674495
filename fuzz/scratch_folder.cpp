/*
 * Gives a fuzz process a temporary current directory, and file helpers that resolve relative names
 * against it. enter_scratch_folder must run first, or clear_folder would delete from whatever
 * directory the process started in.
 */
#include "scratch_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fuzz {
namespace {

std::filesystem::path scratch;

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

}  // namespace

void enter_scratch_folder() {
  if (!scratch.empty()) return;
  char pattern[] = "/tmp/qf-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  scratch = pattern;
  std::filesystem::current_path(scratch);
  // The stored path is absolute, so the removal does not depend on the current directory; the
  // early return above keeps the handler registered once.
  std::atexit(remove_scratch);
  const int null = open("/dev/null", O_WRONLY);
  if (null < 0 || dup2(null, STDOUT_FILENO) < 0) std::abort();
  close(null);
}

void put_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

bool get_file(const std::string& name, std::string& bytes) {
  std::error_code error;
  // A missing or non-regular file leaves `bytes` untouched.
  if (!std::filesystem::is_regular_file(name, error)) return false;
  std::ifstream in(name, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

void clear_folder() {
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    // Throws on a subfolder that is not empty.
    std::filesystem::remove(entry.path());
  }
}

}  // namespace fuzz
