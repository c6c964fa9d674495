// The fast kernels against the reference series: the whole `pi` vector,
// element for element, the number of terms and every progress line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/serie_comune.h"
#include "cerchiometro/serie_veloce.h"
#include "serie_run.h"

namespace {

using decimale::veloce::Nucleo;
using serie_run::reference;
using serie_run::run_kernel;
using serie_run::SeriesRun;
using serie_run::Vec;

void expect_same_as_reference(Nucleo nucleo, std::size_t s, const std::string& why,
                              std::int32_t passi_tra_riporti = 0) {
  const SeriesRun& expected = reference(s);
  const SeriesRun got = run_kernel(nucleo, s, passi_tra_riporti);
  EXPECT_EQ(got.terms, expected.terms) << why << ", s = " << s;
  EXPECT_EQ(got.lines, expected.lines) << why << ", s = " << s;
  ASSERT_EQ(got.pi.size(), expected.pi.size());
  for (std::size_t i = 0; i < s; ++i)
    ASSERT_EQ(got.pi[i], expected.pi[i]) << why << ", s = " << s << ", element " << i + 1;
  EXPECT_EQ(got.vp, expected.vp) << why << ", s = " << s << ": the power term ends as zero";
}

class Kernel : public testing::TestWithParam<Nucleo> {
 protected:
  void SetUp() override {
    if (!decimale::veloce::disponibile(GetParam())) GTEST_SKIP() << "this CPU lacks the kernel";
  }
};

struct SizeCase {
  const char* why;
  std::size_t elements;
};

TEST_P(Kernel, MatchesTheReferenceForTheProgramsCounts) {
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
    expect_same_as_reference(GetParam(), static_cast<std::size_t>(decimale::elementi_per(count)),
                             why);
}

TEST_P(Kernel, MatchesTheReferenceForOddAndEvenSizes) {
  const SizeCase cases[] = {
      {"one element: four terms", 1}, {"one whole limb", 2},
      {"a limb and a half", 3},       {"four elements", 4},
      {"ten elements", 10},           {"even, below the program's smallest", 74},
      {"even, one past 75", 76},      {"even size in the s div 23 progress band", 1000},
      {"even, one past 2075", 2076},
  };
  for (const auto& c : cases) expect_same_as_reference(GetParam(), c.elements, c.why);
}

TEST_P(Kernel, MatchesTheReferenceForRandomSizes) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> size(1, 2500);
  for (int round = 0; round < 3; ++round)
    expect_same_as_reference(GetParam(), size(random), "random size, seed " + std::to_string(seed));
}

TEST_P(Kernel, MatchesTheReferenceWhenItsSumsAreSettledOften) {
  // The AVX-512 kernel settles its 32-bit sums every few hundred passes, which
  // small sizes never reach; forced intervals make the settling run between
  // passes of every size here. The portable kernel ignores the interval.
  const std::int32_t intervals[] = {1, 2, 3, 7};
  const SizeCase sizes[] = {{"one element", 1},
                            {"a limb and a half", 3},
                            {"the smallest count's", 75},
                            {"odd size", 333},
                            {"count 2000's", 2075}};
  for (const std::int32_t passi : intervals)
    for (const auto& c : sizes)
      expect_same_as_reference(
          GetParam(), c.elements,
          std::string(c.why) + ", settled every " + std::to_string(passi) + " passes", passi);
}

INSTANTIATE_TEST_SUITE_P(Veloce, Kernel,
                         testing::Values(Nucleo::portabile, Nucleo::avx2, Nucleo::avx512,
                                         Nucleo::avx512_decimale),
                         [](const testing::TestParamInfo<Nucleo>& info) {
                           return std::string(decimale::veloce::nome(info.param));
                         });

TEST(Kernels, AgreeWithEachOtherAtTenThousand) {
  // The reference would take many seconds here; the kernels share no code
  // beyond the progress lines and the settling of sums (the portable one
  // divides with 64-bit integers, the AVX2 one with doubles, the AVX-512 one
  // with 52-bit integer multiplies), so each checks the others.
  const std::size_t s = static_cast<std::size_t>(decimale::elementi_per(10000));
  const SeriesRun portable = run_kernel(Nucleo::portabile, s);
  EXPECT_EQ(decimale::stri(std::span(portable.pi).first(10)),
            "31415926535897932384626433832795028841971693993751");
  int compared = 0;
  for (const Nucleo wide_kernel : {Nucleo::avx2, Nucleo::avx512, Nucleo::avx512_decimale}) {
    if (!decimale::veloce::disponibile(wide_kernel)) continue;
    const SeriesRun wide = run_kernel(wide_kernel, s);
    EXPECT_EQ(wide.pi, portable.pi) << decimale::veloce::nome(wide_kernel);
    EXPECT_EQ(wide.vp, portable.vp) << decimale::veloce::nome(wide_kernel);
    EXPECT_EQ(wide.terms, portable.terms) << decimale::veloce::nome(wide_kernel);
    EXPECT_EQ(wide.lines, portable.lines) << decimale::veloce::nome(wide_kernel);
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "this CPU runs the portable kernel only";
}

TEST(Kernels, TheFivePartsOfTheTermsTableHold) {
  // The largest row of the table, too slow for the reference here.
  const SeriesRun run = run_kernel(decimale::veloce::migliore(5075), 5075);
  EXPECT_EQ(run.terms, 21074);
  ASSERT_EQ(run.lines.size(), 210u);
  EXPECT_EQ(run.lines.front(), (std::pair<std::int32_t, std::int32_t>{99, 5075}));
  EXPECT_EQ(run.lines.back(), (std::pair<std::int32_t, std::int32_t>{20999, 5075}));
}

// The quotient as each kernel forms it: the product's high part above bit
// `width` (the 64-bit high word, or IFMA's bits 52 to 103), then the shift.
std::uint64_t quotient(std::uint64_t n, const decimale::veloce::Reciproco& rec, int width) {
  const decimale::veloce::ProdottoLargo product = decimale::veloce::prodotto_largo(n, rec.m);
  const std::uint64_t high =
      width == 64 ? product.alto : (product.alto << (64 - width)) | (product.basso >> width);
  return high >> rec.shift;
}

TEST(Reciproco, DividesExactlyEveryNumeratorBelowDivisorTimesRadix) {
  struct Width {
    const char* why;
    std::uint64_t radix;
    int width;
    std::size_t largest_size;  // the largest size the kernel is used for
  };
  const Width widths[] = {{"portable, limbs of 10^10", 10000000000, 64, 6000000},
                          {"IFMA, elements of 10^5", 100000, 52, 80000000}};
  std::mt19937_64 random(7);
  for (const auto& w : widths) {
    ASSERT_TRUE(decimale::veloce::reciproci_esatti(w.largest_size, w.radix, w.width)) << w.why;
    const auto d_max = static_cast<std::uint64_t>(32 * (4.16 * w.largest_size + 2) + 24);
    std::vector<std::uint64_t> divisors = {
        2, 3, 8, 9, 16, 20, 24, 25, 1u << 20, (1u << 20) + 1, d_max - 1, d_max};
    std::uniform_int_distribution<std::uint64_t> any_divisor(2, d_max);
    for (int i = 0; i < 2000; ++i) divisors.push_back(any_divisor(random));
    for (const std::uint64_t d : divisors) {
      const decimale::veloce::Reciproco rec = decimale::veloce::reciproco(d, w.radix, w.width);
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
  EXPECT_FALSE(decimale::veloce::reciproci_esatti(7000000, 10000000000, 64));
}

TEST(ReciprocoDoppio, DividesExactlyEveryNumeratorBelowDivisorTimesBase) {
  // The AVX2 kernel's quotient: the double product of the numerator and the
  // rounded-up reciprocal, rounded to nearest, then its floor.
  const auto quotient = [](std::uint64_t n, const decimale::veloce::ReciprocoDoppio& rec) {
    const double product = static_cast<double>(n) * rec.inv;
    return static_cast<std::uint64_t>(std::floor(product));
  };
  constexpr std::size_t kLargestSize = 160000000;  // the largest size the kernel serves
  ASSERT_TRUE(decimale::veloce::reciproci_doppi_esatti(kLargestSize));
  const auto d_max = static_cast<std::uint64_t>(decimale::veloce::divisore_massimo(kLargestSize));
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
    const decimale::veloce::ReciprocoDoppio rec = decimale::veloce::reciproco_doppio(d);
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
  EXPECT_FALSE(decimale::veloce::reciproci_doppi_esatti(170000000));
}

TEST(Migliore, PrefersTheWidestKernelWhereTheCpuHasIt) {
  using decimale::veloce::disponibile;
  const Nucleo expected = disponibile(Nucleo::avx512) ? Nucleo::avx512
                          : disponibile(Nucleo::avx2) ? Nucleo::avx2
                                                      : Nucleo::portabile;
  EXPECT_EQ(decimale::veloce::migliore(10075), expected);
  EXPECT_TRUE(decimale::veloce::copre(Nucleo::portabile, 1000075));
  EXPECT_FALSE(decimale::veloce::copre(Nucleo::portabile, 1073741823))
      << "beyond the exact reciprocals the reference takes over";
  EXPECT_TRUE(decimale::veloce::copre(Nucleo::riferimento, 1073741823));
}

TEST(Migliore, FallsBackWhereAKernelsReciprocalsStopBeingExact) {
  // Past the size the portable kernel serves, the AVX2 kernel still covers
  // the divisors; past its own limit only the reference is left.
  EXPECT_FALSE(decimale::veloce::copre(Nucleo::portabile, 10000000));
  EXPECT_TRUE(decimale::veloce::copre(Nucleo::avx2, 10000000));
  EXPECT_TRUE(decimale::veloce::copre(Nucleo::avx2, 160000000));
  EXPECT_FALSE(decimale::veloce::copre(Nucleo::avx2, 170000000));
  if (decimale::veloce::disponibile(Nucleo::avx2) &&
      !decimale::veloce::disponibile(Nucleo::avx512)) {
    EXPECT_EQ(decimale::veloce::migliore(10000000), Nucleo::avx2);
    EXPECT_EQ(decimale::veloce::migliore(170000000), Nucleo::riferimento);
  }
}

}  // namespace

namespace {

TEST(Scelto, ANamedKernelRunsOnlyWhereTheCpuRunsItAndItCoversTheSize) {
  using decimale::veloce::disponibile;
  using decimale::veloce::migliore;
  using decimale::veloce::scelto;
  const std::size_t s = 10075;
  const auto if_available = [&](Nucleo nucleo) {
    return disponibile(nucleo) ? nucleo : migliore(s);
  };
  struct Case {
    const char* why;
    const char* richiesta;
    std::size_t elements;
    Nucleo atteso;
  };
  const Case cases[] = {
      {"no variable", nullptr, s, migliore(s)},
      {"empty: the CPU's choice", "", s, migliore(s)},
      {"portable runs everywhere", "portable", s, Nucleo::portabile},
      {"avx2 where the CPU has it", "avx2", s, if_available(Nucleo::avx2)},
      {"avx512 where the CPU has it", "avx512", s, if_available(Nucleo::avx512)},
      {"the kernel's own Italian name is not one of the names", "portabile", s, migliore(s)},
      {"names are matched whole", "avx", s, migliore(s)},
      {"case matters", "AVX2", s, migliore(s)},
      {"the reference cannot be asked for", "riferimento", s, migliore(s)},
      {"a kernel whose reciprocals do not cover the size", "portable", 10000000,
       migliore(10000000)},
  };
  for (const Case& c : cases) EXPECT_EQ(scelto(c.elements, c.richiesta), c.atteso) << c.why;
}

}  // namespace

namespace {

// One division by a pair's common multiple stands for the pair's two
// divisions: factor * Q plus the correction from R gives the two parts'
// floors with their signs, for any P.
TEST(Coppia, OneDivisionGivesBothPartsExactly) {
  using decimale::veloce::coppia;
  using decimale::veloce::divisore;
  std::mt19937_64 random(23);
  std::vector<std::int64_t> terms = {0, 1, 2, 7, 6629, 6630, 9370, 41870};
  for (int i = 0; i < 200; ++i) terms.push_back(static_cast<std::int64_t>(random() % 50000));
  for (const std::int64_t j : terms) {
    const auto pair0 = coppia(j, 0);
    const auto pair1 = coppia(j, 1);
    ASSERT_EQ(pair0.multiplo % divisore(j, 0), 0u);
    ASSERT_EQ(pair0.multiplo % divisore(j, 2), 0u);
    ASSERT_EQ(pair1.multiplo % divisore(j, 1), 0u);
    ASSERT_EQ(pair1.multiplo % divisore(j, 3), 0u);
    std::vector<std::uint64_t> powers = {0, 1, pair0.multiplo - 1, pair0.multiplo,
                                         pair1.multiplo * 3 + pair1.multiplo - 1};
    for (int i = 0; i < 50; ++i) powers.push_back(random() >> 20);
    for (const std::uint64_t p : powers) {
      const auto floor_of = [p](std::uint64_t d) { return static_cast<std::int64_t>(p / d); };
      const std::int64_t first_and_third = floor_of(divisore(j, 0)) - floor_of(divisore(j, 2));
      const std::int64_t second_and_fourth = -floor_of(divisore(j, 1)) - floor_of(divisore(j, 3));
      const auto q0 = static_cast<std::int64_t>(p / pair0.multiplo);
      const auto q1 = static_cast<std::int64_t>(p / pair1.multiplo);
      ASSERT_EQ(
          static_cast<std::int64_t>(pair0.fattore) * q0 + pair0.correzione(p % pair0.multiplo),
          first_and_third)
          << "j = " << j << ", P = " << p;
      ASSERT_EQ(
          -static_cast<std::int64_t>(pair1.fattore) * q1 + pair1.correzione(p % pair1.multiplo),
          second_and_fourth)
          << "j = " << j << ", P = " << p;
    }
  }
}

}  // namespace
