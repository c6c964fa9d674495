// The source tree these tests read documents and sources from (the build
// gives its path as QF_SOURCE_DIR), and a file's bytes.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#ifndef QF_SOURCE_DIR
#error "QF_SOURCE_DIR must name the source tree"
#endif

namespace source_tree {

inline const std::filesystem::path kRoot = QF_SOURCE_DIR;

// The bytes of `path`, empty when it cannot be read.
inline std::string bytes_of(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace source_tree
