// The item text of 128-bit reals: the documented values, the layout forms and
// the real item in a list-write line.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cstring>
#include <span>
#include <string>

#include "oracle.h"
#include "ripassatore/layout.h"
#include "ripassatore/real128.h"
#include "ripassatore/shortest.h"
#include "support/line_out.h"

namespace {

using real128::Binary128;

struct TextCase {
  const char* why;
  Binary128 value;
  const char* text;
};

// Checks each expected text twice: real128_text must produce it, and the oracle must accept it as
// written. The oracle gets c.text and not the produced text, so a mistyped expectation is reported
// by itself.
void expect_texts(std::span<const TextCase> cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(real128_text(c.value.hi, c.value.lo), c.text);
    EXPECT_EQ(oracle::check_text128(c.value.hi, c.value.lo, c.text), "");
  }
}

// Values are given as bits, so this test needs no binary128 type in the compiler. The smallest
// normal has exponent field 1; the subnormals below it have the same spacing, so its lower gap is
// a full unit. The smallest subnormal, about 6.475 x 10^-4966, is read back from numbers between
// half and one and a half times itself, so the one digit 6 is enough.
TEST(Real128Text, DocumentedValues) {
  const TextCase cases[] = {
      {"zero", {0, 0}, "0."},
      {"negative zero", {0x8000000000000000ull, 0}, "-0."},
      {"largest finite",
       {0x7FFEFFFFFFFFFFFFull, ~0ull},
       "1.189731495357231765085759326628007E+4932"},
      {"smallest normal: lower gap not halved",
       {0x0001000000000000ull, 0},
       "3.3621031431120935062626778173217526E-4932"},
      {"plus infinity", {0x7FFF000000000000ull, 0}, "+Inf"},
      {"minus infinity", {0xFFFF000000000000ull, 0}, "-Inf"},
      {"quiet NaN", {0x7FFF800000000000ull, 0}, "NaN"},
      {"signalling NaN, low bit only", {0x7FFF000000000000ull, 1}, "NaN"},
      {"negative NaN has no sign", {0xFFFF800000000000ull, 0}, "NaN"},
      {"demo value 1: pi from a decimal constant",
       {0x4000921FB54442D1ull, 0x8469898CC51701B1ull},
       "3.1415926535897932384626433832795"},
      {"demo value 2: pi correctly rounded, nearest of 027..029",
       {0x4000921FB54442D1ull, 0x8469898CC51701B8ull},
       "3.1415926535897932384626433832795028"},
      {"demo value 3: e, nearest of 622..625",
       {0x40005BF0A8B14576ull, 0x95355FB8AC404E7Aull},
       "2.7182818284590452353602874713526623"},
      {"smallest subnormal", {0, 1}, "6.E-4966"},
  };
  expect_texts(cases);
}

// The compiler's own binary128 type, to make the test values by arithmetic:
// long double where it is binary128 (64-bit ARM), __float128 on x86. 32-bit
// ARM has neither.
#if LDBL_MANT_DIG == 113
using Quad = long double;
#elif defined(__SIZEOF_FLOAT128__)
using Quad = __float128;
#endif

#if LDBL_MANT_DIG == 113 || defined(__SIZEOF_FLOAT128__)
// Copies the bytes, since reading a Quad through an integer pointer would break the aliasing
// rules. The words are swapped on return because Binary128 takes the high one first.
Binary128 bits_of(Quad x) {
  std::array<std::uint64_t, 2> words;  // little-endian: low word first
  std::memcpy(words.data(), &x, sizeof x);
  return {words[1], words[0]};
}

// Widening is exact, so x must itself be exact as a double: 2.5 and 1048576 are, 0.1 is not.
Quad q(double x) { return static_cast<Quad>(x); }

TEST(Real128Text, DocumentedValuesMadeByArithmetic) {
  // Of type Quad so that 1 / ten is divided in 128 bits; q(0.1) would carry the rounding error of
  // the double.
  const Quad ten = 10;
  // 10^30 needs 70 significant bits (those of 5^30), too many for a double's 53 but within the 113
  // here, hence the product. Squaring e25 below gives 10^50, which needs 117 bits and so is
  // rounded, once.
  const Quad e30 = q(1e15) * q(1e15);  // exact
  const Quad e25 = q(1e12) * q(1e13);  // exact
  const TextCase cases[] = {
      {"one", bits_of(1), "1."},
      {"integer with zeros before the point", bits_of(100), "100."},
      {"two digits", bits_of(q(2.5)), "2.5"},
      {"negative", bits_of(q(-2.5)), "-2.5"},
      {"negative below one", bits_of(q(-0.125)), "-0.125"},
      {"one tenth", bits_of(1 / ten), "0.1"},
      {"one third, 34 digits", bits_of(q(1) / 3), "0.3333333333333333333333333333333333"},
      {"two thirds, 34 digits", bits_of(q(2) / 3), "0.6666666666666666666666666666666666"},
      {"n = 6, the end of the fixed-point range", bits_of(1234567), "1234567."},
      {"eight digits in fixed point", bits_of(q(9999997.5)), "9999997.5"},
      {"n = 7, the first exponent form", bits_of(10000000), "1.E+7"},
      {"exponent form with digits", bits_of(q(10000000.5)), "1.00000005E+7"},
      {"n = -6, the low end of fixed point", bits_of(5 / (q(1e6))), "0.000005"},
      {"two digits at n = -6", bits_of(12 / q(1e7)), "0.0000012"},
      {"n = -7, exponent form", bits_of(12 / q(1e8)), "1.2E-7"},
      {"power of two below the fixed range", bits_of(1 / q(1048576)), "9.5367431640625E-7"},
      {"nearest to 10^-30: the interval reaches the power", bits_of(1 / e30), "1.E-30"},
      {"nearest to 10^50: the interval reaches the power", bits_of(e25 * e25), "1.E+50"},
  };
  expect_texts(cases);
}
#else
// Same test name as in the other branch, so that the test shows as skipped instead of
// disappearing.
TEST(Real128Text, DocumentedValuesMadeByArithmetic) {
  GTEST_SKIP() << "this compiler has no binary128 type (32-bit ARM) to make the values by "
                  "arithmetic; the same code is checked by them on the 64-bit builds";
}
#endif

// Calls shortest directly, before any layout: the digits have no point and n is the decimal
// exponent of the first one, so "1189..." with 4932 stands for 1.189... x 10^4932.
TEST(Real128Text, WorkedExamplesDigitsAndExponent) {
  struct DigitCase {
    Binary128 value;
    const char* digits;
    std::int32_t n;
  };
  const DigitCase cases[] = {
      {{0x4000921FB54442D1ull, 0x8469898CC51701B1ull}, "31415926535897932384626433832795", 0},
      {{0x4000921FB54442D1ull, 0x8469898CC51701B8ull}, "31415926535897932384626433832795028", 0},
      {{0x40005BF0A8B14576ull, 0x95355FB8AC404E7Aull}, "27182818284590452353602874713526623", 0},
      {{0x7FFEFFFFFFFFFFFFull, ~0ull}, "1189731495357231765085759326628007", 4932},
  };
  for (const DigitCase& c : cases) {
    const real128::Decimal d = real128::shortest(real128::kBinary128, {c.value.hi, c.value.lo});
    EXPECT_EQ(d.digits, c.digits);
    EXPECT_EQ(d.exponent, c.n);
  }
}

// Feeds layout digits and an exponent with no binary value behind them. The value is d.ddd x 10^n:
// "12" with n = -6 gets -n - 1 = 5 zeros after the point, "1" with n = 2 gets two zeros before it.
// At n = 7 the exponent form starts even when, as with "12345678", the digits reach the units
// place.
TEST(Real128Layout, EveryForm) {
  struct LayoutCase {
    const char* why;
    bool negative;
    const char* digits;
    std::int32_t n;
    const char* text;
  };
  const LayoutCase cases[] = {
      {"n = -6: zeros after the point", false, "12", -6, "0.0000012"},
      {"n = -1: no zeros after the point", false, "5", -1, "0.5"},
      {"point inside the digits", false, "125", 0, "1.25"},
      {"n + 1 = k: point after the last digit", false, "1234567", 6, "1234567."},
      {"zeros up to the units place", false, "1", 2, "100."},
      {"n = 6 with one digit", false, "1", 6, "1000000."},
      {"exponent form, one digit", false, "1", 7, "1.E+7"},
      {"exponent form, digits", false, "12345678", 7, "1.2345678E+7"},
      {"negative exponent", false, "12", -7, "1.2E-7"},
      {"four-digit exponent", false, "6", -4966, "6.E-4966"},
      {"sign before exponent form", true, "25", 10, "-2.5E+10"},
      {"sign before fixed point", true, "125", -1, "-0.125"},
      {"zero", false, "0", 0, "0."},
      {"negative zero", true, "0", 0, "-0."},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.why);
    std::string out = "x";  // layout appends
    real128::layout(out, c.negative, real128::Decimal{c.digits, c.n});
    EXPECT_EQ(out, std::string("x") + c.text);
  }
}

TEST(Real128Text, RealItemInAListWriteLine) {
  // The real item gets the separator after the text item; its text comes
  // from the callback.
  const support::RealItem pi{0x4000921FB54442D1ull, 0x8469898CC51701B8ull, &append_real128_text};
  // Sign bit, exponent field 0x4000 for 2^1 and fraction 0.25: -(1.25 x 2).
  const support::RealItem minus{0xC000400000000000ull, 0, &append_real128_text};  // -2.5
  const std::array<support::Item, 3> items{support::to_item("preciso calcolato = "),
                                           support::to_item(pi), support::to_item(minus)};
  std::string line;
  support::compose_list_line(line, items);
  // One blank opens the line. The two before 3.14 are the text item's own trailing blank and the
  // separator; -2.5 has only the separator in front.
  EXPECT_EQ(line, " preciso calcolato =  3.1415926535897932384626433832795028 -2.5\r\n");
}

}  // namespace
