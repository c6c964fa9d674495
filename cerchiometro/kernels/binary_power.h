// The first power term in binary, for the kernel that sums the series on
// binary digits.
//
// The series needs only floor(P_j / d) and P_j = floor(P_0 / 16^j), P_0 =
// 4 * 10^(5s-1) (40000 in element 1 of s): the quotients are integers, the
// same whatever radix holds them. In binary P_j is P_0 shifted right by 4j
// bits, so every term reads its digits straight from P_0 and no power term
// has to be divided, and a binary digit of 28 bits carries 1.7 times the
// information of a five-digit element for the same division step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "cerchiometro/kernels/division.h"

namespace decimale::kernels {

// Bits of a binary digit. A long division step takes remainder * 2^bits +
// digit, which must stay within 50 bits for the 52-bit reciprocals to be
// exact: 28 bits while the divisors stay below 2^22 (about 31,500
// elements), narrower digits for larger sizes, down to 17 bits, the
// narrowest whose digits of P_0 still fit in s 32-bit words (P_0 has under
// 16.7 s bits). A lane reads its digit from 64 bits that start up to 35
// bits below it, so no digit is wider than 29 bits.
inline constexpr int kWidestDigitBits = 28;
inline constexpr int kNarrowestDigitBits = 17;

// The widest digits, of at most `widest` bits and at least
// kNarrowestDigitBits, whose 52-bit reciprocals are exact for every divisor
// of a series on s elements (kNarrowestDigitBits if none are).
[[nodiscard]] inline int binary_digit_bits(std::size_t s, int widest) {
  int bits = widest;
  while (bits > kNarrowestDigitBits && !reciprocals_exact(s, std::uint64_t{1} << bits, 52)) --bits;
  return bits;
}

// P_0 as little-endian bytes, zero above its top bit for at least
// kMarginBytes bytes, so that 64 bits can be read at any bit offset below
// its top.
struct BinaryPower {
  std::span<const unsigned char> bytes;
  std::int64_t bits = 0;    // P_0's bit count
  int digit_bits = 0;       // bits of a binary digit
  std::int64_t digits = 0;  // binary digits of digit_bits bits that hold it
  std::int64_t height = 0;  // digits * digit_bits: digit k (from 0, the top) is
                            // bits height - digit_bits (k+1) to height - digit_bits k
};

inline constexpr std::size_t kMarginBytes = 16;

// Writes P_0 for s elements into `bytes`, using `scratch` as scratch for
// 5^(5s-1), and counts its digits of `digit_bits` bits. Both take s 32-bit
// words, which is more than enough: P_0 has about 16.6 s bits, 5^(5s-1)
// about 11.7 s.
[[nodiscard]] BinaryPower binary_power(std::size_t s, std::span<std::int32_t> scratch,
                                       std::span<std::int32_t> bytes, int digit_bits);

// P_0's bits from bit `from` up, as many as the 64 bits read from from's byte
// hold (56 or more), on a little-endian CPU. `from` lies below bits + 8 *
// (kMarginBytes - 8), so the read stays within the bytes.
[[nodiscard]] inline std::uint64_t bits_from(const BinaryPower& p, std::int64_t from) {
  std::uint64_t w = 0;
  std::memcpy(&w, p.bytes.data() + from / 8, sizeof w);
  return w >> (from % 8);
}

// Digit k of P_0 (from 0, the most significant).
[[nodiscard]] inline std::uint64_t digit_of(const BinaryPower& p, std::int64_t k) {
  return bits_from(p, p.height - p.digit_bits * (k + 1)) & ((std::uint64_t{1} << p.digit_bits) - 1);
}

}  // namespace decimale::kernels
