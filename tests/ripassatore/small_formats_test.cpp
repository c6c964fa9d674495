// The generic shortest digits run as binary32 and binary64 against
// std::to_chars: a stratified sample of every binary32 exponent, and random
// and chosen binary64 patterns. Every positive binary32 value is checked by
// the separate program shortest_binary32_all.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "to_chars_check.h"

namespace {

TEST(ShortestBinary32, EveryExponentStratified) {
  // For each exponent field: the lowest and highest 512 fractions (powers of
  // two, their neighbours, the top of the binade) and 2048 random ones.
  std::mt19937 rng(20110821);
  std::size_t failures = 0;
  for (std::uint32_t field = 0; field < 255; ++field) {
    auto check = [&](std::uint32_t fraction) {
      const std::uint32_t bits = (field << 23) | fraction;
      if (bits == 0) return;
      const std::string problem = to_chars_check::check_binary32(bits);
      if (!problem.empty() && ++failures <= 10) ADD_FAILURE() << problem;
    };
    for (std::uint32_t f = 0; f < 512; ++f) {
      check(f);
      check((1u << 23) - 1 - f);
    }
    for (int i = 0; i < 2048; ++i) check(rng() & ((1u << 23) - 1));
  }
  EXPECT_EQ(failures, 0u);
}

TEST(ShortestBinary64, RandomAndChosenPatterns) {
  std::mt19937_64 rng(4932);
  std::size_t failures = 0;
  auto check = [&](std::uint64_t bits) {
    bits &= ~(std::uint64_t{1} << 63);
    if (bits == 0 || (bits >> 52) == 0x7FF) return;
    const std::string problem = to_chars_check::check_binary64(bits);
    if (!problem.empty() && ++failures <= 10) ADD_FAILURE() << problem;
  };
  for (int i = 0; i < 400000; ++i) check(rng());
  for (std::uint64_t field = 0; field < 0x7FF; ++field) {
    for (std::uint64_t f : {0ull, 1ull, 2ull, (1ull << 52) - 1, (1ull << 52) - 2})
      check((field << 52) | f);
  }
  // Subnormals of every length.
  for (int bits = 1; bits <= 52; ++bits)
    for (int i = 0; i < 200; ++i) check(rng() >> (64 - bits));
  EXPECT_EQ(failures, 0u);
}

}  // namespace
