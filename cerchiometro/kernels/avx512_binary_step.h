// The vector step of the AVX-512 kernels on binary digits, for digits of
// kDigitBits bits: eight terms in the eight 64-bit lanes of a vector, kGroups
// vectors of terms a pass, a long division a part, every term reading its
// digits straight from P_0 by a shift (see binary_power.h). Included only by
// the files built for AVX-512F, IFMA and VBMI2; sum_on_binary (driver.h)
// drives it.
#pragma once

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "cerchiometro/kernels/avx512_division.h"
#include "cerchiometro/kernels/binary_power.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/to_elements.h"

namespace decimale::kernels {

template <int kBits>
struct BinaryStep {
  static_assert(kBits >= kNarrowestDigitBits && kBits <= kWidestDigitBits);
  static constexpr int kDigitBits = kBits;

  // Three vectors of terms a pass: a tenth faster than two at count 10000;
  // four no longer fit in the registers. Each vector reads its window 4
  // bytes above the one before, within P_0's margin.
  static constexpr int kGroups = 3;
  static_assert(4 * (kGroups - 1) + 8 <= static_cast<int>(kMarginBytes));
  static constexpr int kTerms = kLanes * kGroups;
  static constexpr std::int64_t kRadix = std::int64_t{1} << kDigitBits;

  using Chains = std::array<std::array<Chain, 4>, kGroups>;

  // Digit k of the pass's terms, each part's quotient digit added or taken
  // away, lane by lane. Term j's digit k is bits height - kDigitBits (k+1) +
  // 4j up of P_0: one 64-bit window a vector (each 32 bits, 4 bytes, above
  // the one before), each lane shifted 4 bits more than the one before.
  [[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) static __m512i
  digit_of_terms(const BinaryPower& p, Chains& chains, std::int64_t j0, std::int64_t k) {
    const std::int64_t from = p.height - kDigitBits * (k + 1) + 4 * j0;  // not below 0
    // Lane l's digit to the top of the lane: the window shifted left by
    // 64 - kDigitBits - 4l - (the digit's offset within its first byte).
    constexpr std::int64_t kTop = 64 - kDigitBits;
    const __m512i to_top =
        _mm512_sub_epi64(_mm512_set_epi64(kTop - 28, kTop - 24, kTop - 20, kTop - 16, kTop - 12,
                                          kTop - 8, kTop - 4, kTop),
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
        // (r << kDigitBits) | digit; the remainder's junk above bit 52 moves out.
        const __m512i q = divide(c, _mm512_shldi_epi64(c.r, high, kDigitBits));
        delta = t == 0 ? _mm512_add_epi64(delta, q) : _mm512_sub_epi64(delta, q);
      }
    }
    return delta;
  }

  // Adds `delta` (below 64 * 2^kDigitBits either way) to sum k: a digit
  // there and a carry into the digit before, which a later digit or pass
  // settles in its turn (the first digit's carry is dropped: the sums stay
  // below 2^height).
  static void add_settled(std::span<std::int32_t> sums, std::int64_t k, std::int64_t delta) {
    const Split r = split_digit<kRadix>(sums[k] + delta);
    sums[k] = static_cast<std::int32_t>(r.digit);
    if (k > 0) sums[k - 1] += static_cast<std::int32_t>(r.carry);
  }

  // Terms j0 to j0 + kTerms - 1 added into the sums, from the first digit
  // any of them has that is not zero, two digits a round so that one
  // horizontal sum serves both.
  __attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) static void pass(
      const BinaryPower& p, std::span<std::int32_t> sums, std::int64_t j0) {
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
    if (k < p.digits)
      add_settled(sums, k, _mm512_reduce_add_epi64(digit_of_terms(p, chains, j0, k)));
  }

  // The settled sums into five-digit elements.
  static void to_elements(std::span<std::int32_t> sums, std::span<std::int32_t> elements) {
    to_elements_avx512(sums, kDigitBits, elements);
  }
};

}  // namespace decimale::kernels
