// The kernels that sum the series behind `fa_pi`, as one table.
//
// What the fourteen steps of a term compute, written with P = P_j, the power
// term held in `vp` at the start of term j (an integer in units of the last
// place), is exactly
//   pi += floor(P/(8j+1)) - floor(P/(16j+8)) - floor(P/(32j+20)) - floor(P/(32j+24))
//   P_(j+1) = floor(P/16)
// modulo base^s, because floor(floor(x/a)/b) = floor(x/(a*b)) folds the
// divisions by 2, 2 and 4 into the divisors and every addition is exact
// modulo base^s. The fast kernels compute these quotients by long division
// with a precomputed reciprocal of each divisor (exact, no correction step),
// run several terms in one pass over the digits (see driver.h), and add the
// quotients into per-position sums settled into digits. The result is the
// reference's `pi`, element for element, and `vp` ends as the reference
// leaves it.
//
// A row per kernel, the fastest first: its name, the CPU features it needs,
// the sizes its exact reciprocals cover, and its entry. The CPU's choice for
// s elements is the first row that runs on the CPU and covers s; the last
// row, the reference, runs everywhere and covers every size.
//
// A kernel is added as one file with its entry (declared below) and one row
// in table.cpp, its file named in cerchiometro/CMakeLists.txt. A vector
// kernel's file holds its step, handed to the driver in one of the two
// shapes driver.h describes: on five-digit elements (sum_on_elements) or on
// binary digits (sum_on_binary); the driver does P_0, the progress lines,
// the passes and the settling. The portable kernel, plain 64-bit integers,
// keeps two elements to a limb of 10^10 and its sums in 64 bits, settled
// only at the end, which neither shape holds: it builds P_0 in limbs itself
// and takes its passes, progress lines and settling from the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cerchiometro/decimale.h"

namespace decimale::kernels {

// CPU features a kernel may need, as bits of a set (with the operating
// system's support for the wide registers).
using Features = std::uint32_t;
inline constexpr Features kAvx2 = 1U << 0;
inline constexpr Features kFma = 1U << 1;
inline constexpr Features kAvx512f = 1U << 2;
inline constexpr Features kAvx512ifma = 1U << 3;
inline constexpr Features kAvx512vbmi2 = 1U << 4;
inline constexpr Features kEveryFeature = (1U << 5) - 1;

// This CPU's features; none off x86-64.
[[nodiscard]] Features cpu_features();

// Sums the series into `v.pi`, writing the progress lines through `avanza`;
// returns the number of terms summed. A kernel works in the six vectors it
// is given and a few kilobytes of stack: it allocates nothing and throws
// nothing. It leaves `pi` and `vp` as the reference leaves them; the other
// four are scratch. A vector kernel is its step, handed to the driver in
// one of the two shapes driver.h describes (on five-digit elements or on
// binary digits), which does the rest.
using Entry = std::int32_t (*)(const Vettori& v, const Avanzamento& avanza);

struct Kernel {
  std::string_view name;          // as QF_PI_KERNEL, the tests and benchmarks name it
  Features needs;                 // the CPU features it runs on
  bool (*covers)(std::size_t s);  // whether its reciprocals are exact for s elements
  Entry entry;                    // nullptr where this build lacks the kernel

  [[nodiscard]] bool runs_on(Features cpu) const {
    return entry != nullptr && (needs & cpu) == needs;
  }
};

// The rows, the fastest first, the reference last.
[[nodiscard]] std::span<const Kernel> kernels();

// The row of that name, or nullptr.
[[nodiscard]] const Kernel* kernel_named(std::string_view name);

// The first row that runs on `cpu` and covers s elements.
[[nodiscard]] const Kernel& choose(std::size_t s, Features cpu);

// The row `requested` names (nullptr or empty for none, then nullptr). A
// name of no row that runs on `cpu` ends the run with status 2 and the names
// of the table on standard error: a misspelt setting must not measure
// another kernel.
[[nodiscard]] const Kernel* requested_kernel(Features cpu, const char* requested);

// `requested` (nullptr for none) when it covers s, and otherwise
// choose(s, cpu).
[[nodiscard]] const Kernel& choose(std::size_t s, Features cpu, const Kernel* requested);

// The row the environment variable QF_PI_KERNEL names on this CPU, read on
// the first call, as requested_kernel: a benchmark compares the kernels of
// one machine on the whole program so. The program calls it at its start,
// so that a wrong setting ends the run before any dialogue.
[[nodiscard]] const Kernel* kernel_in_setting();

// The kernels' entries (one file each; the AVX2 and AVX-512 ones built only
// for x86-64, for their instruction sets).
std::int32_t sum_portable(const Vettori& v, const Avanzamento& avanza);
std::int32_t sum_avx2(const Vettori& v, const Avanzamento& avanza);
std::int32_t sum_avx512_decimal(const Vettori& v, const Avanzamento& avanza);
std::int32_t sum_avx512_binary(const Vettori& v, const Avanzamento& avanza);
std::int32_t sum_avx512_binary_narrow(const Vettori& v, const Avanzamento& avanza);

}  // namespace decimale::kernels
