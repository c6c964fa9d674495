// The digit-vector operations: the documented cases, then each operation
// against 64-bit integer arithmetic on random three-element vectors (15
// digits, modulo 10^15).
#include "cerchiometro/decimale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

using Vec = std::vector<std::int32_t>;

struct SizeCase {
  const char* why;
  std::int32_t count;
  // Sixty-four bits wide because the two extreme counts give 2147483675, which is 28 above the
  // largest 32-bit integer.
  std::int64_t elements;
};

// The expected size is the magnitude cut down to a multiple of 50, plus 75: 49 gives 0 + 75, 50
// gives 50 + 75 and 2001 gives 2000 + 75. The magnitude of the most negative count, 2147483648,
// has no 32-bit signed form, so it must be taken in a wider type.
TEST(ElementiPer, FollowsTheMagnitudesWholeFifties) {
  const SizeCase cases[] = {
      {"zero", 0, 75},
      {"largest count of the first fifty", 49, 75},
      {"negative counts use the magnitude", -49, 75},
      {"one whole fifty", 50, 125},
      {"hundred", 100, 175},
      {"negative hundred", -100, 175},
      {"console limit", 2000, 2075},
      {"page begins, same size", 2001, 2075},
      {"largest count, beyond 32 bits of int", std::numeric_limits<std::int32_t>::max(),
       2147483675},
      {"most negative count keeps its true magnitude", std::numeric_limits<std::int32_t>::min(),
       2147483675},
  };
  for (const auto& c : cases) EXPECT_EQ(decimale::elementi_per(c.count), c.elements) << c.why;
}

TEST(Sommo, DropsTheCarryOutOfElementOne) {
  // Filled with sevens so that an element the sum failed to write would show.
  Vec d(3, 7);
  decimale::sommo(d, Vec{99999, 99999, 99999}, Vec{0, 0, 1});
  EXPECT_EQ(d, (Vec{0, 0, 0}));
}

// The carry starts at the last element and runs towards the first: each 99999 + 1 leaves 0 and
// passes 1 on, until the leading 1 becomes 2.
TEST(Sommo, CarriesThroughEveryElement) {
  Vec d(4);
  decimale::sommo(d, Vec{1, 99999, 99999, 99999}, Vec{0, 0, 0, 1});
  EXPECT_EQ(d, (Vec{2, 0, 0, 0}));
}

TEST(Sommo, WorksOnTheCommonLength) {
  Vec d(5, -1);
  decimale::sommo(d, Vec{1, 2, 3}, Vec{10, 20, 30, 40});
  EXPECT_EQ(d, (Vec{11, 22, 33, -1, -1})) << "elements past the shortest vector are untouched";
}

TEST(Sommo, DestinationMayBeAnAddend) {
  Vec x{50000, 60000};
  // The last elements make 100000, so 0 stays and 1 is carried; the first make 50000 + 50000 + 1 =
  // 100001, which leaves 1 and drops the carry. Each element must be read before it is
  // overwritten.
  decimale::sommo(x, x, Vec{50000, 40000});
  EXPECT_EQ(x, (Vec{1, 0}));
}

struct NegateCase {
  const char* why;
  Vec source;
  Vec expected;
};

// The result is what must be added to the source to reach the modulus. In the 3.14 case the
// trailing zeros stay zero, the last non-zero element gives 100000 - 92653 = 7347, and the one
// before it gives 99999 - 31415 = 68584.
TEST(Cambiosegno, GivesTheRadixComplement) {
  const NegateCase cases[] = {
      {"4 becomes 6", {40000, 0, 0}, {60000, 0, 0}},
      {"zero stays zero", {0, 0, 0}, {0, 0, 0}},
      {"3.141592653 becomes 6.858407347", {31415, 92653, 0, 0}, {68584, 7347, 0, 0}},
      {"lowest element only", {0, 0, 1}, {99999, 99999, 99999}},
      {"largest value", {99999, 99999, 99999}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    Vec d(c.source.size(), 12345);
    decimale::cambiosegno(d, c.source);
    EXPECT_EQ(d, c.expected) << c.why;
  }
}

struct DivideCase {
  const char* why;
  Vec source;
  std::int32_t divisor;
  Vec expected;
};

// Long division from the first element, each remainder carried down times 100000. In the first
// case 40000 / 7 is 5714 with remainder 2, then 200005 / 7 is 28572, and the last remainder is
// discarded. With the largest divisor a remainder times 100000 needs about 48 bits, so the
// intermediate value must be 64-bit.
TEST(Divido, TruncatesAtTheLastElement) {
  const DivideCase cases[] = {
      {"leading zeros stay, the rest is divided", {0, 0, 40000, 5}, 7, {0, 0, 5714, 28572}},
      {"4 / 3", {40000, 0, 0}, 3, {13333, 33333, 33333}},
      {"by one copies", {31415, 92653, 58979}, 1, {31415, 92653, 58979}},
      {"all zero source", {0, 0, 0}, 9, {0, 0, 0}},
      {"a large divisor", {99999, 99999, 99999}, 2147483647, {0, 4, 65661}},
      {"quotient below one ulp is zero", {0, 0, 6}, 7, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Vec d(c.source.size(), -3);  // leading zeros must be written, not left
    decimale::divido(d, c.source, c.divisor);
    EXPECT_EQ(d, c.expected) << c.why;
  }
}

TEST(Divido, DestinationMayBeTheSource) {
  Vec x{40000, 0, 0};
  decimale::divido(x, x, 16);
  EXPECT_EQ(x, (Vec{2500, 0, 0}));
}

TEST(Valezero, LooksAtEveryElement) {
  EXPECT_TRUE(decimale::valezero(Vec{0, 0, 0}));
  EXPECT_FALSE(decimale::valezero(Vec{0, 0, 1})) << "only the last element is non-zero";
  EXPECT_FALSE(decimale::valezero(Vec{1, 0, 0}));
  // An empty vector has no non-zero element, so it counts as zero.
  EXPECT_TRUE(decimale::valezero(Vec{}));
}

// Three elements read as one integer below 10^15.
std::uint64_t value_of(const Vec& v) {
  // Horner's scheme in radix 100000; v must have at least three elements.
  return (static_cast<std::uint64_t>(v[0]) * 100000 + static_cast<std::uint64_t>(v[1])) * 100000 +
         static_cast<std::uint64_t>(v[2]);
}

constexpr std::uint64_t kModulus = 1000000000000000;  // 10^15

TEST(Operations, AgreeWithIntegerArithmeticOnRandomVectors) {
  std::mt19937_64 random(20261216);
  std::uniform_int_distribution<std::int32_t> digit(0, 99999);
  std::uniform_int_distribution<std::int32_t> small(1, 1000);
  std::uniform_int_distribution<std::int32_t> large(1, std::numeric_limits<std::int32_t>::max());
  for (int round = 0; round < 20000; ++round) {
    Vec x{digit(random), digit(random), digit(random)};
    Vec y{digit(random), digit(random), digit(random)};
    // Some vectors with leading zero elements, as the series makes them.
    if (round % 3 == 0) x[0] = 0;
    if (round % 5 == 0) x[1] = 0;
    // Both values stay below 10^15, so a + b is below 2 * 10^15 and cannot overflow the 64-bit
    // check.
    const std::uint64_t a = value_of(x);
    const std::uint64_t b = value_of(y);
    Vec d(3);

    decimale::sommo(d, x, y);
    ASSERT_EQ(value_of(d), (a + b) % kModulus) << a << " + " << b;

    decimale::cambiosegno(d, x);
    // The outer remainder matters when a is 0, where the difference is the modulus itself and the
    // expected result is 0.
    ASSERT_EQ(value_of(d), (kModulus - a) % kModulus) << "-" << a;

    // Odd rounds divide by at most 1000, even ones by up to the 32-bit limit; neither range
    // includes zero.
    const std::int32_t divisor = round % 2 ? small(random) : large(random);
    decimale::divido(d, x, divisor);
    ASSERT_EQ(value_of(d), a / static_cast<std::uint64_t>(divisor)) << a << " / " << divisor;

    ASSERT_EQ(decimale::valezero(x), a == 0);
  }
}

}  // namespace
