// The item text of a 128-bit real (IEEE 754 binary128) in an output line:
// its shortest exact decimal digits, laid out in fixed-point or exponent form.
#pragma once

#include <cstdint>
#include <string>

namespace real128 {

// A binary128 value as its bit pattern: `hi` holds the sign bit (bit 63), the
// 15-bit exponent field and the top 48 fraction bits; `lo` the low 64 fraction
// bits.
struct Binary128 {
  std::uint64_t hi;
  std::uint64_t lo;
};

}  // namespace real128

// The item text of the pattern hi:lo: "+Inf", "-Inf", "NaN", or the optional
// "-" and the number's text. No blank before or after it.
[[nodiscard]] std::string real128_text(std::uint64_t hi, std::uint64_t lo);

// The same text appended to `out`: the callback of a real item in a list write.
void append_real128_text(std::uint64_t hi, std::uint64_t lo, std::string& out);
