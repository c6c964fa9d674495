// The division every kernel does: exact reciprocals of the series' divisors
// (in 64-bit or 52-bit integers, or in doubles), which sizes they reach, and
// the pairs of parts that one division serves.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/wide_product.h"

namespace decimale::kernels {

// Division by an invariant d through one multiplication: for every numerator
// 0 <= n < d * radix, floor(n / d) = floor(n * m / 2^width) >> shift, where
// the product's high part is taken at bit `width` (64 for a 64x64-bit
// multiply, 52 for IFMA). m = ceil(2^k / d) with k = N + ceil(log2 d) and
// 2^N above every numerator: then m * d - 2^k < d <= 2^ceil(log2 d), which
// keeps the error of n * m / 2^k below the gap to the next integer. `minus_d`
// is 2^width - d, so that n + lo(q * minus_d) is the remainder modulo 2^width.
//
// A divisor of 1 (only the first term's first part) gets m = 0 and d = 0: its
// quotients come out zero and the caller adds P_0 itself.
struct Reciprocal {
  std::uint64_t m = 0;
  std::uint64_t shift = 0;
  std::uint64_t d = 0;
  std::uint64_t minus_d = 0;
};

// The largest numerator bit count N for which m fits in `width` bits.
[[nodiscard]] constexpr int max_numerator_bits(int width) { return width == 64 ? 63 : width - 2; }

// The shift of d's reciprocal for numerators below d * radix: k - width,
// from the bit counts alone.
[[nodiscard]] inline std::uint64_t least_shift(std::uint64_t d, std::uint64_t radix, int width) {
  const int log_d = std::bit_width(d - 1);                          // ceil(log2 d), at least 1
  const int n_bits = bit_count(minus_one(wide_product(d, radix)));  // of the largest numerator
  // At least width - log_d bits, so that k >= width and the shift is >= 0.
  const int n = n_bits > width - log_d ? n_bits : width - log_d;
  return static_cast<std::uint64_t>(n + log_d - width);
}

[[nodiscard]] inline Reciprocal reciprocal(std::uint64_t d, std::uint64_t radix, int width) {
  if (d == 1) return {};
  const std::uint64_t shift = least_shift(d, radix, width);
  const std::uint64_t m = ceil_power_over(static_cast<int>(shift) + width, d);
  const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  return {m, shift, d, (mask - d + 1) & mask};
}

// The reciprocal of d at a given shift, at least reciprocal(d, radix,
// width).shift: the same proof holds for every larger k = width + shift (2^N
// with N = k - ceil(log2 d) is still above every numerator), as long as m =
// ceil(2^k / d) fits in `width` bits, that is while 2^shift < d. Nothing
// where it does not, or where the shift is below the least one. The binary
// step shares one shift among a part's lanes, the least one of their largest
// divisor, and makes these reciprocals eight lanes at a time
// (avx512_binary_step.h); this is their one-divisor form, which its tests
// hold it to.
[[nodiscard]] inline std::optional<Reciprocal> reciprocal_at_shift(std::uint64_t d,
                                                                   std::uint64_t radix, int width,
                                                                   std::uint64_t shift) {
  if (d == 1) return Reciprocal{};  // its quotients come out zero at any shift
  if (shift < least_shift(d, radix, width)) return std::nullopt;
  const auto k = static_cast<int>(shift) + width;
  // m = ceil(2^k / d) fits in `width` bits while 2^k <= (2^width - 1) d.
  const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  if (bit_count(wide_product(d, mask)) <= k) return std::nullopt;
  return Reciprocal{ceil_power_over(k, d), shift, d, (mask - d + 1) & mask};
}

// The divisors of a series on s elements stay below this bound: the last
// term J = floor(log16(4 * 10^(5s-1))) <= (2 + 5s * log2(10)) / 4 < 4.16 s + 1,
// and its largest divisor is 32 J + 24.
[[nodiscard]] inline double largest_divisor(std::size_t s) {
  return 32 * (4.16 * static_cast<double>(s) + 2) + 24;
}

// Whether every divisor of a series on s elements gets an exact reciprocal:
// the numerators stay below largest_divisor(s) * radix.
[[nodiscard]] inline bool reciprocals_exact(std::size_t s, std::uint64_t radix, int width) {
  return largest_divisor(s) * static_cast<double>(radix) <
         std::ldexp(1.0, max_numerator_bits(width));
}

// Division by d in double precision, as the AVX2 kernel divides: `inv` is
// 1/d rounded up to a double, and for every integer numerator
// 0 <= n < d * base, with d * base <= 2^51,
//   floor(n * inv) = floor(n / d) = q,
// the product rounded to nearest as the processor rounds it:
//  - n * inv >= n / d >= q, and q is a double, so the rounded product is not
//    below q;
//  - inv <= (1/d)(1 + 2^-52), so n * inv < q + 1 - 1/d + base * 2^-52, which
//    is at most q + 1 - 1/(2d); the product lies below base < 2^17, where
//    rounding moves a value by at most 2^-37 < 1/(2d) (d < 2^35), so it stays
//    below q + 1.
// Every numerator, every product q * d and the remainder n - q * d are then
// integers below 2^51, exact in a double.
struct DoubleReciprocal {
  double inv = 1;
  double d = 1;
};

[[nodiscard]] inline DoubleReciprocal double_reciprocal(std::uint64_t d) {
  // The doubles between 2^-L and 2^(1-L), where 1/d lies (2^(L-1) <= d < 2^L),
  // are the multiples of 2^-(52+L); the first one not below 1/d is
  // ceil(2^(52+L) / d) of them, a count from 2^52 to 2^53.
  const int e = 52 + std::bit_width(d);
  const std::uint64_t m = ceil_power_over(e, d);
  return {std::ldexp(static_cast<double>(m), -e), static_cast<double>(d)};
}

// Whether every divisor of a series on s elements gets an exact double
// reciprocal: d * base <= 2^51.
[[nodiscard]] inline bool double_reciprocals_exact(std::size_t s) {
  return largest_divisor(s) * base <= std::ldexp(1.0, 51);
}

// Whether double_reciprocal is exact for every divisor up to d: d * base <= 2^51.
[[nodiscard]] constexpr bool double_reciprocal_exact(std::uint64_t d) {
  return d <= (std::uint64_t{1} << 51) / base;
}

// The four divisors of term j: 8j+1, 2(8j+4), 4(8j+5), 4(8j+6).
[[nodiscard]] constexpr std::uint64_t divisor(std::int64_t j, int part) {
  const auto k = static_cast<std::uint64_t>(8 * j);
  switch (part) {
    case 0:
      return k + 1;
    case 1:
      return 2 * (k + 4);
    case 2:
      return 4 * (k + 5);
    default:
      return 4 * (k + 6);
  }
}

// Two parts of term j from one long division. For two divisors a and b of
// one multiple L = a * alpha = b * beta, and P = Q * L + R with 0 <= R < L:
//   floor(P / a) = alpha * Q + floor(R / a),  floor(P / b) = beta * Q + floor(R / b).
// The first part, P/(8j+1), added, and the third, P/(4(8j+5)), taken away,
// have the common multiple L = 4(8j+1)(8j+5) (8j+1 is odd and 8j+5 - (8j+1)
// = 4), and together are (24j+19) Q + floor(R/(8j+1)) - floor(R/(4(8j+5))).
// The second, P/(8(2j+1)), and the fourth, P/(8(4j+3)), both taken away,
// have L = 8(2j+1)(4j+3) (2j+1 and 4j+3 are coprime), and together are
// (6j+4) Q + floor(R/(8(2j+1))) + floor(R/(8(4j+3))). A kernel divides P by
// L element by element as by any divisor, adds each quotient times the
// factor into the sums, and after the last element adds the correction from
// the final remainder: exactly the two parts, with half the divisions.
struct Pair {
  std::uint64_t multiple = 0;  // L
  std::uint64_t factor = 0;    // 24j+19, or 6j+4
  std::uint64_t a = 0, b = 0;  // the two parts' divisors
  bool subtracted = false;     // both parts are taken away

  // The two parts' sum (with their signs) less (+ or -) factor * Q, from
  // the final remainder.
  [[nodiscard]] constexpr std::int64_t correction(std::uint64_t remainder) const {
    const auto first = static_cast<std::int64_t>(remainder / a);
    const auto second = static_cast<std::int64_t>(remainder / b);
    return subtracted ? -first - second : first - second;
  }
};

// The pair 0 (first and third parts) or 1 (second and fourth) of term j.
[[nodiscard]] constexpr Pair pair_of(std::int64_t j, int which) {
  const auto u = static_cast<std::uint64_t>(j);
  if (which == 0)
    return {4 * (8 * u + 1) * (8 * u + 5), 24 * u + 19, 8 * u + 1, 4 * (8 * u + 5), false};
  return {8 * (2 * u + 1) * (4 * u + 3), 6 * u + 4, 8 * (2 * u + 1), 8 * (4 * u + 3), true};
}

// Whether the pairs of terms up to j_last keep the sums of a kernel that
// sums `terms` terms a pass within what Passes allows a pass: a pair's
// quotients times their factors, split into a digit added at its element and
// a carry added at the element before, add at most base + terms (24j+19)
// to an element, and the final corrections less than 2 base more at the last
// two elements.
[[nodiscard]] constexpr bool pairs_within_bounds(std::int64_t j_last, int terms) {
  return 2 * std::int64_t{base} + terms * (24 * j_last + 19) <=
         std::int64_t{3} * terms * (base - 1);
}

// Whether a reciprocal of `width` bits is exact for every divisor up to d.
[[nodiscard]] inline bool reciprocal_exact(std::uint64_t d, std::uint64_t radix, int width) {
  return bit_count(minus_one(wide_product(d, radix))) <= max_numerator_bits(width);
}

}  // namespace decimale::kernels
