// One run of the pi series in six vectors of the test's own, with its terms
// count and progress lines, shared by the tests of the reference and of the
// fast kernels.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cerchiometro/kernels/table.h"

namespace serie_run {

using Vec = std::vector<std::int32_t>;

struct SeriesRun {
  Vec pi;
  Vec vp;
  std::int32_t terms = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> lines;  // (j, s)
};

// Runs a kernel as fa_pi runs it in the module's vectors. The series must not
// rely on cleared vectors: every one starts full of digits.
inline SeriesRun run_kernel(const decimale::kernels::Kernel& kernel, std::size_t s) {
  SeriesRun run;
  run.pi.assign(s, 99999);
  run.vp.assign(s, 12345);
  Vec vpm(s, 99999), vpq(s, 1), rs1(s, 54321), rs2(s, 99999);
  run.terms =
      kernel.entry({run.pi, run.vp, vpm, vpq, rs1, rs2},
                   [&run](std::int32_t j, std::int32_t n) { run.lines.emplace_back(j, n); });
  return run;
}

// The table's row of that name.
inline const decimale::kernels::Kernel& row(std::string_view name) {
  const decimale::kernels::Kernel* kernel = decimale::kernels::kernel_named(name);
  if (kernel == nullptr) throw std::invalid_argument("no kernel " + std::string(name));
  return *kernel;
}

// The reference is slow; each size is summed once per test process.
inline const SeriesRun& reference(std::size_t s) {
  static std::map<std::size_t, SeriesRun> runs;
  auto found = runs.find(s);
  if (found == runs.end()) found = runs.emplace(s, run_kernel(row("reference"), s)).first;
  return found->second;
}

}  // namespace serie_run
