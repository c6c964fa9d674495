// Reads the few header bytes that say a program's width: ELF's class byte,
// or the machine field of a Windows program's PE header.
#include "program_width.h"

#include <cstdint>
#include <fstream>

#include "run_program.h"

namespace e2e {
namespace {

// Little-endian unsigned integer of `size` bytes at `offset`, or -1.
std::int64_t read_at(std::ifstream& file, std::streamoff offset, int size) {
  unsigned char bytes[4] = {};
  if (!file.seekg(offset) || !file.read(reinterpret_cast<char*>(bytes), size)) return -1;
  std::int64_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

int program_width(std::string_view name) {
  std::ifstream file(program_path(name), std::ios::binary);
  char magic[4] = {};
  if (!file.read(magic, sizeof magic)) return 0;
  if (std::string_view(magic, 4) ==
      "\x7f"
      "ELF") {
    switch (read_at(file, 4, 1)) {  // EI_CLASS
      case 1:
        return 32;
      case 2:
        return 64;
      default:
        return 0;
    }
  }
  if (std::string_view(magic, 2) == "MZ") {
    const std::int64_t pe = read_at(file, 0x3C, 4);              // where the PE header starts
    if (pe < 0 || read_at(file, pe, 4) != 0x00004550) return 0;  // "PE\0\0"
    switch (read_at(file, pe + 4, 2)) {                          // the machine
      case 0x014C:                                               // x86
      case 0x01C4:                                               // ARM Thumb-2
        return 32;
      case 0x8664:  // x86-64
      case 0xAA64:  // ARM64
        return 64;
      default:
        return 0;
    }
  }
  return 0;
}

}  // namespace e2e
