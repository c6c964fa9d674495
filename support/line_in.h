// Input lines: the list read, the line read ("(1a)") and the empty read, from
// the console (unit 5) or from a text file opened through files.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/list_tokenizer.h"
#include "support/run.h"
#include "support/text.h"
#include "support/unit.h"

namespace support {

// Console input comes in chunks of this size; a longer line passes through
// without being kept.
inline constexpr std::size_t kConsoleChunk = kHandOverSize;

// The accepted variable types; any other type does not compile.
inline Target to_target(std::int32_t& variable) { return Target::integer(variable); }
template <std::size_t N>
Target to_target(Text<N>& variable) {
  return Target::text(variable.data(), N);
}
template <class T>
Target to_target(T&) = delete;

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
