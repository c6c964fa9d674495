// The AVX-512 kernel on binary digits: P_0 once in binary (see
// binary_power.h), every term reading its digits from it by a shift,
// eight terms in the eight 64-bit lanes of a vector, kGroups vectors of
// terms a pass, a long division a part with 28-bit digits; the sums of the
// quotients in binary digits, turned into five-digit elements at the end.
// It works in the six vectors: P_0 in `vpm` (5^(5s-1) first in `vpq`), the
// sums in `rs1`, the digits in `pi`, and `vp` ends as zero as the
// reference's does.
// Only the functions that use the vector instructions are built for
// AVX-512F, IFMA and VBMI2, through their target attributes; the kernel runs
// only where its row in the table says the CPU runs it.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "cerchiometro/kernels/aligned_stack.h"
#include "cerchiometro/kernels/avx512_division.h"
#include "cerchiometro/kernels/binary_power.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"
#include "cerchiometro/kernels/to_elements.h"

namespace decimale::kernels {
namespace {

// Three vectors of terms a pass: a tenth faster than two at count 10000; four no
// longer fit in the registers. Each vector reads its window 4 bytes above the
// one before, within P_0's margin.
constexpr int kGroups = 3;
static_assert(4 * (kGroups - 1) + 8 <= static_cast<int>(kMarginBytes));
constexpr int kTerms = kLanes * kGroups;
constexpr std::int64_t kRadix = std::int64_t{1} << kDigitBits;
constexpr std::int64_t kDigitMask = kRadix - 1;

using Chains = std::array<std::array<Chain, 4>, kGroups>;

// Digit k of the pass's terms, each part's quotient digit added or taken
// away, lane by lane. Term j's digit k is bits height - 28 (k+1) + 4j up of
// P_0: one 64-bit window a vector (each 32 bits, 4 bytes, above the one
// before), each lane shifted 4 bits more than the one before.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) inline __m512i
digit_of_terms(const BinaryPower& p, Chains& chains, std::int64_t j0, std::int64_t k) {
  const std::int64_t from = p.height - kDigitBits * (k + 1) + 4 * j0;  // not below 0
  // Lane l's digit to the top of the lane: the window shifted left by
  // 36 - 4l - (the digit's offset within its first byte).
  const __m512i to_top = _mm512_sub_epi64(_mm512_set_epi64(8, 12, 16, 20, 24, 28, 32, 36),
                                          _mm512_set1_epi64(from & 7));
  __m512i delta = _mm512_setzero_si512();
#pragma GCC unroll 3
  for (int g = 0; g < kGroups; ++g) {
    std::uint64_t window = 0;
    std::memcpy(&window, p.bytes.data() + (from >> 3) + 4 * g, sizeof window);
    const __m512i high =
        _mm512_sllv_epi64(_mm512_set1_epi64(static_cast<std::int64_t>(window)), to_top);
#pragma GCC unroll 4
    for (int t = 0; t < 4; ++t) {
      Chain& c = chains[g][t];
      // (r << 28) | digit; the remainder's junk above bit 52 moves out.
      const __m512i q = divide(c, _mm512_shldi_epi64(c.r, high, kDigitBits));
      delta = t == 0 ? _mm512_add_epi64(delta, q) : _mm512_sub_epi64(delta, q);
    }
  }
  return delta;
}

// Adds `delta` (below 64 * 2^28 either way) to sum k: a digit there and a
// carry into the digit before, which a later digit or pass settles in its
// turn (the first digit's carry is dropped: the sums stay below 2^height).
inline void add_settled(std::span<std::int32_t> sums, std::int64_t k, std::int64_t delta) {
  const Split r = split_digit<kRadix>(sums[k] + delta);
  sums[k] = static_cast<std::int32_t>(r.digit);
  if (k > 0) sums[k - 1] += static_cast<std::int32_t>(r.carry);
}

// Terms j0 to j0 + kTerms - 1 added into the sums, from the first digit any of them
// has that is not zero, two digits a round so that one horizontal sum serves
// both.
__attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) void pass(const BinaryPower& p,
                                                                    std::span<std::int32_t> sums,
                                                                    std::int64_t j0) {
  Chains chains{};
  for (int g = 0; g < kGroups; ++g)
    for (int t = 0; t < 4; ++t)
      chains[g][t] = chain_of(lane_reciprocals<kLanes>(
          [&](int l) { return divisor(j0 + kLanes * g + l, t); }, std::uint64_t{kRadix}, 52));
  std::int64_t k = (p.height - p.bits + 4 * j0) / kDigitBits;
  for (; k + 1 < p.digits; k += 2) {
    const __m512i first = digit_of_terms(p, chains, j0, k);
    const __m512i second = digit_of_terms(p, chains, j0, k + 1);
    // Even lanes add up the first digit's, odd lanes the second's.
    const __m512i paired = _mm512_add_epi64(_mm512_unpacklo_epi64(first, second),
                                            _mm512_unpackhi_epi64(first, second));
    const __m256i four =
        _mm256_add_epi64(_mm512_castsi512_si256(paired), _mm512_extracti64x4_epi64(paired, 1));
    const __m128i two =
        _mm_add_epi64(_mm256_castsi256_si128(four), _mm256_extracti128_si256(four, 1));
    add_settled(sums, k, _mm_cvtsi128_si64(two));
    add_settled(sums, k + 1, _mm_extract_epi64(two, 1));
  }
  if (k < p.digits) add_settled(sums, k, _mm512_reduce_add_epi64(digit_of_terms(p, chains, j0, k)));
}

[[gnu::noinline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2")))
std::optional<std::int32_t>
sum(const Vettori& v, const Avanzamento& avanza, Misaligned misaligned) {
  if (misaligned == Misaligned::refuse && !stack_aligned(64)) return std::nullopt;
  const auto s = static_cast<std::int32_t>(v.pi.size());
  const BinaryPower p = binary_power(v.pi.size(), v.vpq, v.vpm);
  const std::span<std::int32_t> sums = v.rs1.first(static_cast<std::size_t>(p.digits));

  // The first term's first part is P_0 itself (its divisor 1 gets a zero
  // reciprocal).
  for (std::int64_t k = 0; k < p.digits; ++k)
    sums[k] = static_cast<std::int32_t>(bits_from(p, p.height - kDigitBits * (k + 1)) & kDigitMask);
  // P_j is not zero while 4j is below P_0's bit count.
  const std::int64_t terms = (p.bits + 3) / 4;
  for (std::int64_t j0 = 0; j0 < terms; j0 += kTerms) {
    write_progress(j0, std::min<std::int64_t>(kTerms, terms - j0), s, avanza);
    pass(p, sums, j0);
  }
  settle<kRadix>(sums);
  to_elements_avx512(sums, v.pi);
  std::ranges::fill(v.vp, 0);
  return static_cast<std::int32_t>(terms);
}

}  // namespace

std::int32_t sum_avx512_binary(const Vettori& v, const Avanzamento& avanza, std::int32_t) {
  return with_aligned_stack<64>([&](Misaligned misaligned) { return sum(v, avanza, misaligned); });
}

}  // namespace decimale::kernels
