// The binary step's reciprocals, made eight lanes at a time in vector
// registers at the start of every pass, against reciprocal_at_shift and
// reciprocal, one divisor at a time: the passes of the program's sizes at
// every digit width, where each part shares one shift and where each lane
// keeps its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cerchiometro/kernels/division.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"
#include "test_seed.h"

// The step is built for x86-64 only, for the kernels that run it.
#if defined(__x86_64__) || defined(_M_X64)
#include "cerchiometro/kernels/avx512_binary_step.h"

namespace {

using decimale::kernels::kLanes;

// One pass's chains as plain numbers: [group][part][lane].
struct PassReciprocals {
  bool shared = false;
  std::uint64_t m[3][4][kLanes], shift[3][4][kLanes], minus_d_up[3][4][kLanes];
};

template <int kBits>
__attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) PassReciprocals reciprocals_of(
    std::int64_t j0) {
  using Step = decimale::kernels::BinaryStep<kBits>;
  static_assert(Step::kGroups == 3);
  __m512i first[Step::kGroups];
  for (auto& f : first) f = _mm512_setzero_si512();
  typename Step::Chains chains;
  __m512i shifts[4];
  PassReciprocals out;
  out.shared = Step::chains_of(j0, first, chains, shifts);
  for (int g = 0; g < Step::kGroups; ++g)
    for (int t = 0; t < 4; ++t) {
      _mm512_storeu_si512(out.m[g][t], chains[g][t].m);
      _mm512_storeu_si512(out.shift[g][t], out.shared ? shifts[t] : chains[g][t].shift);
      _mm512_storeu_si512(out.minus_d_up[g][t], chains[g][t].minus_d_up);
    }
  return out;
}

template <int kBits>
void expect_exact_reciprocals(std::int64_t j0, const std::string& why) {
  const PassReciprocals got = reciprocals_of<kBits>(j0);
  const std::uint64_t radix = std::uint64_t{1} << kBits;
  const bool lane_shifts =
      decimale::kernels::settings_for_tests.binary_lane_shifts.load(std::memory_order_relaxed);
  EXPECT_NE(got.shared, lane_shifts)
      << why << ": every pass of the program's sizes shares, j0 = " << j0 << ", " << kBits
      << " bits";
  for (int t = 0; t < 4; ++t) {
    const std::uint64_t shift = got.shift[0][t][0];
    for (int g = 0; g < 3; ++g)
      for (int l = 0; l < kLanes; ++l) {
        const std::uint64_t d = decimale::kernels::divisor(j0 + kLanes * g + l, t);
        const auto expected = got.shared
                                  ? decimale::kernels::reciprocal_at_shift(d, radix, 52, shift)
                                  : std::optional(decimale::kernels::reciprocal(d, radix, 52));
        ASSERT_TRUE(expected.has_value()) << why << ": d = " << d << " at shift " << shift;
        const std::string where = why + ", j0 = " + std::to_string(j0) +
                                  ", d = " + std::to_string(d) + ", " + std::to_string(kBits) +
                                  " bits";
        ASSERT_EQ(got.m[g][t][l], expected->m) << where;
        ASSERT_EQ(got.shift[g][t][l], expected->shift) << where;
        // IFMA reads the low 52 bits of (2^52 - d) 2^kBits.
        ASSERT_EQ(got.minus_d_up[g][t][l] & decimale::kernels::kMask52,
                  (expected->minus_d << kBits) & decimale::kernels::kMask52)
            << where;
      }
  }
}

class SettingLaneShifts {
 public:
  explicit SettingLaneShifts(bool on) {
    decimale::kernels::settings_for_tests.binary_lane_shifts.store(on);
  }
  ~SettingLaneShifts() { decimale::kernels::settings_for_tests.binary_lane_shifts.store(false); }
  SettingLaneShifts(const SettingLaneShifts&) = delete;
  SettingLaneShifts& operator=(const SettingLaneShifts&) = delete;
};

// The last term of the largest size whose reciprocals are exact for digits
// of `bits` bits, the last size the width serves.
std::int64_t last_term_of(int bits) {
  std::size_t lo = 16, hi = std::size_t{1} << 40;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo + 1) / 2;
    if (decimale::kernels::reciprocals_exact(mid, std::uint64_t{1} << bits, 52))
      lo = mid;
    else
      hi = mid - 1;
  }
  return static_cast<std::int64_t>((decimale::kernels::largest_divisor(lo) - 24) / 32);
}

// The passes' first terms to check at a digit width: the first passes, where
// the divisors are small and spread over many bit widths, passes around
// each power of two a divisor crosses, and random passes whose terms all lie
// up to the last term of the largest size the width serves (the pass that
// runs past it takes divisors beyond the width's, which no size reaches).
template <int kBits>
void check_width(std::mt19937_64& random) {
  const std::int64_t last_term = last_term_of(kBits);
  std::vector<std::int64_t> starts = {0, 24, 48, 72, 96};
  for (int e = 3; (std::int64_t{1} << e) / 8 < last_term; ++e)
    for (const std::int64_t around : {-48, -24, 0, 24})
      if (const std::int64_t j = (std::int64_t{1} << e) / 8 / 24 * 24 + around;
          j >= 0 && j <= last_term)
        starts.push_back(j);
  std::uniform_int_distribution<std::int64_t> any_pass(0, (last_term + 1) / 24 - 1);
  for (int i = 0; i < 200; ++i) starts.push_back(24 * any_pass(random));
  for (const bool lane_shifts : {false, true}) {
    const SettingLaneShifts setting(lane_shifts);
    for (const std::int64_t j0 : starts)
      expect_exact_reciprocals<kBits>(j0, lane_shifts ? "each lane's own shift" : "shared shifts");
  }
}

TEST(BinaryStep, MakesEveryPassesReciprocalsExactly) {
  if (!decimale::kernels::kernel_named("avx512-binary")->runs_on(decimale::kernels::cpu_features()))
    GTEST_SKIP() << "this CPU lacks the binary AVX-512 kernels";
  const test_seed::Seed seed;
  std::mt19937_64 random(seed.value());
  check_width<28>(random);
  check_width<27>(random);
  check_width<26>(random);
  check_width<22>(random);
  check_width<17>(random);
}

}  // namespace
#endif
