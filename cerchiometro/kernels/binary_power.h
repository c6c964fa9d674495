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

namespace decimale::kernels {

// Bits of a binary digit: remainder (below a divisor of at most 2^22) times
// 2^28 plus the digit stays within 50 bits, where the 52-bit reciprocals are
// exact.
inline constexpr int kDigitBits = 28;

// P_0 as little-endian bytes, zero above its top bit for at least
// kMarginBytes bytes, so that 64 bits can be read at any bit offset below
// its top.
struct BinaryPower {
  std::span<const unsigned char> bytes;
  std::int64_t bits = 0;    // P_0's bit count
  std::int64_t digits = 0;  // binary digits of kDigitBits bits that hold it
  std::int64_t height = 0;  // digits * kDigitBits: digit k (from 0, the top) is
                            // bits height - kDigitBits (k+1) to height - kDigitBits k
};

inline constexpr std::size_t kMarginBytes = 16;

// Writes P_0 for s elements into `bytes`, using `scratch` as scratch for
// 5^(5s-1). Both take s 32-bit words, which is more than enough: P_0 has
// about 16.6 s bits, 5^(5s-1) about 11.7 s.
[[nodiscard]] BinaryPower binary_power(std::size_t s, std::span<std::int32_t> scratch,
                                       std::span<std::int32_t> bytes);

// P_0's bits from bit `from` up, as many as the 64 bits read from from's byte
// hold (56 or more), on a little-endian CPU. `from` lies below bits + 8 *
// (kMarginBytes - 8), so the read stays within the bytes.
[[nodiscard]] inline std::uint64_t bits_from(const BinaryPower& p, std::int64_t from) {
  std::uint64_t w = 0;
  std::memcpy(&w, p.bytes.data() + from / 8, sizeof w);
  return w >> (from % 8);
}

}  // namespace decimale::kernels
