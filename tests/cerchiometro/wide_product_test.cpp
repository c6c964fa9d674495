// The portable 128-bit arithmetic of the 32-bit targets against the
// compiler's 128-bit integers (where a 64-bit target has them), on edge and
// random values, and against properties that need no 128-bit type at all.
#include "cerchiometro/kernels/wide_product.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using decimale::kernels::WideProduct;
namespace portable = decimale::kernels::portable;

// Checks multiplication into two 64-bit words first on hand-worked products, then uses it to prove
// the rounded-up quotients of powers of two, so a broken product would also show up as failures in
// the quotient test. The bit counting and the decrement get literal cases at the word boundary.
// Where the compiler defines __SIZEOF_INT128__, a second group runs the portable and native
// functions side by side on one shared operand list. The generators have fixed seeds, so a failure
// repeats on the next run.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Known products, each named for the carry it exercises.
TEST(WideProduct, KnownProducts) {
  struct Case {
    const char* why;
    std::uint64_t a, b;
    WideProduct expected;
  };
  // Expected values give the high word first. The largest square is 2^128 - 2^65 + 1, which splits
  // into a high word of 2^64 - 2 and a low word of 1.
  const Case cases[] = {
      {"zero", 0, kMax, {0, 0}},
      {"one", 1, kMax, {0, kMax}},
      {"largest squared: every column carries", kMax, kMax, {kMax - 1, 1}},
      {"2^32 squared: a pure high word", std::uint64_t{1} << 32, std::uint64_t{1} << 32, {1, 0}},
      {"low halves' carry reaches the high word",
       0xFFFFFFFF,
       0xFFFFFFFF00000001,
       {0xFFFFFFFE, 0x1FFFFFFFF}},
      {"the middle column carries twice",
       0xFFFFFFFFFFFFFFFF,
       0x100000001,
       {0x100000000, 0xFFFFFFFEFFFFFFFF}},
      {"a numerator below 7 limbs times a 64-bit multiplier",
       10000000000ull * 7 - 1,
       0xDB6DB6DB6DB6DB6Eull,
       {0xDF84757FF, 0x249249293A60EC92}},
  };
  for (const Case& c : cases) EXPECT_EQ(portable::wide_product(c.a, c.b), c.expected) << c.why;
}

// ceil(2^k / d) checked by its definition: q * d >= 2^k > (q - 1) * d, with
// the products in two words.
TEST(CeilPowerOver, IsTheSmallestMultipleNotBelowThePower) {
  // The list mixes powers of two, where the division can be exact (2^10 / 16 = 64), with divisors
  // that force rounding up (2^4 / 3 gives 6).
  std::mt19937_64 random(3);
  std::vector<std::uint64_t> divisors = {1,
                                         2,
                                         3,
                                         5,
                                         7,
                                         10,
                                         16,
                                         99999,
                                         100000,
                                         10000000000,
                                         (std::uint64_t{1} << 40) - 1,
                                         std::uint64_t{1} << 40};
  // The shift varies the bit length of the divisors, and setting the lowest bit keeps them from
  // being zero.
  for (int i = 0; i < 500; ++i) divisors.push_back((random() >> (random() % 63)) | 1);
  for (const std::uint64_t d : divisors) {
    // Every k for which the quotient fits in 64 bits.
    const int k_max = 62 + static_cast<int>(std::bit_width(d));
    // A divisor of b bits is at least 2^(b - 1), so with k up to 62 + b the quotient stays at or
    // below 2^63. For d = 3, k runs to 64.
    for (int k = 0; k <= k_max && k < 128; ++k) {
      const std::uint64_t q = portable::ceil_power_over(k, d);
      // Shifting a 64-bit value by 64 or more is undefined, so the bit is placed in one word or
      // the other: k = 70 gives a high word of 64 and a low word of 0.
      const WideProduct power = k >= 64 ? WideProduct{std::uint64_t{1} << (k - 64), 0}
                                        : WideProduct{0, std::uint64_t{1} << k};
      const WideProduct above = portable::wide_product(q, d);
      // q is at least 1 because the power is positive, so q - 1 cannot wrap; at k = 0 it is 0 and
      // the product is 0, below 1.
      const WideProduct below = portable::wide_product(q - 1, d);
      // The low words decide only when the high words are equal.
      const auto less_than = [](WideProduct x, WideProduct y) {
        return x.high != y.high ? x.high < y.high : x.low < y.low;
      };
      ASSERT_FALSE(less_than(above, power)) << "ceil(2^" << k << " / " << d << ") = " << q;
      ASSERT_TRUE(less_than(below, power)) << "ceil(2^" << k << " / " << d << ") = " << q;
    }
  }
}

TEST(BitCount, CountsTheSignificantBitsOfBothWords) {
  using decimale::kernels::bit_count;
  using decimale::kernels::minus_one;
  EXPECT_EQ(bit_count({0, 0}), 0);
  EXPECT_EQ(bit_count({0, 1}), 1);
  EXPECT_EQ(bit_count({0, kMax}), 64);
  EXPECT_EQ(bit_count({1, 0}), 65);
  EXPECT_EQ(bit_count({kMax, kMax}), 128);
  EXPECT_EQ(minus_one({1, 0}), (WideProduct{0, kMax})) << "the borrow crosses the words";
  EXPECT_EQ(minus_one({5, 9}), (WideProduct{5, 8}));
  // 2^40 * 2^24 is 2^64, which needs 65 bits; one less fills the low word alone and needs 64.
  EXPECT_EQ(bit_count(minus_one(portable::wide_product(std::uint64_t{1} << 40, 1u << 24))), 64);
}

#if defined(__SIZEOF_INT128__)

namespace native = decimale::kernels::native;

// Operands near the edges of the words and halves, then random ones of every
// size.
std::vector<std::uint64_t> operandi() {
  std::vector<std::uint64_t> v = {0,
                                  1,
                                  2,
                                  0xFFFFFFFF,
                                  0x100000000,
                                  0x100000001,
                                  0x7FFFFFFFFFFFFFFF,
                                  0x8000000000000000,
                                  kMax - 1,
                                  kMax,
                                  10000000000,
                                  99999};
  std::mt19937_64 random(19);
  // Shifts of 0 to 63 spread the values over all bit lengths; zeros and duplicates may occur.
  for (int i = 0; i < 400; ++i) v.push_back(random() >> (random() % 64));
  return v;
}

TEST(WideProduct, PortableMatchesTheNativeProduct) {
  const std::vector<std::uint64_t> v = operandi();
  // Pairs are taken in both orders, so an error in just one of the two cross products would show
  // as well.
  for (const std::uint64_t a : v)
    for (const std::uint64_t b : v)
      ASSERT_EQ(portable::wide_product(a, b), native::wide_product(a, b)) << a << " * " << b;
}

TEST(CeilPowerOver, PortableMatchesTheNativeDivision) {
  for (const std::uint64_t d : operandi()) {
    // The operand list contains zero, which has no quotient.
    if (d == 0) continue;
    // Every k for which the quotient fits in 64 bits.
    const int k_max = 62 + static_cast<int>(std::bit_width(d));
    for (int k = 0; k <= k_max && k < 128; ++k) {
      ASSERT_EQ(portable::ceil_power_over(k, d), native::ceil_power_over(k, d))
          << "ceil(2^" << k << " / " << d << ")";
    }
  }
}

#endif

}  // namespace
