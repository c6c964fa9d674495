// Input lines: the list read, the line read ("(1a)") and the empty read, from
// the console (unit 5) or from a text file opened through files.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/run.h"
#include "support/text.h"
#include "support/unit.h"

namespace support {

// A variable that a list read fills: a 32-bit integer or a fixed-length text.
class Target {
 public:
  enum class Kind : std::uint8_t { integer, text };

  static Target integer(std::int32_t& variable) { return Target(&variable, nullptr, 0); }
  static Target text(char* bytes, std::size_t length) { return Target(nullptr, bytes, length); }

  [[nodiscard]] Kind kind() const { return integer_ ? Kind::integer : Kind::text; }
  [[nodiscard]] std::int32_t& integer_variable() const { return *integer_; }
  [[nodiscard]] char* text_bytes() const { return text_; }
  [[nodiscard]] std::size_t text_length() const { return length_; }

 private:
  Target(std::int32_t* integer, char* text, std::size_t length)
      : integer_(integer), text_(text), length_(length) {}
  std::int32_t* integer_;
  char* text_;
  std::size_t length_;
};

// The accepted variable types; any other type does not compile.
inline Target to_target(std::int32_t& variable) { return Target::integer(variable); }
template <std::size_t N>
Target to_target(Text<N>& variable) {
  return Target::text(variable.data(), N);
}
template <class T>
Target to_target(T&) = delete;

// The outcome of a read: code 0, -1 (end of input) or a positive error code,
// and the error text the fatal diagnostic shows.
struct ReadOutcome {
  std::int32_t code = 0;
  std::string error_text;
};

class InputChannel;

// The channel of standard input (unit 5), shared by every console read.
InputChannel& console_input();

// The non-template cores for the console (unit 5). A failure ends the run
// with the fatal diagnostic for unit 5.
void read_list_items(Loc at, std::span<const Target> targets);
void read_line_bytes(Loc at, char* bytes, std::size_t length);
void read_empty(Loc at);

// List read from the console.
template <class... Vars>
void read_list(Loc at, Vars&... variables) {
  const std::array<Target, sizeof...(Vars)> targets{to_target(variables)...};
  read_list_items(at, targets);
}

// Line read ("(1a)") from the console into a fixed-length text.
template <std::size_t N>
void read_line(Loc at, Text<N>& variable) {
  read_line_bytes(at, variable.data(), N);
}

}  // namespace support
