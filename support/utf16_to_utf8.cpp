/*
 * Turns UTF-16 into UTF-8 one whole character at a time. The loop joins two bytes into a unit,
 * pairs surrogates, and checks the UTF-8 length against the room before it writes. Both counts
 * move only after that, so at every stop they agree, and a caller can go on from `consumed` unless
 * `invalid` is set.
 */
#include "support/utf16_to_utf8.h"

#include <cstdint>

namespace support {
namespace {

std::uint32_t unit_at(const char* in, ByteOrder order) {
  const auto first = static_cast<unsigned char>(in[0]);
  const auto second = static_cast<unsigned char>(in[1]);
  return order == ByteOrder::little_endian ? first | (second << 8) : (first << 8) | second;
}

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::size_t utf8_length(std::uint32_t code) {
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Fills from the last byte back, six bits each, and leaves the top bits for the lead: 0x20AC at
// length 3 gives AC, 82, then E2.
void put_utf8(std::uint32_t code, std::size_t length, char* out) {
  static constexpr unsigned char kLead[] = {0, 0, 0xC0, 0xE0, 0xF0};
  for (std::size_t i = length - 1; i > 0; --i) {
    out[i] = static_cast<char>(0x80 | (code & 0x3F));
    code >>= 6;
  }
  out[0] = static_cast<char>(kLead[length] | code);
}

}  // namespace

Utf16Step utf16_to_utf8(const char* in, std::size_t size, ByteOrder order, char* out,
                        std::size_t room) {
  Utf16Step step;
  while (step.consumed + 2 <= size) {
    std::uint32_t code = unit_at(in + step.consumed, order);
    std::size_t units = 1;
    if (is_low_surrogate(code)) {
      step.invalid = true;
      break;
    }
    if (is_high_surrogate(code)) {
      if (step.consumed + 4 > size) break;  // its partner has not come yet
      const std::uint32_t low = unit_at(in + step.consumed + 2, order);
      if (!is_low_surrogate(low)) {
        step.invalid = true;
        break;
      }
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      units = 2;
    }
    const std::size_t length = utf8_length(code);
    if (step.produced + length > room) break;
    put_utf8(code, length, out + step.produced);
    step.produced += length;
    step.consumed += 2 * units;
  }
  return step;
}

}  // namespace support
