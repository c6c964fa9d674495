// fa_pi's series timed without Google Benchmark, for the builds that lack it
// (the Windows one, run under Wine): for each count, the reference and each
// fast kernel this CPU runs, the median of several runs in this one process,
// then the speed-up of every kernel over the reference. The runs take turns
// (reference, then each kernel, round after round), so that a busy spell of
// the machine slows them alike instead of one of them.
//
//   fa_pi_tempi [runs [counts...]]      default: 3 runs, counts 2000 10000
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/table.h"

namespace {

using decimale::kernels::Kernel;

// Seconds of one series with the six vectors fa_pi gives every kernel.
double seconds_of(const Kernel& kernel, std::int32_t count) {
  const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
  std::vector<std::int32_t> pi(s), vp(s), vpm(s), vpq(s), rs1(s), rs2(s);
  const auto start = std::chrono::steady_clock::now();
  (void)kernel.entry({pi, vp, vpm, vpq, rs1, rs2}, [](std::int32_t, std::int32_t) {});
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  std::vector<std::int32_t> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(static_cast<std::int32_t>(std::atoi(argv[i])));
  if (counts.empty()) counts = {2000, 10000};
  std::printf("Median of %d runs; speed-up = reference time / kernel time\n", runs);
  for (const std::int32_t count : counts) {
    // The reference first, then every kernel this CPU runs for the count.
    const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
    std::vector<const Kernel*> rows{decimale::kernels::kernel_named("reference")};
    for (const Kernel& kernel : decimale::kernels::kernels())
      if (kernel.name != "reference" && kernel.runs_on(decimale::kernels::cpu_features()) &&
          kernel.covers(s))
        rows.push_back(&kernel);
    std::vector<std::vector<double>> times(rows.size());
    for (int round = 0; round < runs; ++round)
      for (std::size_t k = 0; k < rows.size(); ++k) times[k].push_back(seconds_of(*rows[k], count));
    const double reference = median(times[0]);
    std::printf("  count %6d  %-15s %9.4f s\n", count, "reference", reference);
    for (std::size_t k = 1; k < rows.size(); ++k) {
      const double kernel = median(times[k]);
      std::printf("  count %6d  %-15s %9.4f s  speed-up %6.2fx\n", count,
                  std::string(rows[k]->name).c_str(), kernel, reference / kernel);
    }
  }
  return 0;
}
