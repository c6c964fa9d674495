// fa_pi's series for the counts 2000, 10000 and 30000: the reference (the
// fourteen steps a term) and each fast kernel this CPU runs, in one process,
// then the speed-up of every kernel over the reference as a ratio of their
// times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/serie_veloce.h"

namespace {

using decimale::veloce::Nucleo;

const char* name_of(Nucleo nucleo) {
  switch (nucleo) {
    case Nucleo::riferimento:
      return "riferimento";
    case Nucleo::portabile:
      return "portabile";
    case Nucleo::avx2:
      return "avx2";
    case Nucleo::avx512:
      return "avx512";
  }
  return "?";
}

void series(benchmark::State& state, Nucleo nucleo, std::int32_t count) {
  const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
  // The six vectors fa_pi gives every kernel.
  std::vector<std::int32_t> pi(s), vp(s), vpm(s), vpq(s), rs1(s), rs2(s);
  std::int32_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    benchmark::DoNotOptimize(decimale::veloce::serie_con(
        nucleo, {pi, vp, vpm, vpq, rs1, rs2}, [&lines](std::int32_t, std::int32_t) { ++lines; }));
    benchmark::ClobberMemory();
  }
  state.counters["elements"] = static_cast<double>(s);
  state.counters["progress_lines"] = lines;
}

// Keeps each run's time per iteration, so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds_[run.run_name.function_name] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  [[nodiscard]] const std::map<std::string, double>& seconds() const { return seconds_; }

 private:
  std::map<std::string, double> seconds_;
};

std::string benchmark_name(Nucleo nucleo, std::int32_t count) {
  return std::string("fa_pi/") + name_of(nucleo) + "/" + std::to_string(count);
}

}  // namespace

int main(int argc, char** argv) {
  const std::int32_t counts[] = {2000, 10000, 30000};
  const Nucleo kernels[] = {Nucleo::riferimento, Nucleo::portabile, Nucleo::avx2, Nucleo::avx512};
  for (const std::int32_t count : counts) {
    for (const Nucleo nucleo : kernels) {
      if (!decimale::veloce::disponibile(nucleo)) continue;
      auto* b = benchmark::RegisterBenchmark(benchmark_name(nucleo, count).c_str(), series, nucleo,
                                             count);
      b->Unit(benchmark::kMillisecond)->UseRealTime();
      // The reference takes seconds to minutes: one iteration is enough.
      if (nucleo == Nucleo::riferimento) b->Iterations(1);
    }
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nSpeed-up over the reference (reference time / kernel time):\n");
  for (const std::int32_t count : counts) {
    const auto reference = reporter.seconds().find(benchmark_name(Nucleo::riferimento, count));
    if (reference == reporter.seconds().end()) continue;
    for (const Nucleo nucleo : {Nucleo::portabile, Nucleo::avx512}) {
      const auto kernel = reporter.seconds().find(benchmark_name(nucleo, count));
      if (kernel == reporter.seconds().end()) continue;
      std::printf("  count %6d  %-10s %8.1fx  (%.3f s against %.3f s)\n", count, name_of(nucleo),
                  reference->second / kernel->second, kernel->second, reference->second);
    }
  }
  std::printf(
      "Kernel fa_pi picks on this CPU for count 10000: %s\n",
      name_of(decimale::veloce::migliore(static_cast<std::size_t>(decimale::elementi_per(10000)))));
  benchmark::Shutdown();
  return 0;
}
