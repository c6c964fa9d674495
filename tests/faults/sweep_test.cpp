// A bounded sample of the fault sweep: for each representative run, the
// first, second, middle and last call of every kind fails once (reads and
// writes are also shortened), and each faulty run must end cleanly, tell the
// user of what failed, and leave no file silently wrong. tools/fault-sweep
// runs every call.
#include "sweep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SampledSweep : public testing::TestWithParam<sweep::Run> {};

TEST_P(SampledSweep, EveryFaultEndsCleanlyAndIsReported) {
  const sweep::Run& run = GetParam();
  const sweep::Result clean = sweep::run_with(run, "");
  ASSERT_EQ(clean.outcome.status, 0) << clean.outcome.err;
  ASSERT_EQ(sweep::judge(run, clean.outcome, clean.outcome), std::vector<std::string>{});
  // Every kind of call the run makes is in the sample.
  ASSERT_FALSE(clean.counts.calls.empty());
  ASSERT_FALSE(clean.counts.fired);

  for (const std::string& plan : sweep::plans(clean.counts, true)) {
    SCOPED_TRACE(plan);
    const sweep::Result faulty = sweep::run_with(run, plan);
    EXPECT_TRUE(faulty.counts.fired || faulty.outcome.status != 0) << "the fault never happened";
    EXPECT_EQ(sweep::judge(run, clean.outcome, faulty.outcome, plan), std::vector<std::string>{})
        << "stdout:\n"
        << faulty.outcome.out << "\nstderr:\n"
        << faulty.outcome.err;
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, SampledSweep, testing::ValuesIn(sweep::runs()),
                         [](const testing::TestParamInfo<sweep::Run>& info) {
                           return info.param.name;
                         });

}  // namespace
