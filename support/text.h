// Fixed-length, blank-padded text: the program's text variables.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace support {

template <std::size_t N>
class Text {
 public:
  static constexpr std::size_t kLength = N;

  Text() { bytes_.fill(' '); }
  explicit Text(std::string_view value) { assign(value); }

  // Stores a value: cut to N bytes if longer, padded with blanks if shorter.
  void assign(std::string_view value) {
    const std::size_t n = std::min(value.size(), N);
    std::copy_n(value.data(), n, bytes_.begin());
    std::fill(bytes_.begin() + static_cast<std::ptrdiff_t>(n), bytes_.end(), ' ');
  }

  // All N bytes, trailing blanks included.
  [[nodiscard]] std::string_view view() const { return {bytes_.data(), N}; }

  // The text without its trailing blanks (leading blanks stay).
  [[nodiscard]] std::string_view trimmed() const {
    // Eight blanks at a time, then one at a time: a name in a 256-byte text
    // is mostly padding.
    constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
    std::size_t n = N;
    for (std::uint64_t word; n >= 8; n -= 8) {
      std::memcpy(&word, bytes_.data() + n - 8, 8);
      if (word != kEightBlanks) break;
    }
    while (n > 0 && bytes_[n - 1] == ' ') --n;
    return {bytes_.data(), n};
  }

  [[nodiscard]] char* data() { return bytes_.data(); }
  [[nodiscard]] const char* data() const { return bytes_.data(); }
  char& operator[](std::size_t i) { return bytes_[i]; }
  char operator[](std::size_t i) const { return bytes_[i]; }

 private:
  std::array<char, N> bytes_;
};

// The name without trailing blanks, as the file layer and the programs use it.
[[nodiscard]] inline std::string_view without_trailing_blanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

}  // namespace support
