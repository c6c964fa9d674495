// The 128-bit arithmetic the kernels' reciprocals need, as pairs of 64-bit
// words: the full product of two 64-bit numbers, its high word and bit
// count, and ceil(2^k / d).
//
// 64-bit targets have a 128-bit integer type and use it; 32-bit targets have
// none, and use the portable versions, written with 64-bit words and 32x32-bit
// partial products only. Both are always compiled where the 128-bit type
// exists, so that the tests can hold one against the other.
#pragma once

#include <bit>
#include <cstdint>

namespace decimale::kernels {

// A 128-bit number as its high and low 64-bit words.
struct WideProduct {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr bool operator==(const WideProduct&, const WideProduct&) = default;
};

// The number of significant bits of x (0 for 0).
[[nodiscard]] constexpr int bit_count(WideProduct x) {
  return static_cast<int>(x.high != 0 ? 64 + std::bit_width(x.high) : std::bit_width(x.low));
}

// x - 1, for x > 0.
[[nodiscard]] constexpr WideProduct minus_one(WideProduct x) {
  return x.low != 0 ? WideProduct{x.high, x.low - 1} : WideProduct{x.high - 1, ~x.low};
}

namespace portable {

// a * b from four 32x32-bit partial products. The middle column gathers the
// carry of the low product and the low halves of the two cross products:
// three numbers below 2^32 each, so it cannot overflow 64 bits.
[[nodiscard]] constexpr WideProduct wide_product(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kHalf = 0xFFFFFFFF;
  const std::uint64_t a_low = a & kHalf, a_high = a >> 32;
  const std::uint64_t b_low = b & kHalf, b_high = b >> 32;
  const std::uint64_t bb = a_low * b_low;
  const std::uint64_t ba = a_low * b_high;
  const std::uint64_t ab = a_high * b_low;
  const std::uint64_t aa = a_high * b_high;
  const std::uint64_t middle = (bb >> 32) + (ba & kHalf) + (ab & kHalf);
  return {aa + (ba >> 32) + (ab >> 32) + (middle >> 32), (middle << 32) | (bb & kHalf)};
}

// ceil(2^k / d) for d >= 1, 0 <= k < 128, when the result fits in 64 bits:
// long division of 2^k, one bit at a time from the top. The remainder stays
// below d; doubling it may carry out of 64 bits, and then it is at least d
// and the subtraction, taken modulo 2^64, gives the true remainder.
[[nodiscard]] constexpr std::uint64_t ceil_power_over(int k, std::uint64_t d) {
  std::uint64_t q = 0;
  std::uint64_t r = 0;
  for (int bit = k; bit >= 0; --bit) {
    const bool carry = (r >> 63) != 0;
    r = (r << 1) | (bit == k ? 1 : 0);
    q <<= 1;
    if (carry || r >= d) {
      r -= d;
      q |= 1;
    }
  }
  return q + (r != 0 ? 1 : 0);
}

}  // namespace portable

#if defined(__SIZEOF_INT128__)

namespace native {

__extension__ typedef unsigned __int128 UInt128;

[[nodiscard]] constexpr WideProduct wide_product(std::uint64_t a, std::uint64_t b) {
  const UInt128 p = static_cast<UInt128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

[[nodiscard]] constexpr std::uint64_t ceil_power_over(int k, std::uint64_t d) {
  const UInt128 power = static_cast<UInt128>(1) << k;
  return static_cast<std::uint64_t>((power + d - 1) / d);
}

}  // namespace native

using native::ceil_power_over;
using native::wide_product;

#else

using portable::ceil_power_over;
using portable::wide_product;

#endif

// The high word of a * b: the quotient step of a 64-bit reciprocal.
[[nodiscard]] constexpr std::uint64_t high_word(std::uint64_t a, std::uint64_t b) {
  return wide_product(a, b).high;
}

}  // namespace decimale::kernels
