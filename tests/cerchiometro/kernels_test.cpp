// The fast kernels against the reference series: the whole `pi` vector,
// element for element, the number of terms and every progress line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/division.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"
#include "serie_run.h"
#include "test_seed.h"

namespace {

using decimale::kernels::Kernel;
using serie_run::reference;
using serie_run::row;
using serie_run::run_kernel;
using serie_run::SeriesRun;
using serie_run::Vec;

// Sizes a kernel does not cover are never given to it (see choice_test.cpp).
void expect_same_as_reference(const Kernel& kernel, std::size_t s, const std::string& why) {
  if (!kernel.covers(s)) return;
  const SeriesRun& expected = reference(s);
  const SeriesRun got = run_kernel(kernel, s);
  EXPECT_EQ(got.terms, expected.terms) << why << ", s = " << s;
  EXPECT_EQ(got.lines, expected.lines) << why << ", s = " << s;
  ASSERT_EQ(got.pi.size(), expected.pi.size());
  for (std::size_t i = 0; i < s; ++i)
    ASSERT_EQ(got.pi[i], expected.pi[i]) << why << ", s = " << s << ", element " << i + 1;
  EXPECT_EQ(got.vp, expected.vp) << why << ", s = " << s << ": the power term ends as zero";
}

// Every row but the reference, by name.
std::vector<std::string> fast_kernel_names() {
  std::vector<std::string> names;
  for (const Kernel& kernel : decimale::kernels::kernels())
    if (kernel.name != "reference") names.emplace_back(kernel.name);
  return names;
}

class EveryKernel : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!kernel().runs_on(decimale::kernels::cpu_features()))
      GTEST_SKIP() << "this CPU or build lacks the kernel";
  }
  [[nodiscard]] const Kernel& kernel() const { return row(GetParam()); }
};

struct SizeCase {
  const char* why;
  std::size_t elements;
};

TEST_P(EveryKernel, MatchesTheReferenceForTheProgramsCounts) {
  const std::pair<const char*, std::int32_t> counts[] = {
      {"zero", 0},
      {"one", 1},
      {"last of the first fifty", 49},
      {"one fifty", 50},
      {"just past", 51},
      {"last before a hundred", 99},
      {"odd count", 777},
      {"console limit", 2000},
  };
  for (const auto& [why, count] : counts)
    expect_same_as_reference(kernel(), static_cast<std::size_t>(decimale::elementi_per(count)),
                             why);
}

TEST_P(EveryKernel, MatchesTheReferenceForOddAndEvenSizes) {
  const SizeCase cases[] = {
      {"one element: four terms", 1},
      {"one whole limb", 2},
      {"a limb and a half", 3},
      {"four elements", 4},
      {"ten elements", 10},
      {"below the binary kernel's sizes", 15},
      {"the binary kernel's first size", 16},
      {"the binary kernel's second size", 17},
      {"even, below the program's smallest", 74},
      {"even, one past 75", 76},
      {"even size in the s div 23 progress band", 1000},
      {"even, one past 2075", 2076},
  };
  for (const auto& c : cases) expect_same_as_reference(kernel(), c.elements, c.why);
}

TEST_P(EveryKernel, MatchesTheReferenceForRandomSizes) {
  const test_seed::Seed seed;
  std::mt19937_64 random(seed.value());
  std::uniform_int_distribution<std::size_t> size(1, 2500);
  for (int round = 0; round < 3; ++round)
    expect_same_as_reference(kernel(), size(random), "random size, round " + std::to_string(round));
}

// One of the driver's test settings, set for the life of one object.
template <class T>
class TestSetting {
 public:
  TestSetting(std::atomic<T>& setting, T value) : setting_(setting) { setting_.store(value); }
  ~TestSetting() { setting_.store(0); }
  TestSetting(const TestSetting&) = delete;
  TestSetting& operator=(const TestSetting&) = delete;

 private:
  std::atomic<T>& setting_;
};

TEST_P(EveryKernel, MatchesTheReferenceWhenItsSumsAreSettledOften) {
  // The AVX2 and AVX-512 element kernels settle their 32-bit sums every few
  // hundred passes, which small sizes never reach; forced intervals make the
  // settling run between passes of every size here. The other kernels need
  // no settling between passes.
  const std::int32_t intervals[] = {1, 2, 3, 7};
  const SizeCase sizes[] = {{"one element", 1},
                            {"a limb and a half", 3},
                            {"the smallest count's", 75},
                            {"odd size", 333},
                            {"count 2000's", 2075}};
  for (const std::int32_t every : intervals) {
    const TestSetting settling(decimale::kernels::settings_for_tests.settle_every, every);
    for (const auto& c : sizes)
      expect_same_as_reference(
          kernel(), c.elements,
          std::string(c.why) + ", settled every " + std::to_string(every) + " passes");
  }
}

TEST(NarrowBinaryKernel, MatchesTheReferenceAtEveryDigitWidth) {
  // The program takes digits narrower than 28 bits only past 31,507
  // elements, where the reference is too slow; every width runs here at
  // sizes it can check, across the edges of a digit and of the first pass.
  const Kernel& kernel = row("avx512-binary-narrow");
  if (!kernel.runs_on(decimale::kernels::cpu_features()))
    GTEST_SKIP() << "this CPU or build lacks the kernel";
  const SizeCase sizes[] = {{"the smallest size", 16}, {"odd size", 333}, {"count 2000's", 2075}};
  for (int bits = decimale::kernels::kWidestDigitBits - 1;
       bits >= decimale::kernels::kNarrowestDigitBits; --bits) {
    const TestSetting narrowing(decimale::kernels::settings_for_tests.binary_digit_bits, bits);
    for (const auto& c : sizes)
      expect_same_as_reference(kernel, c.elements,
                               std::string(c.why) + ", " + std::to_string(bits) + "-bit digits");
  }
}

TEST(BinaryKernels, MatchTheReferenceWithEachLanesOwnShift) {
  // The binary step shares one quotient shift among each part's lanes at
  // every pass of the program's sizes; the way it keeps each lane's own,
  // where they could not share, runs here.
  const SizeCase sizes[] = {{"the smallest size", 16}, {"odd size", 333}, {"count 2000's", 2075}};
  const TestSetting own_shifts(decimale::kernels::settings_for_tests.binary_lane_shifts, true);
  for (const char* name : {"avx512-binary", "avx512-binary-narrow"}) {
    const Kernel& kernel = row(name);
    if (!kernel.runs_on(decimale::kernels::cpu_features()))
      GTEST_SKIP() << "this CPU or build lacks the kernel";
    for (const auto& c : sizes)
      expect_same_as_reference(kernel, c.elements, std::string(c.why) + ", " + name);
  }
}

INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel, testing::ValuesIn(fast_kernel_names()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(Kernels, AgreeWithEachOtherAtTenThousand) {
  // The reference would take many seconds here; the kernels share only the
  // driver (the portable one divides with 64-bit integers, the AVX2 one with
  // doubles, the AVX-512 ones with 52-bit integer multiplies on elements or
  // on binary digits), so each checks the others.
  const std::size_t s = static_cast<std::size_t>(decimale::elementi_per(10000));
  const SeriesRun portable = run_kernel(row("portable"), s);
  EXPECT_EQ(decimale::stri(std::span(portable.pi).first(10)),
            "31415926535897932384626433832795028841971693993751");
  int compared = 0;
  for (const char* name : {"avx2", "avx512-decimal", "avx512-binary"}) {
    const Kernel& wide_kernel = row(name);
    if (!wide_kernel.runs_on(decimale::kernels::cpu_features())) continue;
    const SeriesRun wide = run_kernel(wide_kernel, s);
    EXPECT_EQ(wide.pi, portable.pi) << name;
    EXPECT_EQ(wide.vp, portable.vp) << name;
    EXPECT_EQ(wide.terms, portable.terms) << name;
    EXPECT_EQ(wide.lines, portable.lines) << name;
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "this CPU runs the portable kernel only";
}

TEST(Kernels, TheFivePartsOfTheTermsTableHold) {
  // The largest row of the table, too slow for the reference here.
  const SeriesRun run =
      run_kernel(decimale::kernels::choose(5075, decimale::kernels::cpu_features()), 5075);
  EXPECT_EQ(run.terms, 21074);
  ASSERT_EQ(run.lines.size(), 210u);
  EXPECT_EQ(run.lines.front(), (std::pair<std::int32_t, std::int32_t>{99, 5075}));
  EXPECT_EQ(run.lines.back(), (std::pair<std::int32_t, std::int32_t>{20999, 5075}));
}

// The quotient as each kernel forms it: the product's high part above bit
// `width` (the 64-bit high word, or IFMA's bits 52 to 103), then the shift.
std::uint64_t quotient(std::uint64_t n, const decimale::kernels::Reciprocal& rec, int width) {
  const decimale::kernels::WideProduct product = decimale::kernels::wide_product(n, rec.m);
  const std::uint64_t high =
      width == 64 ? product.high : (product.high << (64 - width)) | (product.low >> width);
  return high >> rec.shift;
}

TEST(Reciprocal, DividesExactlyEveryNumeratorBelowDivisorTimesRadix) {
  struct Width {
    const char* why;
    std::uint64_t radix;
    int width;
    std::size_t largest_size;  // the largest size the kernel is used for
  };
  // The binary digits' widths at the last size each serves (see
  // binary_digit_bits), where their numerators come nearest to 2^50.
  const Width widths[] = {{"portable, limbs of 10^10", 10000000000, 64, 6000000},
                          {"IFMA, elements of 10^5", 100000, 52, 80000000},
                          {"IFMA, 28-bit digits", std::uint64_t{1} << 28, 52, 31507},
                          {"IFMA, 27-bit digits", std::uint64_t{1} << 27, 52, 63014},
                          {"IFMA, 26-bit digits", std::uint64_t{1} << 26, 52, 126030},
                          {"IFMA, 17-bit digits", std::uint64_t{1} << 17, 52, 64527753}};
  std::mt19937_64 random(7);
  for (const auto& w : widths) {
    ASSERT_TRUE(decimale::kernels::reciprocals_exact(w.largest_size, w.radix, w.width)) << w.why;
    const auto d_max = static_cast<std::uint64_t>(32 * (4.16 * w.largest_size + 2) + 24);
    std::vector<std::uint64_t> divisors = {
        2, 3, 8, 9, 16, 20, 24, 25, 1u << 20, (1u << 20) + 1, d_max - 1, d_max};
    std::uniform_int_distribution<std::uint64_t> any_divisor(2, d_max);
    for (int i = 0; i < 2000; ++i) divisors.push_back(any_divisor(random));
    for (const std::uint64_t d : divisors) {
      const decimale::kernels::Reciprocal rec = decimale::kernels::reciprocal(d, w.radix, w.width);
      if (w.width == 52) {
        ASSERT_LT(rec.m, std::uint64_t{1} << 52) << "IFMA reads 52 bits";
      }
      const std::uint64_t top = d * w.radix - 1;
      std::uniform_int_distribution<std::uint64_t> any_numerator(0, top);
      std::vector<std::uint64_t> numerators = {0, 1, d - 1, d, d + 1, top - d, top - 1, top};
      for (int i = 0; i < 50; ++i) numerators.push_back(any_numerator(random));
      for (std::uint64_t q = w.radix - 3; q < w.radix; ++q) numerators.push_back(q * d + d - 1);
      for (const std::uint64_t n : numerators)
        ASSERT_EQ(quotient(n, rec, w.width), n / d) << w.why << ": " << n << " / " << d;
    }
  }
  EXPECT_FALSE(decimale::kernels::reciprocals_exact(7000000, 10000000000, 64));
}

TEST(Reciprocal, AtEveryShiftItTakesDividesExactlyAndRefusesTheRest) {
  // The binary step shares one shift among the lanes of a part: every shift
  // from the least one up to the last whose multiplier fits in 52 bits must
  // divide exactly, and the ones around them must be refused.
  struct Width {
    const char* why;
    int bits;
    std::size_t largest_size;  // the last size the digits serve
  };
  const Width widths[] = {{"28-bit digits", 28, 31507},
                          {"26-bit digits, count 100000", 26, 126030},
                          {"17-bit digits", 17, 64527753}};
  std::mt19937_64 random(11);
  for (const auto& w : widths) {
    const std::uint64_t radix = std::uint64_t{1} << w.bits;
    const auto d_max = static_cast<std::uint64_t>(32 * (4.16 * w.largest_size + 2) + 24);
    std::vector<std::uint64_t> divisors = {1, 2, 3, 8, 9, 24, 1u << 20, (1u << 20) + 1, d_max};
    std::uniform_int_distribution<std::uint64_t> any_divisor(2, d_max);
    for (int i = 0; i < 300; ++i) divisors.push_back(any_divisor(random));
    for (const std::uint64_t d : divisors) {
      const std::uint64_t least = decimale::kernels::least_shift(d, radix, 52);
      if (d == 1) {
        // Only the first term's first part: its quotients come out zero at
        // any shift, and the caller adds P_0 itself.
        EXPECT_EQ(decimale::kernels::reciprocal_at_shift(d, radix, 52, 7)->m, 0u);
        continue;
      }
      EXPECT_EQ(least, decimale::kernels::reciprocal(d, radix, 52).shift) << d;
      if (least > 0) {
        EXPECT_FALSE(decimale::kernels::reciprocal_at_shift(d, radix, 52, least - 1))
            << w.why << ": below the least shift of " << d;
      }
      int taken = 0;
      for (std::uint64_t shift = least; shift < 64; ++shift) {
        const auto rec = decimale::kernels::reciprocal_at_shift(d, radix, 52, shift);
        // The multiplier ceil(2^(52 + shift) / d) fits in 52 bits, that is
        // 2^(52 + shift) <= (2^52 - 1) d, exactly while 2^shift < d.
        const bool fits = (std::uint64_t{1} << shift) < d;
        ASSERT_EQ(rec.has_value(), fits) << w.why << ": " << d << " at shift " << shift;
        if (!rec) break;
        ++taken;
        ASSERT_LT(rec->m, std::uint64_t{1} << 52);
        const std::uint64_t top = d * radix - 1;
        std::uniform_int_distribution<std::uint64_t> any_numerator(0, top);
        std::vector<std::uint64_t> numerators = {0, 1, d - 1, d, top - 1, top};
        for (int i = 0; i < 30; ++i) numerators.push_back(any_numerator(random));
        for (const std::uint64_t n : numerators)
          ASSERT_EQ(quotient(n, *rec, 52), n / d)
              << w.why << ": " << n << " / " << d << " at shift " << shift;
      }
      EXPECT_GE(taken, 1) << w.why << ": the least shift of " << d << " is taken";
    }
  }
}

TEST(DoubleReciprocal, DividesExactlyEveryNumeratorBelowDivisorTimesBase) {
  // The AVX2 kernel's quotient: the double product of the numerator and the
  // rounded-up reciprocal, rounded to nearest, then its floor.
  const auto quotient = [](std::uint64_t n, const decimale::kernels::DoubleReciprocal& rec) {
    const double product = static_cast<double>(n) * rec.inv;
    return static_cast<std::uint64_t>(std::floor(product));
  };
  constexpr std::size_t kLargestSize = 160000000;  // the largest size the kernel serves
  ASSERT_TRUE(decimale::kernels::double_reciprocals_exact(kLargestSize));
  const auto d_max = static_cast<std::uint64_t>(decimale::kernels::largest_divisor(kLargestSize));
  const std::uint64_t radix = decimale::base;
  std::mt19937_64 random(11);
  // The first term's 1, small divisors and powers of two, divisors near the
  // radix and near 2^20, one above 2^31, and the largest.
  std::vector<std::uint64_t> divisors = {1, 2, 3, 7, 8, 9, 16, 20, 24, 25};
  divisors.insert(divisors.end(), {99999, 100000, 1u << 20, (1u << 20) + 1, 3u << 30});
  divisors.insert(divisors.end(), {d_max - 1, d_max});
  // Every divisor of a small series, and random ones up to the largest.
  for (std::uint64_t d = 26; d < 5000; ++d) divisors.push_back(d);
  std::uniform_int_distribution<std::uint64_t> any_divisor(2, d_max);
  for (int i = 0; i < 3000; ++i) divisors.push_back(any_divisor(random));
  for (const std::uint64_t d : divisors) {
    const decimale::kernels::DoubleReciprocal rec = decimale::kernels::double_reciprocal(d);
    ASSERT_EQ(rec.d, static_cast<double>(d));
    ASSERT_GE(static_cast<double>(d) * rec.inv, 1.0) << "rounded up: " << d;
    const std::uint64_t top = d * radix - 1;
    std::uniform_int_distribution<std::uint64_t> any_numerator(0, top);
    std::vector<std::uint64_t> numerators = {0, 1, d - 1, d, d + 1, top - d, top - 1, top};
    for (int i = 0; i < 50; ++i) numerators.push_back(any_numerator(random));
    // Exact multiples and the numerators just below them, where a product
    // rounded the wrong way would show.
    for (std::uint64_t q = radix - 3; q < radix; ++q) {
      numerators.push_back(q * d);
      numerators.push_back(q * d + d - 1);
    }
    for (int i = 0; i < 20; ++i) {
      const std::uint64_t q = any_numerator(random) / d;
      numerators.push_back(q * d);
      if (q > 0) numerators.push_back(q * d - 1);
    }
    for (const std::uint64_t n : numerators) ASSERT_EQ(quotient(n, rec), n / d) << n << " / " << d;
  }
  EXPECT_FALSE(decimale::kernels::double_reciprocals_exact(170000000));
}

}  // namespace

namespace {

// One division by a pair's common multiple stands for the pair's two
// divisions: factor * Q plus the correction from R gives the two parts'
// floors with their signs, for any P.
TEST(Pair, OneDivisionGivesBothPartsExactly) {
  using decimale::kernels::divisor;
  using decimale::kernels::pair_of;
  std::mt19937_64 random(23);
  std::vector<std::int64_t> terms = {0, 1, 2, 7, 6629, 6630, 9370, 41870};
  for (int i = 0; i < 200; ++i) terms.push_back(static_cast<std::int64_t>(random() % 50000));
  for (const std::int64_t j : terms) {
    const auto pair0 = pair_of(j, 0);
    const auto pair1 = pair_of(j, 1);
    ASSERT_EQ(pair0.multiple % divisor(j, 0), 0u);
    ASSERT_EQ(pair0.multiple % divisor(j, 2), 0u);
    ASSERT_EQ(pair1.multiple % divisor(j, 1), 0u);
    ASSERT_EQ(pair1.multiple % divisor(j, 3), 0u);
    std::vector<std::uint64_t> powers = {0, 1, pair0.multiple - 1, pair0.multiple,
                                         pair1.multiple * 3 + pair1.multiple - 1};
    for (int i = 0; i < 50; ++i) powers.push_back(random() >> 20);
    for (const std::uint64_t p : powers) {
      const auto floor_of = [p](std::uint64_t d) { return static_cast<std::int64_t>(p / d); };
      const std::int64_t first_and_third = floor_of(divisor(j, 0)) - floor_of(divisor(j, 2));
      const std::int64_t second_and_fourth = -floor_of(divisor(j, 1)) - floor_of(divisor(j, 3));
      const auto q0 = static_cast<std::int64_t>(p / pair0.multiple);
      const auto q1 = static_cast<std::int64_t>(p / pair1.multiple);
      ASSERT_EQ(static_cast<std::int64_t>(pair0.factor) * q0 + pair0.correction(p % pair0.multiple),
                first_and_third)
          << "j = " << j << ", P = " << p;
      ASSERT_EQ(
          -static_cast<std::int64_t>(pair1.factor) * q1 + pair1.correction(p % pair1.multiple),
          second_and_fourth)
          << "j = " << j << ", P = " << p;
    }
  }
}

}  // namespace
