// P_0 = 4 * 10^(5s-1) = 5^(5s-1) * 2^(5s+1) in binary: the power of five by
// squares and multiplications by 5, the power of two as a shift into place.
#include "cerchiometro/kernels/binary_power.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/wide_product.h"

namespace decimale::kernels {
namespace {

// Little-endian 64-bit words in the 32-bit words of a vector, two a word
// (the vectors are aligned to 32-bit words alone, so each word is copied in
// and out, which the compiler makes one load or store).
class Words {
 public:
  explicit Words(std::span<std::uint32_t> w) : w_(w) {}
  [[nodiscard]] std::uint64_t get(std::size_t i) const {
    std::uint32_t halves[2];
    std::memcpy(halves, &w_[2 * i], sizeof halves);
    return halves[0] | std::uint64_t{halves[1]} << 32;
  }
  void put(std::size_t i, std::uint64_t x) const {
    const std::uint32_t halves[2] = {static_cast<std::uint32_t>(x),
                                     static_cast<std::uint32_t>(x >> 32)};
    std::memcpy(&w_[2 * i], halves, sizeof halves);
  }
  [[nodiscard]] std::span<std::uint32_t> halves() const { return w_; }

 private:
  std::span<std::uint32_t> w_;
};

// The words of x (its first `used`) times `factor`, in place; returns the
// words used.
std::size_t multiply_by(const Words& x, std::size_t used, std::uint64_t factor) {
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < used; ++i) {
    const WideProduct t = wide_product(x.get(i), factor);
    const std::uint64_t low = t.low + carry;
    carry = t.high + (low < carry ? 1 : 0);
    x.put(i, low);
  }
  if (carry != 0) x.put(used++, carry);
  return used;
}

// A sum of 128-bit products, in three 64-bit words.
struct Sum192 {
  std::uint64_t low = 0, middle = 0, high = 0;

  void add(WideProduct p) {
    low += p.low;
    const std::uint64_t carry = low < p.low ? 1 : 0;
    const std::uint64_t middle_before = middle;
    middle += p.high + carry;
    // p.high + carry cannot wrap: p.high is at most 2^64 - 2.
    high += middle < middle_before ? 1 : 0;
  }
  void add(const Sum192& x) {
    low += x.low;
    const std::uint64_t carry = low < x.low ? 1 : 0;
    const std::uint64_t middle_before = middle;
    middle += x.middle;
    std::uint64_t wrapped = middle < middle_before ? 1 : 0;
    middle += carry;
    wrapped += middle < carry ? 1 : 0;
    high += x.high + wrapped;
  }
  void double_it() {
    high = high << 1 | middle >> 63;
    middle = middle << 1 | low >> 63;
    low <<= 1;
  }
};

// The square of x's first `used` words into `square`, column by column:
// each column's products below the diagonal once, doubled, and its square
// on the diagonal, in registers (a column's sum stays below used 2^128);
// returns the words used.
std::size_t square_of(const Words& x, std::size_t used, const Words& square) {
  Sum192 carry;  // the columns so far, less the words already written
  for (std::size_t c = 0; c + 1 < 2 * used; ++c) {
    Sum192 column;
    const std::size_t first = c < used ? 0 : c - (used - 1);
    for (std::size_t i = first; i < c - i; ++i) column.add(wide_product(x.get(i), x.get(c - i)));
    column.double_it();
    if (c % 2 == 0) column.add(wide_product(x.get(c / 2), x.get(c / 2)));
    carry.add(column);
    square.put(c, carry.low);
    carry = {carry.middle, carry.high, 0};
  }
  square.put(2 * used - 1, carry.low);
  return square.get(2 * used - 1) != 0 ? 2 * used : 2 * used - 1;
}

// 5^n into the low words of `w` (little-endian 32-bit words), with `spare`
// as room for the squares; returns the 32-bit words used. Square and
// multiply, from n's top bit down: the multiplications by 5 are linear in
// the length, and the squares together take about a third of the products
// of the repeated multiplication by 5^27 they replace.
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
