// Shortest decimal digits of a binary floating-point magnitude, generic over
// the widths of the fraction and exponent fields, so the same code runs as
// binary32, binary64 and binary128.
#pragma once

#include <cstdint>
#include <string>

namespace real128 {

// An IEEE 754 binary interchange format: field widths; the exponent bias is
// 2^(exponent_bits - 1) - 1.
struct FloatFormat {
  int fraction_bits;
  int exponent_bits;
};

inline constexpr FloatFormat kBinary32{23, 8};
inline constexpr FloatFormat kBinary64{52, 11};
inline constexpr FloatFormat kBinary128{112, 15};

// A bit pattern of up to 128 bits, high word first.
struct Bits {
  std::uint64_t hi;
  std::uint64_t lo;
};

// The decimal number d1.d2...dk x 10^exponent: `digits` holds d1 to dk as
// characters '0' to '9'.
struct Decimal {
  std::string digits;
  std::int32_t exponent = 0;
};

// The shortest digits that read back as the magnitude, the nearest of them
// to it (ties to the larger). `magnitude` is the pattern without its sign
// bit: the exponent field above the fraction field. It must be finite and
// not zero.
[[nodiscard]] Decimal shortest(FloatFormat format, Bits magnitude);

}  // namespace real128
