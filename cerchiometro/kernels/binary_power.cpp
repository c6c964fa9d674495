// P_0 = 4 * 10^(5s-1) = 5^(5s-1) * 2^(5s+1) in binary: the power of five by
// repeated multiplication, the power of two as a shift into place.
#include "cerchiometro/kernels/binary_power.h"

#include <algorithm>
#include <bit>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/wide_product.h"

namespace decimale::kernels {
namespace {

// 5^27, the largest power of five below 2^63.
constexpr std::uint64_t kFiveToThe27 = 7450580596923828125u;

// 5^n into the low words of `w` (little-endian 32-bit words, taken two at a
// time as one 64-bit word); returns the 32-bit words used.
std::size_t power_of_five(std::int64_t n, std::span<std::uint32_t> w) {
  const auto get = [&w](std::size_t i) { return w[2 * i] | std::uint64_t{w[2 * i + 1]} << 32; };
  const auto put = [&w](std::size_t i, std::uint64_t x) {
    w[2 * i] = static_cast<std::uint32_t>(x);
    w[2 * i + 1] = static_cast<std::uint32_t>(x >> 32);
  };
  put(0, 1);
  std::size_t used = 1;  // 64-bit words
  for (; n > 0; n -= 27) {
    std::uint64_t factor = kFiveToThe27;
    if (n < 27) {
      factor = 1;
      for (std::int64_t i = 0; i < n; ++i) factor *= 5;
    }
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used; ++i) {
      const WideProduct t = wide_product(get(i), factor);
      const std::uint64_t low = t.low + carry;
      carry = t.high + (low < carry ? 1 : 0);
      put(i, low);
    }
    if (carry != 0) put(used++, carry);
  }
  return w[2 * used - 1] != 0 ? 2 * used : 2 * used - 1;
}

}  // namespace

BinaryPower binary_power(std::size_t s, std::span<std::int32_t> scratch,
                         std::span<std::int32_t> bytes, int digit_bits) {
  const auto n = static_cast<std::int64_t>(5 * s - 1);
  // The vectors hold signed words; their bytes are the storage here.
  const std::span<std::uint32_t> fives(reinterpret_cast<std::uint32_t*>(scratch.data()),
                                       scratch.size());
  const std::size_t used = power_of_five(n, fives);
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
