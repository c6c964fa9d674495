// The table of kernels and the choice among them.
#include "cerchiometro/kernels/table.h"

#include <algorithm>

#include "cerchiometro/kernels/binary_power.h"
#include "cerchiometro/kernels/division.h"

namespace decimale::kernels {
namespace {

// The reference, the fourteen steps a term of `fa_pi`.
std::int32_t sum_reference(const Vettori& v, const Avanzamento& avanza) {
  return serie_riferimento(v, avanza);
}

// The vector kernels exist only in x86-64 builds.
#if defined(QF_X86_KERNELS)
constexpr Entry kAvx2Entry = sum_avx2;
constexpr Entry kAvx512DecimalEntry = sum_avx512_decimal;
constexpr Entry kAvx512BinaryEntry = sum_avx512_binary;
constexpr Entry kAvx512BinaryNarrowEntry = sum_avx512_binary_narrow;
#else
constexpr Entry kAvx2Entry = nullptr;
constexpr Entry kAvx512DecimalEntry = nullptr;
constexpr Entry kAvx512BinaryEntry = nullptr;
constexpr Entry kAvx512BinaryNarrowEntry = nullptr;
#endif

// Which sizes each kernel's exact reciprocals cover: their numerators
// (remainder * radix + digit) against the bits of their multiplies.
bool covers_every_size(std::size_t) { return true; }
bool covers_portable(std::size_t s) { return reciprocals_exact(s, std::uint64_t{base} * base, 64); }
bool covers_avx2(std::size_t s) { return double_reciprocals_exact(s); }
bool covers_avx512_decimal(std::size_t s) { return reciprocals_exact(s, base, 52); }
// From 16 elements up P_0 and its margin fit in the bytes of a vector.
bool covers_avx512_binary(std::size_t s) {
  return s >= 16 && reciprocals_exact(s, std::uint64_t{1} << kWidestDigitBits, 52);
}
bool covers_avx512_binary_narrow(std::size_t s) {
  return s >= 16 && reciprocals_exact(s, std::uint64_t{1} << kNarrowestDigitBits, 52);
}

// The rows, the fastest first. The binary kernels need VBMI2's double shift
// besides IFMA, to put their binary digits together.
constexpr Features kAvx512Binary = kAvx512f | kAvx512ifma | kAvx512vbmi2;
constexpr Kernel kKernels[] = {
    {"avx512-binary", kAvx512Binary, covers_avx512_binary, kAvx512BinaryEntry},
    {"avx512-binary-narrow", kAvx512Binary, covers_avx512_binary_narrow, kAvx512BinaryNarrowEntry},
    {"avx512-decimal", kAvx512f | kAvx512ifma, covers_avx512_decimal, kAvx512DecimalEntry},
    {"avx2", kAvx2 | kFma, covers_avx2, kAvx2Entry},
    {"portable", 0, covers_portable, sum_portable},
    {"reference", 0, covers_every_size, sum_reference},
};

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
  const auto found = std::ranges::find(kKernels, name, &Kernel::name);
  return found != std::end(kKernels) ? found : nullptr;
}

const Kernel& choose(std::size_t s, Features cpu) {
  return *std::ranges::find_if(
      kKernels, [&](const Kernel& kernel) { return kernel.runs_on(cpu) && kernel.covers(s); });
}

const Kernel& choose(std::size_t s, Features cpu, const char* requested) {
  if (requested != nullptr)
    if (const Kernel* kernel = kernel_named(requested))
      if (kernel->runs_on(cpu) && kernel->covers(s)) return *kernel;
  return choose(s, cpu);
}

}  // namespace decimale::kernels
