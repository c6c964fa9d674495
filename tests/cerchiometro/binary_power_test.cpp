// The pieces of the binary-digit kernel: P_0 in binary, read back into
// five-digit elements by plain long division, and the AVX-512 conversion of
// binary digits into elements against that long division.
#include "cerchiometro/kernels/binary_power.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/table.h"
#include "cerchiometro/kernels/to_elements.h"
#include "test_seed.h"

namespace {

using decimale::kernels::kNarrowestDigitBits;
using decimale::kernels::kWidestDigitBits;
using Digits = std::vector<std::uint64_t>;

// The number in `digits` (`bits` bits each, the most significant first) as
// s base-100000 elements modulo 100000^s, one long division by 100000 an
// element, the least significant first.
std::vector<std::int32_t> elements_by_long_division(Digits digits, int bits, std::size_t s) {
  std::vector<std::int32_t> elements(s);
  for (std::size_t e = s; e-- > 0;) {
    std::uint64_t remainder = 0;
    for (std::uint64_t& digit : digits) {
      const std::uint64_t num = (remainder << bits) | digit;
      digit = num / decimale::base;
      remainder = num % decimale::base;
    }
    elements[e] = static_cast<std::int32_t>(remainder);
  }
  return elements;
}

// P_0's binary digits, the most significant first, as the kernel reads them.
Digits digits_of(const decimale::kernels::BinaryPower& p) {
  Digits digits;
  for (std::int64_t k = 0; k < p.digits; ++k) digits.push_back(decimale::kernels::digit_of(p, k));
  return digits;
}

TEST(BinaryPower, IsFourInElementOneAndItsBitCountIsExact) {
  const std::size_t sizes[] = {16, 17, 75, 333, 2075};
  for (const int bits : {kWidestDigitBits, kWidestDigitBits - 1, 23, kNarrowestDigitBits})
    for (const std::size_t s : sizes) {
      std::vector<std::int32_t> scratch(s, 7), bytes(s, -1);
      const auto p = decimale::kernels::binary_power(s, scratch, bytes, bits);
      const std::string where = "s = " + std::to_string(s) + ", " + std::to_string(bits) + " bits";
      std::vector<std::int32_t> expected(s, 0);
      expected[0] = 40000;
      EXPECT_EQ(elements_by_long_division(digits_of(p), bits, s), expected) << where;
      EXPECT_LE(p.digits, static_cast<std::int64_t>(s)) << where << ": the sums fit in a vector";
      // The top bit is set, and nothing lies above it within the margin.
      EXPECT_EQ(decimale::kernels::bits_from(p, p.bits - 1) & 1, 1u) << where;
      EXPECT_EQ(decimale::kernels::bits_from(p, p.bits), 0u) << where;
      for (std::size_t i = static_cast<std::size_t>((p.bits + 7) / 8); i < p.bytes.size(); ++i)
        ASSERT_EQ(p.bytes[i], 0) << where << ", byte " << i;
    }
}

TEST(BinaryPower, CoversTheProgramsCountsUpToThirtyThousand) {
  const auto covers = decimale::kernels::kernel_named("avx512-binary")->covers;
  EXPECT_FALSE(covers(15)) << "too few bytes for P_0 and its margin";
  EXPECT_TRUE(covers(16));
  EXPECT_TRUE(covers(static_cast<std::size_t>(decimale::elementi_per(30000))));
  EXPECT_FALSE(covers(static_cast<std::size_t>(decimale::elementi_per(40000))))
      << "divisors past 2^22 would lose the reciprocals' exactness";
}

// Each width of digits serves up to the size where the largest divisor
// times 2^bits reaches 2^50; one element more takes a bit less.
TEST(BinaryPower, DigitsNarrowOneBitAtEachEdge) {
  using decimale::kernels::binary_digit_bits;
  struct Case {
    const char* why;
    std::size_t elements;
    int bits;
  };
  const Case cases[] = {
      {"the smallest size", 16, 28},
      {"the 28-bit digits' last size", 31507, 28},
      {"one past: divisors reach 2^22", 31508, 27},
      {"count 32000", 32070, 27},
      {"the 27-bit digits' last size", 63014, 27},
      {"one past", 63015, 26},
      {"count 100000", 100070, 26},
      {"the 26-bit digits' last size", 126030, 26},
      {"one past", 126031, 25},
      {"the 17-bit digits' last size", 64527753, 17},
      {"past every width: the narrowest", 64527754, 17},
  };
  for (const Case& c : cases)
    EXPECT_EQ(binary_digit_bits(c.elements, kWidestDigitBits), c.bits) << c.why;
  EXPECT_EQ(binary_digit_bits(16, kWidestDigitBits - 1), 27) << "a narrower widest width";
  EXPECT_TRUE(decimale::kernels::reciprocals_exact(64527753, std::uint64_t{1} << 17, 52));
  EXPECT_FALSE(decimale::kernels::reciprocals_exact(64527754, std::uint64_t{1} << 17, 52));
}

// The conversion is built for x86-64 only, beside the kernel that uses it.
#if defined(__x86_64__) || defined(_M_X64)
class ToElements : public testing::Test {
 protected:
  void SetUp() override {
    if (!decimale::kernels::kernel_named("avx512-binary")
             ->runs_on(decimale::kernels::cpu_features()))
      GTEST_SKIP() << "this CPU lacks the binary AVX-512 kernel";
  }

  static void expect_as_long_division(const Digits& digits, int bits, std::size_t s,
                                      const std::string& why) {
    std::vector<std::int32_t> binary(digits.begin(), digits.end());
    std::vector<std::int32_t> elements(s, 12345);
    decimale::kernels::to_elements_avx512(binary, bits, elements);
    EXPECT_EQ(elements, elements_by_long_division(digits, bits, s))
        << why << ", " << bits << " bits";
  }
};

// The digit widths the kernels use: the widest, the next, and the narrowest.
constexpr int kWidths[] = {kWidestDigitBits, kWidestDigitBits - 1, kNarrowestDigitBits};

TEST_F(ToElements, MatchesLongDivisionOnNamedNumbers) {
  for (const int bits : kWidths) {
    const std::uint64_t kTop = (std::uint64_t{1} << bits) - 1;
    struct Case {
      const char* why;
      Digits digits;
      std::size_t s;
    };
    const Case cases[] = {
        {"zero", {0, 0, 0}, 3},
        {"one", {0, 0, 1}, 3},
        {"the largest element", {99999}, 2},
        {"one past it: a carry into the element before", {100000}, 2},
        {"a whole binary digit", {kTop}, 2},
        {"one past it: a second binary digit", {1, 0}, 3},
        {"every bit set", Digits(40, kTop), 70},
        {"more elements than one block of 64 divisions", Digits(100, kTop), 200},
        {"leading zero digits", {0, 0, 0, 0, 5, kTop, 0, 3}, 12},
        {"too large for s elements: the lowest ones stay", Digits(10, kTop), 5},
    };
    for (const Case& c : cases) expect_as_long_division(c.digits, bits, c.s, c.why);
  }
}

TEST_F(ToElements, MatchesLongDivisionOnRandomNumbers) {
  const test_seed::Seed seed;
  std::mt19937_64 random(seed.value());
  for (const int bits : kWidths)
    for (int round = 0; round < 5; ++round) {
      const std::size_t n = 1 + random() % 400;
      Digits digits(n);
      for (std::uint64_t& digit : digits) digit = random() >> (64 - bits);
      // Enough elements for the whole number (28 bits are under 1.7 elements).
      const std::size_t s = (n * 17 + 9) / 10 + random() % 70;
      expect_as_long_division(digits, bits, s,
                              "width " + std::to_string(bits) + ", round " + std::to_string(round));
    }
}
#endif

}  // namespace
