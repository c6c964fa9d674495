// The rules of the three reads over an input channel: the list read (values
// separated by blanks, commas and slashes, with quotes, null values and repeat
// counts), the line read ("(1a)") and the empty read. They never end the run:
// the outcome says what happened and the caller decides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/input_channel.h"
#include "support/line_in.h"

namespace support {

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
