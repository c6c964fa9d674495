// fa_pi's series for the counts 2000, 10000 and 30000: the reference (the
// fourteen steps a term) and each fast kernel this CPU runs, in one process,
// then the speed-up of every kernel over the reference and of the vector
// kernels over the portable one, as ratios of their median times (run with
// --benchmark_repetitions=N for a median of N runs), e.g.
//   fa_pi_bench --benchmark_filter='portable|avx2' --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/table.h"

namespace {

using decimale::kernels::Kernel;

void series(benchmark::State& state, const Kernel* kernel, std::int32_t count) {
  const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
  // The six vectors fa_pi gives every kernel.
  std::vector<std::int32_t> pi(s), vp(s), vpm(s), vpq(s), rs1(s), rs2(s);
  std::int32_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    benchmark::DoNotOptimize(kernel->entry({pi, vp, vpm, vpq, rs1, rs2},
                                           [&lines](std::int32_t, std::int32_t) { ++lines; }));
    benchmark::ClobberMemory();
  }
  state.counters["elements"] = static_cast<double>(s);
  state.counters["progress_lines"] = lines;
}

// Keeps each run's time per iteration, so that the ratios of the median
// times can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      if (run.run_type == Run::RT_Iteration)
        seconds_[run.run_name.function_name].push_back(seconds);
      // With --benchmark_report_aggregates_only only the aggregates come here.
      else if (run.aggregate_name == "median")
        medians_[run.run_name.function_name] = seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The median of the benchmark's repetitions, if it ran.
  [[nodiscard]] std::optional<double> median(const std::string& name) const {
    if (const auto given = medians_.find(name); given != medians_.end()) return given->second;
    const auto found = seconds_.find(name);
    if (found == seconds_.end()) return std::nullopt;
    std::vector<double> times = found->second;
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 != 0 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> seconds_;
  std::map<std::string, double> medians_;
};

std::string benchmark_name(std::string_view kernel, std::int32_t count) {
  return "fa_pi/" + std::string(kernel) + "/" + std::to_string(count);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t counts[] = {2000, 10000, 30000};
  const decimale::kernels::Features cpu = decimale::kernels::cpu_features();
  for (const std::int32_t count : counts) {
    for (const Kernel& kernel : decimale::kernels::kernels()) {
      const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
      if (!kernel.runs_on(cpu) || !kernel.covers(s)) continue;
      auto* b = benchmark::RegisterBenchmark(benchmark_name(kernel.name, count).c_str(), series,
                                             &kernel, count);
      b->Unit(benchmark::kMillisecond)->UseRealTime();
      // The reference takes seconds to minutes: one iteration is enough.
      if (kernel.name == "reference") b->Iterations(1);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Median times of each kernel and of the baseline, and their ratio.
  const auto ratios = [&](const char* title, std::string_view baseline) {
    std::printf("\n%s\n", title);
    for (const std::int32_t count : counts) {
      const auto base_time = reporter.median(benchmark_name(baseline, count));
      if (!base_time) continue;
      for (const Kernel& kernel : decimale::kernels::kernels()) {
        if (kernel.name == baseline || kernel.name == "reference") continue;
        const auto time = reporter.median(benchmark_name(kernel.name, count));
        if (!time) continue;
        std::printf("  count %6d  %-15s %8.2fx  (%.3f s against %.3f s)\n", count,
                    std::string(kernel.name).c_str(), *base_time / *time, *time, *base_time);
      }
    }
  };
  ratios("Speed-up over the reference (median reference time / median kernel time):", "reference");
  ratios("Speed-up over the portable kernel (median portable time / median kernel time):",
         "portable");
  const auto s = static_cast<std::size_t>(decimale::elementi_per(10000));
  std::printf("Kernel fa_pi picks on this CPU for count 10000: %s\n",
              std::string(decimale::kernels::choose(s, cpu).name).c_str());
  benchmark::Shutdown();
  return 0;
}
