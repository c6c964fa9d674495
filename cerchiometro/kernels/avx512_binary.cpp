// The AVX-512 kernel on binary digits of 28 bits (see avx512_binary_step.h),
// for the sizes whose divisors stay below 2^22, about 31,500 elements.
// Only the functions that use the vector instructions are built for
// AVX-512F, IFMA and VBMI2, through their target attributes; the kernel runs
// only where its row in the table says the CPU runs it.
#include <optional>

#include "cerchiometro/kernels/aligned_stack.h"
#include "cerchiometro/kernels/avx512_binary_step.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"

namespace decimale::kernels {
namespace {

// Nothing when the frame is not aligned and `misaligned` refuses it (see
// aligned_stack.h).
[[gnu::noinline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2")))
std::optional<std::int32_t>
sum(const Vettori& v, const Avanzamento& avanza, Misaligned misaligned) {
  if (misaligned == Misaligned::refuse && !stack_aligned(64)) return std::nullopt;
  return sum_on_binary<BinaryStep<kWidestDigitBits>>(v, avanza);
}

}  // namespace

std::int32_t sum_avx512_binary(const Vettori& v, const Avanzamento& avanza) {
  return with_aligned_stack<64>([&](Misaligned misaligned) { return sum(v, avanza, misaligned); });
}

}  // namespace decimale::kernels
