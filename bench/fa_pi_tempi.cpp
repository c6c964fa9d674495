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
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/serie_veloce.h"

namespace {

using decimale::veloce::Nucleo;

// Seconds of one series with the six vectors fa_pi gives every kernel.
double seconds_of(Nucleo nucleo, std::int32_t count) {
  const auto s = static_cast<std::size_t>(decimale::elementi_per(count));
  std::vector<std::int32_t> pi(s), vp(s), vpm(s), vpq(s), rs1(s), rs2(s);
  const auto start = std::chrono::steady_clock::now();
  (void)decimale::veloce::serie_con(nucleo, {pi, vp, vpm, vpq, rs1, rs2},
                                    [](std::int32_t, std::int32_t) {});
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
  std::vector<Nucleo> nuclei{Nucleo::riferimento};
  for (const Nucleo nucleo : {Nucleo::portabile, Nucleo::avx2, Nucleo::avx512})
    if (decimale::veloce::disponibile(nucleo)) nuclei.push_back(nucleo);
  for (const std::int32_t count : counts) {
    std::vector<std::vector<double>> times(nuclei.size());
    for (int round = 0; round < runs; ++round)
      for (std::size_t k = 0; k < nuclei.size(); ++k)
        times[k].push_back(seconds_of(nuclei[k], count));
    const double reference = median(times[0]);
    std::printf("  count %6d  %-11s %9.4f s\n", count, "riferimento", reference);
    for (std::size_t k = 1; k < nuclei.size(); ++k) {
      const double kernel = median(times[k]);
      std::printf("  count %6d  %-11s %9.4f s  speed-up %6.2fx\n", count,
                  decimale::veloce::nome(nuclei[k]), kernel, reference / kernel);
    }
  }
  return 0;
}
