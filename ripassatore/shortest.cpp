// Free-format shortest digits in exact integer arithmetic: the remainder R,
// the scale S and the two half-gaps Mplus and Mminus are integers with
// R/S = v / 10^n, Mplus/S and Mminus/S = the half-gaps / 10^n.
#include "ripassatore/shortest.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "ripassatore/bignat.h"

namespace real128 {
namespace {

// The significand m and unit exponent e of v = m x 2^e, and whether the next
// smaller value is only half as far away as the next larger one.
struct Unpacked {
  Bits m;
  std::int32_t e;
  bool halved_lower_gap;
};

Unpacked unpack(FloatFormat format, Bits magnitude) {
  const int fb = format.fraction_bits;
  const std::int32_t bias = (std::int32_t{1} << (format.exponent_bits - 1)) - 1;
  // Split the pattern at bit fb into the fraction and the exponent field.
  Bits fraction = magnitude;
  std::uint32_t field = 0;
  if (fb >= 64) {
    field = static_cast<std::uint32_t>(magnitude.hi >> (fb - 64));
    fraction.hi &= (std::uint64_t{1} << (fb - 64)) - 1;
  } else {
    field = static_cast<std::uint32_t>((magnitude.lo >> fb) | (magnitude.hi << (64 - fb)));
    fraction.hi = 0;
    fraction.lo &= (std::uint64_t{1} << fb) - 1;
  }
  const bool fraction_zero = fraction.hi == 0 && fraction.lo == 0;
  if (field == 0) return {fraction, 1 - bias - fb, false};
  Bits m = fraction;  // the hidden bit joins the fraction of a normal value
  if (fb >= 64)
    m.hi |= std::uint64_t{1} << (fb - 64);
  else
    m.lo |= std::uint64_t{1} << fb;
  return {m, static_cast<std::int32_t>(field) - bias - fb, fraction_zero && field > 1};
}

int bit_width128(Bits m) { return m.hi != 0 ? 64 + std::bit_width(m.hi) : std::bit_width(m.lo); }

// r = 5^five x 2^two.
void set_power(BigNat& r, std::int32_t five, std::int32_t two) {
  set_u128(r, 0, 1);
  mul_pow5(r, static_cast<std::uint32_t>(five));
  shift_left(r, static_cast<std::uint32_t>(two));
}

// r = a x 2^two.
void set_shifted(BigNat& r, const BigNat& a, std::int32_t two) {
  copy(r, a);
  shift_left(r, static_cast<std::uint32_t>(two));
}

void times10(BigNat& r) { mul_small(r, 10); }

}  // namespace

Decimal shortest(FloatFormat format, Bits magnitude) {
  const Unpacked v = unpack(format, magnitude);
  const bool even = (v.m.lo & 1) == 0;
  const std::int32_t h = v.halved_lower_gap ? 1 : 0;

  // Step 1: the decimal exponent, estimated from f = floor(log2 v). With
  // 8651/28738 just below log10(2) the estimate is floor(f log10(2)) + 1 for
  // every exponent up to binary128's, which is n or n + 1.
  const std::int32_t f = v.e + bit_width128(v.m) - 1;
  const std::int32_t estimate = (f >= 0 ? 1 : 0) + f * 8651 / 28738;

  // Step 2: R, S, Mplus and Mminus as powers of two and five times m or 1,
  // S scaled by 10^estimate (or R and the gaps by 10^-estimate). Before the
  // scaling: R = m 2^(e+1+h), S = 2^(1+h), Mplus = 2^(e+h), Mminus = 2^e,
  // h = 1 for a halved lower gap. The power of two common to all four is
  // cancelled before any number is built, which also makes every exponent
  // of two non-negative.
  std::int32_t r2 = v.e + 1 + h, s2 = 1 + h, p2 = v.e + h, q2 = v.e;
  std::int32_t s5 = 0, m5 = 0;  // R, Mplus and Mminus share the power of five
  if (estimate >= 0) {
    s2 += estimate;
    s5 = estimate;
  } else {
    r2 -= estimate;
    p2 -= estimate;
    q2 -= estimate;
    m5 = -estimate;
  }
  const std::int32_t common = std::min({r2, s2, p2, q2});
  r2 -= common;
  s2 -= common;
  p2 -= common;
  q2 -= common;

  BigNat m, power5, r, s, mplus, mminus, sum;
  set_u128(m, v.m.hi, v.m.lo);
  set_power(s, s5, s2);
  set_power(power5, m5, 0);
  mul(r, m, power5);
  shift_left(r, static_cast<std::uint32_t>(r2));
  set_shifted(mplus, power5, p2);
  set_shifted(mminus, power5, q2);

  // Step 3: if v + upper half-gap falls short of 10^estimate, n is one less.
  std::int32_t n = estimate;
  add(sum, r, mplus);
  const int high_end = compare(sum, s);
  if (even ? high_end < 0 : high_end <= 0) {
    --n;
    times10(r);
    times10(mplus);
    times10(mminus);
  }

  // Step 4: one digit at a time until the rest of the interval is reached.
  Decimal result;
  result.exponent = n;
  for (;;) {
    std::uint32_t d = divide_digit(r, s);
    const int low_cmp = compare(r, mminus);
    const bool low = even ? low_cmp <= 0 : low_cmp < 0;
    add(sum, r, mplus);
    const int high_cmp = compare(sum, s);
    const bool high = even ? high_cmp >= 0 : high_cmp > 0;
    if (low && high) {
      // Both d and d + 1 lie inside: take the nearer, a tie goes up.
      add(sum, r, r);
      if (compare(sum, s) >= 0) ++d;
    } else if (high) {
      ++d;
    }
    if (d > 9) std::abort();  // cannot happen with a correct exponent
    result.digits += static_cast<char>('0' + d);
    if (low || high) break;
    times10(r);
    times10(mplus);
    times10(mminus);
  }
  return result;
}

}  // namespace real128
