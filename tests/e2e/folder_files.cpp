/*
 * Fills a run's folder with files, then links, then whatever the setup's own hook adds, and
 * afterwards reads back the regular files at its top level.
 */
#include "folder_files.h"

#include <fstream>
#include <sstream>
#include <string>

#include "utf8_path.h"

namespace fs = std::filesystem;

namespace e2e::detail {

void put_files(const fs::path& folder, const Setup& setup) {
  for (const auto& [name, bytes] : setup.files) {
    std::ofstream f(folder / utf8_path(name), std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (const auto& [name, target] : setup.links)
    fs::create_symlink(utf8_path(target), folder / utf8_path(name));
  // Runs last, so the hook finds the files and links in place.
  if (setup.prepare) setup.prepare(folder);
}

void take_files(const fs::path& folder, const Setup& setup, Outcome& outcome) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    // is_regular_file follows links, so a link to a file is left out only by the second test.
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    const std::u8string utf8 = entry.path().filename().u8string();
    const std::string name(utf8.begin(), utf8.end());
    const auto size = entry.file_size();
    outcome.file_sizes[name] = size;
    // A larger file keeps its size entry but gets none in files.
    if (size > setup.max_captured_file) continue;
    std::ifstream f(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    outcome.files[name] = bytes.str();
  }
}

}  // namespace e2e::detail
