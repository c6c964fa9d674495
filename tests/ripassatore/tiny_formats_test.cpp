// The generic shortest digits in tiny formats (binary16 and smaller), where
// every value can be judged by the exact oracle and exact ties between two
// nearest candidates are common.
#include <gtest/gtest.h>

#include <cstdint>

#include "oracle.h"
#include "ripassatore/shortest.h"

namespace {

oracle::BinaryValue decode(real128::FloatFormat format, std::uint32_t bits) {
  const int fb = format.fraction_bits;
  const auto field = static_cast<std::int32_t>(bits >> fb);
  const std::uint32_t fraction = bits & ((1u << fb) - 1);
  const std::int32_t bias = (1 << (format.exponent_bits - 1)) - 1;
  oracle::BinaryValue v;
  const std::uint32_t m = field == 0 ? fraction : fraction | (1u << fb);
  v.m = oracle::from_int(m);
  v.e = (field == 0 ? 1 : field) - bias - fb;
  v.m_even = m % 2 == 0;
  v.halved_lower_gap = field > 1 && fraction == 0;
  return v;
}

TEST(ShortestTinyFormats, EveryValueJudgedByTheOracle) {
  const real128::FloatFormat formats[] = {{1, 3}, {2, 4}, {3, 5}, {4, 6}, {7, 6}, {10, 5}};
  for (const real128::FloatFormat format : formats) {
    SCOPED_TRACE("fraction bits " + std::to_string(format.fraction_bits) + ", exponent bits " +
                 std::to_string(format.exponent_bits));
    const std::uint32_t infinity = ((1u << format.exponent_bits) - 1) << format.fraction_bits;
    std::size_t failures = 0;
    for (std::uint32_t bits = 1; bits < infinity; ++bits) {
      const real128::Decimal d = real128::shortest(format, {0, bits});
      const std::int32_t q = d.exponent - static_cast<std::int32_t>(d.digits.size()) + 1;
      const std::string problem = oracle::check_digits(decode(format, bits), d.digits, q);
      if (!problem.empty() && ++failures <= 5)
        ADD_FAILURE() << "pattern " << bits << ": " << problem;
    }
    EXPECT_EQ(failures, 0u);
  }
}

TEST(ShortestTinyFormats, TieGoesToTheLarger) {
  // 0.75 = 3 x 2^-2 with one fraction bit: the interval (0.625, 0.875) holds
  // 0.7 and 0.8, equally near; the larger is taken.
  const real128::FloatFormat format{1, 3};
  const std::uint32_t bits = (2u << 1) | 1;
  const real128::Decimal d = real128::shortest(format, {0, bits});
  EXPECT_EQ(d.digits, "8");
  EXPECT_EQ(d.exponent, -1);
  // The oracle holds the same rule: the smaller of the tie is refused.
  EXPECT_EQ(oracle::check_digits(decode(format, bits), "8", -1), "");
  EXPECT_NE(oracle::check_digits(decode(format, bits), "7", -1), "");
}

}  // namespace
