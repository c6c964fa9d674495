// A path from a file name held as UTF-8 bytes, as the programs hold names.
// A path made from a char string takes the bytes in the system's narrow
// encoding (on Windows the active code page); one made from a char8_t string
// takes them as UTF-8 everywhere. This is what std::filesystem::u8path did,
// which C++20 deprecates.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path utf8_path(std::string_view name) {
  return std::u8string(name.begin(), name.end());
}
