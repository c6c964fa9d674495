// The clock count: base at the first query, truncation, wrap at 2^31.
#include <gtest/gtest.h>

#include "support/run.h"

namespace {

// The clock takes a plain function, which can hold no state, so the tests move time through this
// variable.
std::int64_t fake_now = 0;
std::int64_t fake_source() { return fake_now; }

TEST(ClockTicks, TruncatesAndWraps) {
  const struct {
    const char* why;
    std::int64_t elapsed_100ns;
    std::int32_t ticks;
  } cases[] = {
      {"no time", 0, 0},
      {"just below one tick truncates", 999, 0},
      {"one tick is 0.1 ms", 1000, 1},
      {"3.6 seconds", 36'000'000, 36000},
      {"largest count before the wrap", 2147483647LL * 1000 + 999, 2147483647},
      {"wraps to zero after 2^31 ticks", 2147483648LL * 1000, 0},
      {"wraps to small values", 2147483648LL * 1000 + 5000, 5},
  };
  // The base is far from zero, so a count taken from the absolute time would fail. One tick is
  // 1000 units: 999 gives 0 and 1000 gives 1.
  for (const auto& c : cases) {
    EXPECT_EQ(support::clock_ticks(1'000'000'000 + c.elapsed_100ns, 1'000'000'000), c.ticks)
        << c.why;
  }
}

TEST(Clock, FirstQuerySetsTheBase) {
  fake_now = 123'456'789;
  support::Clock clock(&fake_source);
  EXPECT_EQ(clock.count(), 0);
  fake_now += 52'000;
  EXPECT_EQ(clock.count(), 52);
  // The part of a tick left over is not lost between queries: 52,999 units still count 52, and one
  // more makes 53.
  fake_now += 999;
  EXPECT_EQ(clock.count(), 52);
  fake_now += 1;
  EXPECT_EQ(clock.count(), 53);
}

TEST(Clock, RealClockStartsAtZeroAndNeverGoesBack) {
  const std::int32_t first = support::clock_count();
  const std::int32_t second = support::clock_count();
  // Zero is expected because this is the first query of the real clock; an earlier one in the same
  // process could make it larger.
  EXPECT_EQ(first, 0);
  EXPECT_GE(second, 0);
  // At 10000 ticks a second the bound is one minute.
  EXPECT_LT(second, 10000 * 60);
}

}  // namespace
