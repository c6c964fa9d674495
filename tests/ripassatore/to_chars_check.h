// Compares the generic shortest digits, run as binary32 or binary64, with the
// standard library's shortest conversion (std::to_chars).
#pragma once

#include <cstdint>
#include <string>

namespace to_chars_check {

// "" when the digits agree, or differ only on an exact tie between two
// nearest candidates where ours is the larger; otherwise what differs.
[[nodiscard]] std::string check_binary32(std::uint32_t bits);
[[nodiscard]] std::string check_binary64(std::uint64_t bits);

}  // namespace to_chars_check
