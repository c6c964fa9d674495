// P_0 = 4 * 10^(5s-1) = 5^(5s-1) * 2^(5s+1) in binary: the power of five by
// squares and multiplications by 5, the power of two as a shift into place.
#include "cerchiometro/kernels/binary_power.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/wide_product.h"

namespace decimale::kernels {
namespace {

// Little-endian 64-bit words, each kept as two 32-bit words of a vector (the
// vectors hold 32-bit words, aligned to those alone).
class Words {
 public:
  explicit Words(std::span<std::uint32_t> w) : w_(w) {}
  [[nodiscard]] std::uint64_t get(std::size_t i) const {
    return w_[2 * i] | std::uint64_t{w_[2 * i + 1]} << 32;
  }
  void put(std::size_t i, std::uint64_t x) const {
    w_[2 * i] = static_cast<std::uint32_t>(x);
    w_[2 * i + 1] = static_cast<std::uint32_t>(x >> 32);
  }
  [[nodiscard]] std::span<std::uint32_t> halves() const { return w_; }

 private:
  std::span<std::uint32_t> w_;
};

// x += a * b + carry in 128 bits, as (high, low) with x's low word given;
// returns the low word and leaves the high word in `carry`.
std::uint64_t multiply_add(std::uint64_t a, std::uint64_t b, std::uint64_t x,
                           std::uint64_t& carry) {
  const WideProduct t = wide_product(a, b);
  const std::uint64_t low = t.low + x;
  const std::uint64_t low_carry = t.low + x < x ? 1 : 0;
  const std::uint64_t sum = low + carry;
  carry = t.high + low_carry + (sum < carry ? 1 : 0);  // below 2^64: a b + 2 (2^64 - 1) < 2^128
  return sum;
}

// The words of x (its first `used`) times `factor`, in place; returns the
// words used.
std::size_t multiply_by(const Words& x, std::size_t used, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < used; ++i) x.put(i, multiply_add(x.get(i), factor, 0, carry));
  if (carry != 0) x.put(used++, carry);
  return used;
}

// The square of x's first `used` words into `square`: the products below
// the diagonal once, doubled, then the diagonal's squares; returns the words
// used.
std::size_t square_of(const Words& x, std::size_t used, const Words& square) {
  for (std::size_t i = 0; i < 2 * used; ++i) square.put(i, 0);
  for (std::size_t i = 0; i < used; ++i) {
    std::uint64_t carry = 0;
    const std::uint64_t a = x.get(i);
    for (std::size_t j = i + 1; j < used; ++j)
      square.put(i + j, multiply_add(a, x.get(j), square.get(i + j), carry));
    square.put(i + used, carry);
  }
  std::uint64_t top = 0;  // the bit doubling moves into the next word
  for (std::size_t i = 0; i < 2 * used; ++i) {
    const std::uint64_t w = square.get(i);
    square.put(i, w << 1 | top);
    top = w >> 63;
  }
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < used; ++i) {
    const std::uint64_t a = x.get(i);
    square.put(2 * i, multiply_add(a, a, square.get(2 * i), carry));
    const std::uint64_t high = square.get(2 * i + 1) + carry;
    carry = high < carry ? 1 : 0;
    square.put(2 * i + 1, high);
  }
  return square.get(2 * used - 1) != 0 ? 2 * used : 2 * used - 1;
}

// 5^n into the low words of `w` (little-endian 32-bit words), with `spare`
// as room for the squares; returns the 32-bit words used. Square and
// multiply, from n's top bit down: the multiplications are linear in the
// length, the last square a quarter of the repeated multiplications by 5^27
// that it replaces.
std::size_t power_of_five(std::int64_t n, std::span<std::uint32_t> w,
                          std::span<std::uint32_t> spare) {
  Words x(w), other(spare);
  x.put(0, 1);
  std::size_t used = 1;  // 64-bit words
  for (int bit = std::bit_width(static_cast<std::uint64_t>(n)) - 1; bit >= 0; --bit) {
    if (!(used == 1 && x.get(0) == 1)) {
      used = square_of(x, used, other);
      std::swap(x, other);
    }
    if ((n >> bit) & 1) used = multiply_by(x, used, 5);
  }
  if (x.halves().data() != w.data()) std::copy_n(x.halves().begin(), 2 * used, w.begin());
  Words result(w);
  return result.get(used - 1) >> 32 != 0 ? 2 * used : 2 * used - 1;
}

}  // namespace

BinaryPower binary_power(std::size_t s, std::span<std::int32_t> scratch,
                         std::span<std::int32_t> bytes, int digit_bits) {
  const auto n = static_cast<std::int64_t>(5 * s - 1);
  // The vectors hold signed words; their bytes are the storage here.
  const std::span<std::uint32_t> fives(reinterpret_cast<std::uint32_t*>(scratch.data()),
                                       scratch.size());
  // The bytes take 5^(5s-1)'s squares while it is built.
  const std::size_t used = power_of_five(
      n, fives, std::span(reinterpret_cast<std::uint32_t*>(bytes.data()), bytes.size()));
  const std::int64_t shift = n + 2;

  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  const std::size_t room = bytes.size() * sizeof(std::int32_t);
  std::fill_n(out, room, static_cast<unsigned char>(0));
  // Each word lands across five bytes: shifted by the bits below a byte, then
  // or-ed in byte by byte.
  for (std::size_t i = 0; i < used; ++i) {
    const std::int64_t at = 32 * static_cast<std::int64_t>(i) + shift;
    const std::uint64_t value = std::uint64_t{fives[i]} << (at % 8);
    for (int b = 0; b < 5; ++b) out[at / 8 + b] |= static_cast<unsigned char>(value >> (8 * b));
  }

  BinaryPower p;
  p.bits = 32 * static_cast<std::int64_t>(used - 1) + std::bit_width(fives[used - 1]) + shift;
  p.digit_bits = digit_bits;
  p.digits = (p.bits + digit_bits - 1) / digit_bits;
  p.height = p.digits * digit_bits;
  p.bytes = std::span<const unsigned char>(
      out, static_cast<std::size_t>((p.bits + 7) / 8) + kMarginBytes);
  return p;
}
}  // namespace decimale::kernels
