// A small unsigned integer of unbounded size (up to a fixed capacity that
// covers every 128-bit real), for the exact arithmetic of the shortest-digit
// generation. Limbs are 32 bits, least significant first, with no leading
// zero limbs; every operation names its destination first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace real128 {

struct BigNat {
  // The largest number the digit generation builds has about 11700 bits
  // (the extreme binary128 exponents after the common powers of two are
  // cancelled); the capacity leaves room for the sums and the factor 10.
  static constexpr std::size_t kCapacity = 400;

  std::uint32_t limb[kCapacity];
  std::size_t size = 0;  // 0 is the number zero
};

// r = value (a number of up to 128 bits given as two words).
void set_u128(BigNat& r, std::uint64_t hi, std::uint64_t lo);

// r = a (only the limbs in use are copied).
void copy(BigNat& r, const BigNat& a);

// r = r * factor.
void mul_small(BigNat& r, std::uint32_t factor);

// r = r * 5^exponent.
void mul_pow5(BigNat& r, std::uint32_t exponent);

// r = r * 2^bits.
void shift_left(BigNat& r, std::uint32_t bits);

// r = a * b (r must not be a or b).
void mul(BigNat& r, const BigNat& a, const BigNat& b);

// r = a + b (r may be a or b).
void add(BigNat& r, const BigNat& a, const BigNat& b);

// r = r - a; needs a <= r.
void sub(BigNat& r, const BigNat& a);

// -1, 0 or 1 as a is less than, equal to or greater than b.
[[nodiscard]] int compare(const BigNat& a, const BigNat& b);

// Number of significant bits (0 for zero).
[[nodiscard]] std::uint32_t bit_length(const BigNat& a);

// The decimal digit q = r div s, leaving r = r mod s. Needs s > 0 and r < 10 s.
[[nodiscard]] std::uint32_t divide_digit(BigNat& r, const BigNat& s);

}  // namespace real128
