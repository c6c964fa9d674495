// UTF-16 text to UTF-8, a piece at a time: the conversion that lets a text
// file saved as UTF-16 (with its byte-order mark) be read as any other.
// Pure: no files, no state beyond what the caller passes.
#pragma once

#include <cstddef>

namespace support {

enum class ByteOrder { little_endian, big_endian };

struct Utf16Step {
  std::size_t consumed = 0;  // input bytes turned into characters
  std::size_t produced = 0;  // UTF-8 bytes written
  // The input at `consumed` is no character: a low surrogate with no high
  // one before it, or a high one followed by anything but a low one.
  bool invalid = false;
};

// Converts the whole characters of the `size` bytes at `in` into `out`,
// which has room for `room` bytes, and stops before a character that would
// not fit, before an incomplete one at the end of the input (an odd byte, or
// a high surrogate whose partner is not there yet), or at an invalid one.
[[nodiscard]] Utf16Step utf16_to_utf8(const char* in, std::size_t size, ByteOrder order, char* out,
                                      std::size_t room);

}  // namespace support
