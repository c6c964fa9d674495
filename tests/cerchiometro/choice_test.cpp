// The table of kernels: which row the program takes for a size on a CPU,
// and the rows' names as QF_PI_KERNEL gives them.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/table.h"
#include "run_program.h"
#include "serie_run.h"

namespace {

using decimale::kernels::choose;
using decimale::kernels::cpu_features;
using decimale::kernels::Features;
using decimale::kernels::Kernel;
using decimale::kernels::kernels;
using serie_run::row;

// Every feature set, the CPU's own among them.
std::vector<Features> every_feature_set() {
  std::vector<Features> sets;
  for (Features cpu = 0; cpu <= decimale::kernels::kEveryFeature; ++cpu) sets.push_back(cpu);
  return sets;
}

// The largest size a kernel covers, found by bisection below 2^31 (0 if it
// covers none up there, 2^31 - 1 if it covers them all): each kernel
// covers every size from its first one up to its largest.
std::size_t largest_covered(const Kernel& kernel) {
  std::size_t lo = 16;  // covered by every kernel
  std::size_t hi = std::size_t{1} << 31;
  if (!kernel.covers(lo)) return 0;
  if (kernel.covers(hi - 1)) return hi - 1;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    (kernel.covers(mid) ? lo : hi) = mid;
  }
  return lo;
}

// Sizes across every kernel's edges: the smallest ones, the program's
// sizes, a few past each row's largest size, and the largest the program
// allocates.
std::vector<std::size_t> sizes_to_check() {
  std::vector<std::size_t> sizes;
  for (std::size_t s = 1; s <= 40; ++s) sizes.push_back(s);
  for (const std::int32_t count : {0, 2000, 10000, 30000, 31449, 31450, 2147483647})
    sizes.push_back(static_cast<std::size_t>(decimale::elementi_per(count)));
  for (const Kernel& kernel : kernels()) {
    const std::size_t top = largest_covered(kernel);
    for (std::size_t s = top > 2 ? top - 2 : 1; s <= top + 2; ++s) sizes.push_back(s);
  }
  return sizes;
}

TEST(Choice, IsTheFirstRowThatRunsAndCoversTheSize) {
  const std::vector<std::size_t> sizes = sizes_to_check();
  for (const Features cpu : every_feature_set())
    for (const std::size_t s : sizes) {
      const Kernel& chosen = choose(s, cpu);
      const std::string where = "features " + std::to_string(cpu) + ", s = " + std::to_string(s);
      EXPECT_TRUE(chosen.runs_on(cpu)) << chosen.name << ", " << where;
      EXPECT_TRUE(chosen.covers(s)) << chosen.name << ", " << where;
      for (const Kernel& earlier : kernels()) {
        if (&earlier == &chosen) break;
        EXPECT_FALSE(earlier.runs_on(cpu) && earlier.covers(s))
            << earlier.name << " comes before " << chosen.name << ", " << where;
      }
    }
}

TEST(Choice, TheReferenceIsLastAndTakesWhatNoOtherRowCan) {
  const Kernel& last = kernels().back();
  EXPECT_EQ(last.name, "reference");
  for (const Features cpu : every_feature_set()) {
    EXPECT_TRUE(last.runs_on(cpu));
    EXPECT_EQ(choose(2147483647, cpu).name, "reference") << "past every exact reciprocal";
  }
}

TEST(Choice, EveryRowHasOneNameAndAnEntryWhereTheBuildHasIt) {
  for (const Kernel& kernel : kernels()) {
    EXPECT_EQ(decimale::kernels::kernel_named(kernel.name), &kernel) << kernel.name;
    // On a CPU with every feature, a row runs exactly where the build has it.
    EXPECT_EQ(kernel.runs_on(decimale::kernels::kEveryFeature), kernel.entry != nullptr)
        << kernel.name;
  }
  EXPECT_NE(row("portable").entry, nullptr) << "the portable kernel is built everywhere";
}

// Where a kernel starts or stops covering. The sizes are the largest the
// reciprocals of each kernel's multiplies keep exact: remainder * radix +
// digit against 2^50 (IFMA, 52 bits, with radix 2^28 or 10^5), 2^51 (AVX2's
// doubles) or 2^63 (64-bit limbs of 10^10).
TEST(Choice, KernelsStartAndStopCoveringAtTheirEdges) {
  struct Case {
    const char* why;
    const char* kernel;
    std::size_t elements;
    bool covers;
  };
  const Case cases[] = {
      {"too few bytes for P_0 and its margin", "avx512-binary", 15, false},
      {"the binary kernel's first size", "avx512-binary", 16, true},
      {"count 31449, the last the binary kernel serves", "avx512-binary", 31475, true},
      {"the binary kernel's last size", "avx512-binary", 31507, true},
      {"one past: divisors reach 2^22", "avx512-binary", 31508, false},
      {"count 31450, past the binary kernel", "avx512-binary", 31525, false},
      {"the narrow binary kernel's first size", "avx512-binary-narrow", 16, true},
      {"below it", "avx512-binary-narrow", 15, false},
      {"where the binary kernel stops", "avx512-binary-narrow", 31508, true},
      {"count 100000", "avx512-binary-narrow", 100070, true},
      {"its last size: 17-bit digits", "avx512-binary-narrow", 64527753, true},
      {"one past it", "avx512-binary-narrow", 64527754, false},
      {"the element kernel at one element", "avx512-decimal", 1, true},
      {"the element kernel past the binary one", "avx512-decimal", 31508, true},
      {"the element kernel's last size", "avx512-decimal", 84577816, true},
      {"one past it", "avx512-decimal", 84577817, false},
      {"the portable kernel's last size", "portable", 6928614, true},
      {"one past it", "portable", 6928615, false},
      {"the AVX2 kernel's last size", "avx2", 169155634, true},
      {"one past it", "avx2", 169155635, false},
  };
  for (const Case& c : cases) EXPECT_EQ(row(c.kernel).covers(c.elements), c.covers) << c.why;
}

TEST(Choice, TakesTheNextRowWhereOneStopsOrTheCpuLacksAFeature) {
  constexpr Features kAvx512 = decimale::kernels::kAvx512f | decimale::kernels::kAvx512ifma;
  constexpr Features kAvx2 = decimale::kernels::kAvx2 | decimale::kernels::kFma;
  constexpr Features kAll = decimale::kernels::kEveryFeature;
  struct Case {
    const char* why;
    std::size_t elements;
    Features cpu;
    const char* expected;
  };
  const Case cases[] = {
      {"binary digits from 16 elements", 16, kAll, "avx512-binary"},
      {"below: five-digit elements", 15, kAll, "avx512-decimal"},
      {"the binary kernel's last size", 31507, kAll, "avx512-binary"},
      {"one past: narrower binary digits", 31508, kAll, "avx512-binary-narrow"},
      {"count 100000: narrower binary digits", 100070, kAll, "avx512-binary-narrow"},
      {"the narrow binary kernel's last size", 64527753, kAll, "avx512-binary-narrow"},
      {"one past: five-digit elements", 64527754, kAll, "avx512-decimal"},
      {"without VBMI2: five-digit elements", 10075, kAvx512 | kAvx2, "avx512-decimal"},
      {"without IFMA: AVX2", 10075, kAll & ~decimale::kernels::kAvx512ifma, "avx2"},
      {"AVX2 without FMA: portable", 10075, decimale::kernels::kAvx2, "portable"},
      {"past the element kernel: AVX2", 84577817, kAll, "avx2"},
      {"no vector features: portable", 10075, 0, "portable"},
      {"past the portable kernel: the reference", 6928615, 0, "reference"},
      {"past AVX2 with AVX2: the reference", 169155635, kAvx2, "reference"},
  };
  for (const Case& c : cases) {
    // Off x86-64 the build has no vector kernel, whatever the features say.
    if (!row(c.expected).runs_on(kAll)) continue;
    EXPECT_EQ(choose(c.elements, c.cpu).name, c.expected) << c.why;
  }
}

TEST(Choice, ANamedKernelRunsOnlyWhereItCoversTheSize) {
  const std::size_t s = 10075;
  const Features cpu = cpu_features();
  const auto if_it_runs = [&](const char* name) {
    return row(name).runs_on(cpu) ? std::string_view(name) : std::string_view();
  };
  struct Case {
    const char* why;
    const char* requested;
    std::size_t elements;
    std::string_view expected;
  };
  const Case cases[] = {
      {"no variable", nullptr, s, choose(s, cpu).name},
      {"empty: the CPU's choice", "", s, choose(s, cpu).name},
      {"portable runs everywhere", "portable", s, "portable"},
      {"the reference runs everywhere", "reference", s, "reference"},
      {"avx2 where the CPU has it", "avx2", s, if_it_runs("avx2")},
      {"avx512-decimal where the CPU has it", "avx512-decimal", s, if_it_runs("avx512-decimal")},
      {"avx512-binary where the CPU has it", "avx512-binary", s, if_it_runs("avx512-binary")},
      {"avx512-binary-narrow where the CPU has it", "avx512-binary-narrow", s,
       if_it_runs("avx512-binary-narrow")},
      {"a kernel whose reciprocals do not cover the size", "portable", 10000000,
       choose(10000000, cpu).name},
      {"the binary kernel below its sizes", "avx512-binary", 15,
       if_it_runs("avx512-binary").empty() ? std::string_view() : choose(15, cpu).name},
  };
  for (const Case& c : cases) {
    if (c.expected.empty()) continue;  // a kernel this CPU lacks: the next test's
    const Kernel* requested = decimale::kernels::requested_kernel(cpu, c.requested);
    EXPECT_EQ(choose(c.elements, cpu, requested).name, c.expected) << c.why;
  }
}

// A setting that names no kernel the CPU runs ends the run, whether the name
// is no row's or a row's the CPU lacks: status 2, and on standard error the
// name asked for and the names of the table.
TEST(Choice, ANameNoKernelThisCpuRunsEndsTheRun) {
  struct Case {
    const char* why;
    const char* requested;
    Features cpu;
  };
  const Case cases[] = {
      {"not a row's name", "avx512", cpu_features()},
      {"a misspelt row", "avx512-binray", cpu_features()},
      {"an Italian name is not one of the names", "portabile", cpu_features()},
      {"names are matched whole", "avx", cpu_features()},
      {"case matters", "AVX2", cpu_features()},
      {"a kernel the CPU lacks", "avx2", 0},
      {"an AVX-512 kernel on a CPU with AVX2 alone", "avx512-decimal",
       decimale::kernels::kAvx2 | decimale::kernels::kFma},
  };
  for (const Case& c : cases) {
    std::string names;
    std::string here;
    for (const Kernel& kernel : kernels()) {
      names += (names.empty() ? "" : ", ") + std::string(kernel.name);
      if (kernel.runs_on(c.cpu)) here += (here.empty() ? "" : ", ") + std::string(kernel.name);
    }
    const e2e::Outcome out =
        e2e::run_in_child([&] { (void)decimale::kernels::requested_kernel(c.cpu, c.requested); });
    EXPECT_EQ(out.err, "cerchiometro: QF_PI_KERNEL=\"" + std::string(c.requested) +
                           "\" non nomina nulla che giri su questo processore\nnomi noti: " +
                           names + "\nsu questo processore: " + here + "\n")
        << c.why;
    EXPECT_EQ(out.out, "") << c.why;
    EXPECT_EQ(out.status, 2) << c.why;
  }
}

TEST(Choice, TheBinaryAndElementKernelsAgreeAtTheBinaryKernelsEdges) {
  // Too large for the reference here; the AVX-512 kernels share only the
  // driver and the division step, and divide different digits. At the edge
  // the 28-bit digits' largest numerators reach just below 2^50; the
  // narrower digits' edges are checked on their reciprocals (kernels_test).
  const Features cpu = cpu_features();
  if (!row("avx512-binary").runs_on(cpu) || !row("avx512-decimal").runs_on(cpu))
    GTEST_SKIP() << "this CPU or build lacks the AVX-512 kernels";
  struct Case {
    const char* why;
    const char* kernel;
    std::size_t elements;
  };
  const Case cases[] = {
      {"the 28-bit digits' last size", "avx512-binary", 31507},
      {"one past: 27-bit digits", "avx512-binary-narrow", 31508},
  };
  for (const Case& c : cases) {
    const serie_run::SeriesRun binary = serie_run::run_kernel(row(c.kernel), c.elements);
    const serie_run::SeriesRun elements = serie_run::run_kernel(row("avx512-decimal"), c.elements);
    EXPECT_EQ(binary.pi, elements.pi) << c.why;
    EXPECT_EQ(binary.vp, elements.vp) << c.why;
    EXPECT_EQ(binary.terms, elements.terms) << c.why;
    EXPECT_EQ(binary.lines, elements.lines) << c.why;
  }
}

}  // namespace
