// Binary128 texts judged by the independent exact oracle over patterns of
// every kind. The separate program real128_oracle_sweep runs the same check
// over a million or more patterns.
#include <gtest/gtest.h>

#include "oracle.h"
#include "patterns128.h"
#include "ripassatore/real128.h"

namespace {

TEST(Real128Oracle, SampleOfEveryKind) {
  std::size_t failures = 0;
  for (const patterns128::Case& c : patterns128::draw(7, 6000)) {
    const std::string text = real128_text(c.hi, c.lo);
    const std::string problem = oracle::check_text128(c.hi, c.lo, text);
    if (!problem.empty() && ++failures <= 10) ADD_FAILURE() << c.kind << ": " << problem;
  }
  EXPECT_EQ(failures, 0u);
}

// The oracle must reject wrong texts, or its silence means nothing.
TEST(Real128Oracle, RejectsWrongTexts) {
  const std::uint64_t hi = 0x4000921FB54442D1ull, lo = 0x8469898CC51701B8ull;  // pi
  EXPECT_EQ(oracle::check_text128(hi, lo, "3.1415926535897932384626433832795028"), "");
  const char* wrong[] = {
      "3.1415926535897932384626433832795027",   // inside, not nearest
      "3.1415926535897932384626433832795029",   // inside, not nearest
      "3.14159265358979323846264338327950288",  // longer than needed
      "3.141592653589793238462643383279503",    // too short: another value
      "3.1415926535897932384626433832795028E+0", "03.1415926535897932384626433832795028",
      "31.415926535897932384626433832795028",    "-3.1415926535897932384626433832795028",
  };
  for (const char* text : wrong) EXPECT_NE(oracle::check_text128(hi, lo, text), "") << text;
  EXPECT_NE(oracle::check_text128(0x3FFF000000000000ull, 0, "1.0"), "");
  EXPECT_NE(oracle::check_text128(0x3FFF000000000000ull, 0, "1"), "");
  EXPECT_EQ(oracle::check_text128(0x4015000000000000ull, 0, "4194304."), "");   // 2^22: n = 6
  EXPECT_NE(oracle::check_text128(0x4017000000000000ull, 0, "16777216."), "");  // 2^24: n = 7
  EXPECT_EQ(oracle::check_text128(0x4017000000000000ull, 0, "1.6777216E+7"), "");
}

}  // namespace
