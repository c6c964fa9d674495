// The rules of the three reads over an input channel: the list read (values
// separated by blanks, commas and slashes, with quotes, null values and repeat
// counts), the line read ("(1a)") and the empty read. They never end the run:
// the outcome says what happened and the caller decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "support/input_channel.h"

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

// The outcome of a read: code 0, -1 (end of input) or a positive error code,
// and the error text the fatal diagnostic shows. When the source refused a
// read (`refused`), the code is the system's error number and the text is
// left to the caller, which asks the system for its words.
struct ReadOutcome {
  std::int32_t code = 0;
  std::string error_text;
  bool refused = false;
};

// The code of a list read that finds an item it cannot read as its variable.
inline constexpr std::int32_t kListInputCode = 208;

// Fills `targets` in order from the channel. On a failure the variables read
// so far keep what they received and the others keep their values.
[[nodiscard]] ReadOutcome list_read(InputChannel& in, std::span<const Target> targets);

// Takes the next line into `bytes`: its first `length` bytes, blank-padded.
[[nodiscard]] ReadOutcome line_read(InputChannel& in, char* bytes, std::size_t length);

// Takes the next line and discards it; a line without LF at the end of input
// counts as end of input.
[[nodiscard]] ReadOutcome empty_read(InputChannel& in);

}  // namespace support
