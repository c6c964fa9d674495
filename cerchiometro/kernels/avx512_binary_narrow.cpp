// The AVX-512 kernel on binary digits past the 28-bit kernel's sizes: the
// same step (avx512_binary_step.h) on the widest digits whose reciprocals
// stay exact for the size, from 27 bits down to 17. A bit less a digit
// costs a few percent, where the element kernel would take 2.5 times as long.
// Only the functions that use the vector instructions are built for
// AVX-512F, IFMA and VBMI2, through their target attributes; the kernel runs
// only where its row in the table says the CPU runs it.
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "cerchiometro/kernels/aligned_stack.h"
#include "cerchiometro/kernels/avx512_binary_step.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"

namespace decimale::kernels {
namespace {

constexpr int kWidest = kWidestDigitBits - 1;

// Nothing when the frame is not aligned and `misaligned` refuses it (see
// aligned_stack.h).
template <int kBits>
[[gnu::noinline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2")))
std::optional<std::int32_t>
sum(const Vettori& v, const Avanzamento& avanza, Misaligned misaligned) {
  if (misaligned == Misaligned::refuse && !stack_aligned(64)) return std::nullopt;
  return sum_on_binary<BinaryStep<kBits>>(v, avanza);
}

using Sum = std::optional<std::int32_t> (*)(const Vettori&, const Avanzamento&, Misaligned);

// sum<kWidest - i> for i = 0, 1, ..., down to the narrowest digits.
template <std::size_t... kNarrower>
constexpr std::array<Sum, sizeof...(kNarrower)> sums_by_width(std::index_sequence<kNarrower...>) {
  return {sum<kWidest - static_cast<int>(kNarrower)>...};
}
constexpr auto kSums = sums_by_width(std::make_index_sequence<kWidest - kNarrowestDigitBits + 1>());

}  // namespace

std::int32_t sum_avx512_binary_narrow(const Vettori& v, const Avanzamento& avanza) {
  const int asked = settings_for_tests.binary_digit_bits.load(std::memory_order_relaxed);
  const int widest = asked > 0 ? std::clamp(asked, kNarrowestDigitBits, kWidest) : kWidest;
  const int bits = binary_digit_bits(v.pi.size(), widest);
  const Sum chosen = kSums[static_cast<std::size_t>(kWidest - bits)];
  return with_aligned_stack<64>(
      [&](Misaligned misaligned) { return chosen(v, avanza, misaligned); });
}

}  // namespace decimale::kernels
