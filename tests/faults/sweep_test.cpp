// A bounded sample of the fault sweep: for each representative run, the
// first, second, middle and last call of every kind fails once (reads and
// writes are also shortened), and each faulty run must end cleanly, tell the
// user of what failed, and leave no file silently wrong. tools/fault-sweep
// runs every call.
#include "sweep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The judge itself, on outcomes made up from a clean one: it must refuse what
// the sweep exists to catch, and accept a failure that was told.
TEST(Judge, RefusesSilentDamageAndAcceptsToldFailures) {
  const sweep::Run& run = sweep::runs().front();  // the encoding of dati.bin
  e2e::Outcome clean;
  clean.status = 0;
  clean.out =
      " Digita il nome del file da trasformare in esadecimale\r\n"
      " Chiusura riuscita di dati.bin.txt\r\n";
  clean.files = run.setup.files;
  clean.files["dati.bin.txt"] = "glifi";
  const std::string diagnostic =
      "At line 188 of file glificatore file: \"dati.bin.txt\"\n"
      "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n"
      "Quernal runtime error: Input/output error\n";

  struct Case {
    const char* why;
    int status;
    int signal;
    std::string out_line;  // put before the closing line
    std::string err;
    const char* target;  // the target's bytes; nullptr: missing
    bool accepted;
  };
  const Case cases[] = {
      {"the clean run itself", 0, 0, "", "", "glifi", true},
      {"a short target passed off as done", 0, 0, "", "", "gli", false},
      {"a missing target passed off as done", 0, 0, "", "", nullptr, false},
      {"a short target after a write error line", 0, 0,
       " Errore scrittura a  8193  avendo letto  7968", "", "gli", true},
      {"a write error line in another form", 0, 0, " Errore scrittura a 8193 avendo letto 7968", "",
       "gli", false},
      {"a diagnostic naming the target", 2, 0, "", diagnostic, "gli", true},
      {"status 2 with half a diagnostic", 2, 0, "", diagnostic.substr(0, 60), "gli", false},
      {"a crash", -1, 11, "", "", "glifi", false},
      {"a changed console line and nothing told", 0, 0, " Apertura riuscita", "", "glifi", false},
      {"status 0 with a diagnostic", 0, 0, "", diagnostic, "glifi", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Outcome faulty = clean;
    faulty.status = c.status;
    faulty.signal = c.signal;
    faulty.err = c.err;
    if (!c.out_line.empty())
      faulty.out = " Digita il nome del file da trasformare in esadecimale\r\n" + c.out_line +
                   "\r\n Chiusura riuscita di dati.bin.txt\r\n";
    if (c.target)
      faulty.files["dati.bin.txt"] = c.target;
    else
      faulty.files.erase("dati.bin.txt");
    EXPECT_EQ(sweep::judge(run, clean, faulty).empty(), c.accepted);
  }
}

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
