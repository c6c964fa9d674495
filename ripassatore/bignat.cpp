// Limb arithmetic of BigNat: schoolbook loops with 64-bit intermediates.
#include "ripassatore/bignat.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace real128 {
namespace {

// A number that outgrows the capacity would mean the bound on the sizes is
// wrong: stop at once rather than write past the array.
void need_capacity(std::size_t limbs) {
  if (limbs > BigNat::kCapacity) std::abort();
}

void trim(BigNat& r) {
  while (r.size > 0 && r.limb[r.size - 1] == 0) --r.size;
}

// Bits [shift, shift + 64) of a, as one word.
std::uint64_t window64(const BigNat& a, std::uint32_t shift) {
  const std::size_t first = shift / 32;
  const std::uint32_t offset = shift % 32;
  std::uint64_t limbs[3] = {0, 0, 0};
  for (std::size_t i = 0; i < 3 && first + i < a.size; ++i) limbs[i] = a.limb[first + i];
  const std::uint64_t low = limbs[0] | (limbs[1] << 32);
  if (offset == 0) return low;
  return (low >> offset) | (limbs[2] << (64 - offset));
}

// r = r - q * s, needs q * s <= r.
void submul_small(BigNat& r, const BigNat& s, std::uint32_t q) {
  std::uint64_t carry = 0;   // from the product
  std::uint64_t borrow = 0;  // from the subtraction
  for (std::size_t i = 0; i < r.size; ++i) {
    const std::uint64_t product = (i < s.size ? std::uint64_t{s.limb[i]} * q : 0) + carry;
    carry = product >> 32;
    const std::uint64_t subtrahend = (product & 0xFFFFFFFFu) + borrow;
    const std::uint64_t limb = r.limb[i];
    borrow = limb < subtrahend ? 1 : 0;
    r.limb[i] = static_cast<std::uint32_t>(limb - subtrahend);
  }
  trim(r);
}

}  // namespace

void set_u128(BigNat& r, std::uint64_t hi, std::uint64_t lo) {
  r.limb[0] = static_cast<std::uint32_t>(lo);
  r.limb[1] = static_cast<std::uint32_t>(lo >> 32);
  r.limb[2] = static_cast<std::uint32_t>(hi);
  r.limb[3] = static_cast<std::uint32_t>(hi >> 32);
  r.size = 4;
  trim(r);
}

void copy(BigNat& r, const BigNat& a) {
  std::copy(a.limb, a.limb + a.size, r.limb);
  r.size = a.size;
}

void mul_small(BigNat& r, std::uint32_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < r.size; ++i) {
    const std::uint64_t product = std::uint64_t{r.limb[i]} * factor + carry;
    r.limb[i] = static_cast<std::uint32_t>(product);
    carry = product >> 32;
  }
  if (carry != 0) {
    need_capacity(r.size + 1);
    r.limb[r.size++] = static_cast<std::uint32_t>(carry);
  }
  trim(r);
}

void mul_pow5(BigNat& r, std::uint32_t exponent) {
  // 5^13 is the largest power of five that fits in one limb.
  constexpr std::uint32_t kPow5[14] = {1,       5,        25,        125,       625,
                                       3125,    15625,    78125,     390625,    1953125,
                                       9765625, 48828125, 244140625, 1220703125};
  for (; exponent >= 13; exponent -= 13) mul_small(r, kPow5[13]);
  if (exponent > 0) mul_small(r, kPow5[exponent]);
}

void shift_left(BigNat& r, std::uint32_t bits) {
  if (r.size == 0) return;
  const std::size_t limbs = bits / 32;
  const std::uint32_t offset = bits % 32;
  need_capacity(r.size + limbs + 1);
  if (offset == 0) {
    r.limb[r.size + limbs] = 0;
    for (std::size_t i = r.size; i-- > 0;) r.limb[i + limbs] = r.limb[i];
  } else {
    r.limb[r.size + limbs] = r.limb[r.size - 1] >> (32 - offset);
    for (std::size_t i = r.size - 1; i > 0; --i)
      r.limb[i + limbs] = (r.limb[i] << offset) | (r.limb[i - 1] >> (32 - offset));
    r.limb[limbs] = r.limb[0] << offset;
  }
  std::fill(r.limb, r.limb + limbs, 0u);
  r.size += limbs + 1;
  trim(r);
}

void mul(BigNat& r, const BigNat& a, const BigNat& b) {
  if (a.size == 0 || b.size == 0) {
    r.size = 0;
    return;
  }
  need_capacity(a.size + b.size);
  std::fill(r.limb, r.limb + a.size + b.size, 0u);
  for (std::size_t i = 0; i < a.size; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size; ++j) {
      const std::uint64_t t = std::uint64_t{a.limb[i]} * b.limb[j] + r.limb[i + j] + carry;
      r.limb[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    r.limb[i + b.size] = static_cast<std::uint32_t>(carry);
  }
  r.size = a.size + b.size;
  trim(r);
}

void add(BigNat& r, const BigNat& a, const BigNat& b) {
  const std::size_t n = std::max(a.size, b.size);
  need_capacity(n + 1);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t t =
        std::uint64_t{i < a.size ? a.limb[i] : 0u} + (i < b.size ? b.limb[i] : 0u) + carry;
    r.limb[i] = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  r.limb[n] = static_cast<std::uint32_t>(carry);
  r.size = n + 1;
  trim(r);
}

void sub(BigNat& r, const BigNat& a) {
  std::uint64_t borrow = 0;
  for (std::size_t i = 0; i < r.size; ++i) {
    const std::uint64_t subtrahend = std::uint64_t{i < a.size ? a.limb[i] : 0u} + borrow;
    const std::uint64_t limb = r.limb[i];
    borrow = limb < subtrahend ? 1 : 0;
    r.limb[i] = static_cast<std::uint32_t>(limb - subtrahend);
  }
  trim(r);
}

int compare(const BigNat& a, const BigNat& b) {
  if (a.size != b.size) return a.size < b.size ? -1 : 1;
  for (std::size_t i = a.size; i-- > 0;)
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i] ? -1 : 1;
  return 0;
}

std::uint32_t bit_length(const BigNat& a) {
  if (a.size == 0) return 0;
  return static_cast<std::uint32_t>(32 * (a.size - 1)) +
         static_cast<std::uint32_t>(std::bit_width(a.limb[a.size - 1]));
}

std::uint32_t divide_digit(BigNat& r, const BigNat& s) {
  // Estimate from the top 60 bits of s and the same bit positions of r: with
  // r < 10 s the window of r fits in 64 bits, and dividing by the window of s
  // plus one never overshoots and falls short by at most one.
  const std::uint32_t s_bits = bit_length(s);
  const std::uint32_t shift = s_bits > 60 ? s_bits - 60 : 0;
  const std::uint64_t s_top = window64(s, shift);
  const std::uint64_t r_top = window64(r, shift);
  std::uint32_t q = static_cast<std::uint32_t>(r_top / (s_top + (shift > 0 ? 1 : 0)));
  if (q > 0) submul_small(r, s, q);
  while (compare(r, s) >= 0) {
    sub(r, s);
    ++q;
  }
  return q;
}

}  // namespace real128
