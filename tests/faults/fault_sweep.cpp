// The full fault sweep: for every representative run, every platform call of
// the clean run fails once, and every read and write is shortened once; each
// faulty run is judged against the clean one. Prints each failure with what
// the run showed, a line of figures per run, and ends with
// "N passed, M failed". Exit status 0 only when nothing failed.
// Usage: fault_sweep [--sample] [run name...]
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "sweep.h"

namespace {

void show(const char* what, const std::string& bytes) {
  std::printf("    %s (%zu bytes):\n", what, bytes.size());
  std::string shown = bytes.substr(0, 800);
  for (char& c : shown)
    if (c == '\r') c = ' ';
  std::printf("%s%s\n", shown.c_str(), bytes.size() > 800 ? "\n    ..." : "");
}

}  // namespace

int main(int argc, char** argv) {
  bool sample = false;
  std::set<std::string> chosen;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--sample")
      sample = true;
    else
      chosen.insert(arg);
  }
  std::uint64_t passed = 0, failed = 0, calls = 0, fired = 0;
  for (const sweep::Run& run : sweep::runs()) {
    if (!chosen.empty() && !chosen.count(run.name)) continue;
    const sweep::Result clean = sweep::run_with(run, "");
    const std::vector<std::string> clean_problems = sweep::judge(run, clean.outcome, clean.outcome);
    if (clean.outcome.status != 0 || !clean_problems.empty() || clean.counts.calls.empty()) {
      std::printf("FAILED %s: the clean run (status %d) is not clean\n", run.name.c_str(),
                  clean.outcome.status);
      show("stderr", clean.outcome.err);
      ++failed;
      continue;
    }
    const std::vector<std::string> plans = sweep::plans(clean.counts, sample);
    std::uint64_t run_fired = 0, run_failed = 0;
    for (const std::string& plan : plans) {
      const sweep::Result faulty = sweep::run_with(run, plan);
      std::vector<std::string> problems = sweep::judge(run, clean.outcome, faulty.outcome, plan);
      if (faulty.counts.fired)
        ++run_fired;
      else if (faulty.outcome.status == 0)
        problems.push_back("the fault never happened");
      if (problems.empty()) {
        ++passed;
        continue;
      }
      ++failed;
      ++run_failed;
      std::printf("FAILED %s with %s (status %d):\n", run.name.c_str(), plan.c_str(),
                  faulty.outcome.status);
      for (const std::string& p : problems) std::printf("  - %s\n", p.c_str());
      show("stdout", faulty.outcome.out);
      show("stderr", faulty.outcome.err);
    }
    calls += clean.counts.total();
    fired += run_fired;
    std::printf("%-18s %4llu calls, %4zu faults, %4llu happened, %llu failed\n", run.name.c_str(),
                static_cast<unsigned long long>(clean.counts.total()), plans.size(),
                static_cast<unsigned long long>(run_fired),
                static_cast<unsigned long long>(run_failed));
    std::fflush(stdout);
  }
  std::printf("%llu calls swept, %llu faults happened\n", static_cast<unsigned long long>(calls),
              static_cast<unsigned long long>(fired));
  std::printf("%llu passed, %llu failed\n", static_cast<unsigned long long>(passed),
              static_cast<unsigned long long>(failed));
  return failed == 0 ? 0 : 1;
}
