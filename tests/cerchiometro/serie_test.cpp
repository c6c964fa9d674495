// The reference series: how many terms it sums, its progress lines, and its
// digits against an independent pi.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cerchiometro/decimale.h"
#include "pi_oracle.h"
#include "serie_run.h"

namespace {

using serie_run::reference;
using serie_run::SeriesRun;
using serie_run::Vec;

// Takes each run from reference(), which sums a size once and keeps it, so the tests share the
// same digits and progress lines whatever order they run in. The runs are checked against a fixed
// table, against pi_digits and against literal digits. Two further tests need no series: one for
// the progress step, one for the text form that the digit checks rely on.
struct TermsCase {
  std::size_t elements;
  std::int32_t terms;
  std::int32_t step;  // terms between progress lines
  std::size_t lines;
  // The index j counts from zero, so the first line comes at step - 1 and only full steps write
  // one. For 175 elements, 727 terms at step 8 give 90 lines, the last at 7 + 89 * 8 = 719, and
  // the 7 terms left over write none.
  std::int32_t first_j;
  std::int32_t last_j;
};

// Every size of the series' own table: below 207, from 207 to 2299.
const TermsCase kTermsCases[] = {
    {75, 312, 8, 39, 7, 311},
    {175, 727, 8, 90, 7, 719},
    {225, 934, 9, 103, 8, 926},
    {2075, 8616, 90, 95, 89, 8549},
};

TEST(SerieRiferimento, SumsTheTermsAndWritesTheProgressLinesOfItsTable) {
  for (const auto& c : kTermsCases) {
    const SeriesRun& run = reference(c.elements);
    EXPECT_EQ(run.terms, c.terms) << c.elements;
    // Stops here on a mismatch, because front() and back() below need a line to exist.
    ASSERT_EQ(run.lines.size(), c.lines) << c.elements;
    EXPECT_EQ(run.lines.front().first, c.first_j) << c.elements;
    EXPECT_EQ(run.lines.back().first, c.last_j) << c.elements;
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
      EXPECT_EQ(run.lines[i].first, c.first_j + static_cast<std::int32_t>(i) * c.step);
      EXPECT_EQ(run.lines[i].second, static_cast<std::int32_t>(c.elements));
    }
    // run_kernel fills vp with 12345, so a zero here was written by the series itself.
    EXPECT_TRUE(decimale::valezero(run.vp)) << "the power term ends at zero";
  }
}

// The step is eight times the number of terms between lines: 2299 div 23 is 99, hence 792.
TEST(PassoAvanzamento, FollowsTheSizeBands) {
  EXPECT_EQ(decimale::passo_avanzamento(75), 64);
  EXPECT_EQ(decimale::passo_avanzamento(206), 64) << "below 207: every 8 terms";
  EXPECT_EQ(decimale::passo_avanzamento(207), 72) << "from 207: every s div 23 terms";
  EXPECT_EQ(decimale::passo_avanzamento(2299), 792);
  EXPECT_EQ(decimale::passo_avanzamento(2300), 800) << "from 2300: every 100 terms";
  EXPECT_EQ(decimale::passo_avanzamento(2147483647), 800);
}

TEST(SerieRiferimento, EveryDigitBeforeTheLastFiveElementsIsADigitOfPi) {
  for (const std::size_t s : {75u, 175u, 2075u}) {
    const SeriesRun& run = reference(s);
    // At five digits per element, s = 75 compares 70 elements, or 350 digits.
    const std::string printed = decimale::stri(std::span(run.pi).first(s - 5));
    EXPECT_EQ(printed, oracle::pi_digits(static_cast<int>(printed.size()))) << s;
  }
}

TEST(SerieRiferimento, BeginsWithTheKnownDigits) {
  const SeriesRun& run = reference(75);
  EXPECT_EQ((Vec(run.pi.begin(), run.pi.begin() + 5)), (Vec{31415, 92653, 58979, 32384, 62643}));
  EXPECT_EQ(decimale::stri(std::span(run.pi).first(10)),
            "31415926535897932384626433832795028841971693993751");
}

TEST(Stri, WritesFiveDigitsPerElementWithLeadingZeros) {
  EXPECT_EQ(decimale::stri(Vec{0, 7, 99999, 10000, 1234}), "0000000007999991000001234");
  EXPECT_EQ(decimale::stri(Vec{}), "");
}

}  // namespace
