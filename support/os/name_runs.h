// How a file name's bytes are read where the system takes names in UTF-16
// (Windows): runs of well-formed UTF-8 are UTF-8, and every other byte is a
// character of the system's legacy single-byte code page. A name typed at the
// console, listed in a folder or read from a pilot file saved as UTF-8 is
// UTF-8 throughout; one from a pilot file saved in the legacy code page (as
// Notepad saved them until 2019) has bytes that form no UTF-8 sequence; a
// name made from parts of both has runs of each. A pure rule, the same on
// every platform, so that it is tested everywhere; the Windows body only
// hands each run to the system's conversion.
#pragma once

#include <cstddef>
#include <string_view>

namespace support::os {

// The length of the well-formed UTF-8 sequence at the front of `bytes` (no
// overlong form, no surrogate, nothing above U+10FFFF), or 0.
[[nodiscard]] std::size_t utf8_sequence(std::string_view bytes);

// A run of a name: `length` bytes that are well-formed UTF-8 (`utf8`), or
// bytes none of which starts a well-formed UTF-8 sequence.
struct NameRun {
  std::size_t length = 0;
  bool utf8 = false;
  friend bool operator==(const NameRun&, const NameRun&) = default;
};

// The run at the front of `rest`, which is not empty: as many whole UTF-8
// sequences as follow one another there, or else the bytes up to the next
// one.
[[nodiscard]] NameRun first_name_run(std::string_view rest);

}  // namespace support::os
