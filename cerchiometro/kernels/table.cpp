// The table of kernels and the choice among them.
#include "cerchiometro/kernels/table.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "cerchiometro/kernels/binary_power.h"
#include "cerchiometro/kernels/division.h"
#include "support/run.h"

namespace decimale::kernels {
namespace {

// The vector kernels exist only in x86-64 builds; elsewhere their rows stay,
// without an entry.
#if defined(QF_X86_KERNELS)
#define QF_X86_ONLY(entry) entry
#else
#define QF_X86_ONLY(entry) nullptr
#endif

// What the binary kernels need: VBMI2's double shift besides IFMA, to put
// their binary digits together.
constexpr Features kAvx512Binary = kAvx512f | kAvx512ifma | kAvx512vbmi2;

// The rows, the fastest first. Each covers the sizes where its reciprocals
// are exact: their numerators (remainder * radix + digit) against the bits
// of their multiplies. The binary kernels need 16 elements or more, for P_0
// and its margin to fit in the bytes of a vector.
constexpr Kernel kKernels[] = {
    {"avx512-binary", kAvx512Binary,
     [](std::size_t s) {
       return s >= 16 && reciprocals_exact(s, std::uint64_t{1} << kWidestDigitBits, 52);
     },
     QF_X86_ONLY(sum_avx512_binary)},
    {"avx512-binary-narrow", kAvx512Binary,
     [](std::size_t s) {
       return s >= 16 && reciprocals_exact(s, std::uint64_t{1} << kNarrowestDigitBits, 52);
     },
     QF_X86_ONLY(sum_avx512_binary_narrow)},
    {"avx512-decimal", kAvx512f | kAvx512ifma,
     [](std::size_t s) { return reciprocals_exact(s, base, 52); }, QF_X86_ONLY(sum_avx512_decimal)},
    {"avx2", kAvx2 | kFma, [](std::size_t s) { return double_reciprocals_exact(s); },
     QF_X86_ONLY(sum_avx2)},
    {"portable", 0,
     [](std::size_t s) { return reciprocals_exact(s, std::uint64_t{base} * base, 64); },
     sum_portable},
    // The fourteen steps a term of `fa_pi`, for every size.
    {"reference", 0, [](std::size_t) { return true; }, serie_riferimento},
};

#undef QF_X86_ONLY

}  // namespace

Features cpu_features() {
#if defined(QF_X86_KERNELS)
  // Each check includes the operating system's support for the registers.
  Features cpu = 0;
  if (__builtin_cpu_supports("avx2")) cpu |= kAvx2;
  if (__builtin_cpu_supports("fma")) cpu |= kFma;
  if (__builtin_cpu_supports("avx512f")) cpu |= kAvx512f;
  if (__builtin_cpu_supports("avx512ifma")) cpu |= kAvx512ifma;
  if (__builtin_cpu_supports("avx512vbmi2")) cpu |= kAvx512vbmi2;
  return cpu;
#else
  return 0;
#endif
}

std::span<const Kernel> kernels() { return kKernels; }

const Kernel* kernel_named(std::string_view name) {
  const auto found = std::find_if(std::begin(kKernels), std::end(kKernels),
                                  [name](const Kernel& kernel) { return kernel.name == name; });
  return found != std::end(kKernels) ? found : nullptr;
}

const Kernel& choose(std::size_t s, Features cpu) {
  return *std::find_if(std::begin(kKernels), std::end(kKernels), [&](const Kernel& kernel) {
    return kernel.runs_on(cpu) && kernel.covers(s);
  });
}

const Kernel* requested_kernel(Features cpu, const char* requested) {
  if (requested == nullptr || *requested == '\0') return nullptr;
  if (const Kernel* kernel = kernel_named(requested))
    if (kernel->runs_on(cpu)) return kernel;
  std::vector<support::SettingRow> rows;
  for (const Kernel& kernel : kKernels) rows.push_back({kernel.name, kernel.runs_on(cpu)});
  support::setting_error("cerchiometro", "QF_PI_KERNEL", requested, rows);
}

const Kernel& choose(std::size_t s, Features cpu, const Kernel* requested) {
  if (requested != nullptr && requested->runs_on(cpu) && requested->covers(s)) return *requested;
  return choose(s, cpu);
}

const Kernel* kernel_in_setting() {
  static const Kernel* const kernel = requested_kernel(cpu_features(), std::getenv("QF_PI_KERNEL"));
  return kernel;
}

}  // namespace decimale::kernels
