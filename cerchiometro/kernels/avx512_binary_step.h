// The vector step of the AVX-512 kernels on binary digits, for digits of
// kDigitBits bits: eight terms in the eight 64-bit lanes of a vector, kGroups
// vectors of terms a pass, a long division a part, every term reading its
// digits straight from P_0 by a shift (see binary_power.h). Included only by
// the files built for AVX-512F, IFMA and VBMI2; sum_on_binary (driver.h)
// drives it.
#pragma once

#include <immintrin.h>

#include <algorithm>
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

  // One long division of eight lanes, held as the numerator of its next
  // step (the remainder shifted up and the digit below it) rather than as
  // its remainder, so that the step's chain is only the quotient's multiply,
  // its shift and the multiply that gives the next numerator: the double
  // shift that puts the next digit under it works on the numerator beside
  // the quotient's multiply, off the chain.
  struct NumeratorChain {
    __m512i m, shift;
    __m512i minus_d_up;  // 2^52 - d, times 2^kDigitBits (IFMA reads its low 52 bits)
    __m512i num;
  };
  using Chains = std::array<std::array<NumeratorChain, 4>, kGroups>;

  // Digits a round: their sums are gathered from the lanes together.
  static constexpr int kRound = 4;

  // Lane l's digit to the top of the lane: the window shifted left by
  // 64 - kDigitBits - 4l - o, for each offset o of the digit within its
  // first byte, one vector an offset (read by the shift itself, so that no
  // vector work goes into it).
  struct alignas(64) ToTop {
    std::array<std::array<std::uint64_t, kLanes>, 8> by_offset;
  };
  static constexpr ToTop to_top_table() {
    ToTop table{};
    for (int o = 0; o < 8; ++o)
      for (int l = 0; l < kLanes; ++l)
        table.by_offset[o][l] = static_cast<std::uint64_t>(64 - kDigitBits - 4 * l - o);
    return table;
  }
  static constexpr ToTop kToTop = to_top_table();

  // Digit k of the pass's terms, group by group, at the top of each lane
  // (junk below it). Term j's digit k is bits height - kDigitBits (k+1) + 4j
  // up of P_0: one 64-bit window a vector (each 32 bits, 4 bytes, above the
  // one before), each lane shifted 4 bits more than the one before. Past
  // the last digit, whose next numerator nobody reads, the window stays at
  // P_0's first byte.
  [[gnu::always_inline]] __attribute__((target("avx512f"))) static void digits_at_top(
      const BinaryPower& p, std::int64_t j0, std::int64_t k, __m512i (&high)[kGroups]) {
    const std::int64_t from = std::max<std::int64_t>(p.height - kDigitBits * (k + 1) + 4 * j0, 0);
    const __m512i to_top =
        _mm512_load_si512(kToTop.by_offset[static_cast<std::size_t>(from & 7)].data());
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
      std::uint64_t window = 0;
      std::memcpy(&window, p.bytes.data() + (from >> 3) + 4 * g, sizeof window);
      high[g] = _mm512_sllv_epi64(_mm512_set1_epi64(static_cast<std::int64_t>(window)), to_top);
    }
  }

  // Digit k of the pass's terms, each part's quotient digit added or taken
  // away, lane by lane; the chains move on to digit k+1's numerators. With
  // kShared, part t's chains all shift their quotients by shifts[t] (four
  // registers instead of twelve, which leaves room for the others).
  template <bool kShared>
  [[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) static __m512i
  digit_of_terms(const BinaryPower& p, Chains& chains, const __m512i (&shifts)[4], std::int64_t j0,
                 std::int64_t k) {
    __m512i next[kGroups];
    digits_at_top(p, j0, k + 1, next);
    __m512i delta = _mm512_setzero_si512();
#pragma GCC unroll 4
    for (int g = 0; g < kGroups; ++g) {
#pragma GCC unroll 4
      for (int t = 0; t < 4; ++t) {
        NumeratorChain& c = chains[g][t];
        // The numerator shifted up, the next digit below it; the junk above
        // bit 52 moves out.
        const __m512i up = _mm512_shldi_epi64(c.num, next[g], kDigitBits);
        const __m512i q =
            _mm512_srlv_epi64(_mm512_madd52hi_epu64(_mm512_setzero_si512(), c.num, c.m),
                              kShared ? shifts[t] : c.shift);
        // (num - q d) 2^kDigitBits + next digit, modulo 2^52.
        c.num = _mm512_madd52lo_epu64(up, q, c.minus_d_up);
        delta = t == 0 ? _mm512_add_epi64(delta, q) : _mm512_sub_epi64(delta, q);
      }
    }
    return delta;
  }

  // Adds `delta` (a kTerms quotients added and 3 kTerms taken away, each
  // below 2^kDigitBits) to sum k: a digit
  // there and a carry into the digit before, which a later digit or pass
  // settles in its turn (the first digit's carry is dropped: the sums stay
  // below 2^height).
  static void add_settled(std::span<std::int32_t> sums, std::int64_t k, std::int64_t delta) {
    const Split r = split_digit<kRadix>(sums[k] + delta);
    sums[k] = static_cast<std::int32_t>(r.digit);
    if (k > 0) sums[k - 1] += static_cast<std::int32_t>(r.carry);
  }

  // The lanes of four digits' vectors added up: digits 0 and 1 in lanes 0
  // and 1 of the result, digits 2 and 3 in lanes 4 and 5 (a tree of shuffles
  // and adds, half of what four horizontal sums take).
  [[gnu::always_inline]] __attribute__((target("avx512f"))) static __m512i lane_sums(__m512i d0,
                                                                                     __m512i d1,
                                                                                     __m512i d2,
                                                                                     __m512i d3) {
    // Even lanes digit 0 (or 2), odd lanes digit 1 (or 3), in each 128 bits.
    const __m512i p01 =
        _mm512_add_epi64(_mm512_unpacklo_epi64(d0, d1), _mm512_unpackhi_epi64(d0, d1));
    const __m512i p23 =
        _mm512_add_epi64(_mm512_unpacklo_epi64(d2, d3), _mm512_unpackhi_epi64(d2, d3));
    // 128-bit blocks: p01's first two added, its last two, then p23's.
    const __m512i blocks = _mm512_add_epi64(_mm512_shuffle_i64x2(p01, p23, 0b10001000),
                                            _mm512_shuffle_i64x2(p01, p23, 0b11011101));
    // Each pair of blocks added: digits 0 and 1 in the first, 2 and 3 in the third.
    return _mm512_add_epi64(blocks, _mm512_shuffle_i64x2(blocks, blocks, 0b10110001));
  }

  // The digits from k on, kRound a round so that one tree of lane sums
  // serves them all.
  template <bool kShared>
  [[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) static void
  digits_from(const BinaryPower& p, std::span<std::int32_t> sums, std::int64_t j0, std::int64_t k,
              Chains& chains, const __m512i (&shifts)[4]) {
    for (; k + kRound <= p.digits; k += kRound) {
      const __m512i d0 = digit_of_terms<kShared>(p, chains, shifts, j0, k);
      const __m512i d1 = digit_of_terms<kShared>(p, chains, shifts, j0, k + 1);
      const __m512i d2 = digit_of_terms<kShared>(p, chains, shifts, j0, k + 2);
      const __m512i d3 = digit_of_terms<kShared>(p, chains, shifts, j0, k + 3);
      alignas(64) std::array<std::int64_t, kLanes> total;
      _mm512_store_si512(total.data(), lane_sums(d0, d1, d2, d3));
      add_settled(sums, k, total[0]);
      add_settled(sums, k + 1, total[1]);
      add_settled(sums, k + 2, total[4]);
      add_settled(sums, k + 3, total[5]);
    }
    for (; k < p.digits; ++k)
      add_settled(sums, k,
                  _mm512_reduce_add_epi64(digit_of_terms<kShared>(p, chains, shifts, j0, k)));
  }

  // ---- The reciprocals of a pass, eight lanes at a time ----

  // Integers below 2^52 as doubles and back, through the double 2^52 whose
  // last bits they fill (no conversion instruction outside AVX-512F).
  [[gnu::always_inline]] __attribute__((target("avx512f"))) static __m512d as_double(__m512i x) {
    const __m512i two52 = _mm512_set1_epi64(0x4330000000000000);
    return _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(x, two52)),
                         _mm512_castsi512_pd(two52));
  }
  [[gnu::always_inline]] __attribute__((target("avx512f"))) static __m512i rounded(__m512d x) {
    const __m512i two52 = _mm512_set1_epi64(0x4330000000000000);
    return _mm512_sub_epi64(_mm512_castpd_si512(_mm512_add_pd(x, _mm512_castsi512_pd(two52))),
                            two52);
  }

  // Part t's divisors of the lanes of group g: 8j+1, 2(8j+4), 4(8j+5),
  // 4(8j+6), that is (8, 16, 32, 32) j + (1, 8, 20, 24).
  [[gnu::always_inline]] __attribute__((target("avx512f"))) static __m512i divisors_of(
      std::int64_t j0, int g, int t) {
    constexpr int kLogFactor[] = {3, 4, 5, 5};
    constexpr std::int64_t kOffset[] = {1, 8, 20, 24};
    const __m512i j = _mm512_add_epi64(_mm512_set1_epi64(j0 + kLanes * g),
                                       _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0));
    return _mm512_add_epi64(_mm512_slli_epi64(j, kLogFactor[t]), _mm512_set1_epi64(kOffset[t]));
  }

  // least_shift(d, 2^kDigitBits, 52) lane by lane: with L = ceil(log2 d) =
  // bit_width(d - 1), the numerators take L + kDigitBits bits, k = max(2L +
  // kDigitBits, 52). L from the exponent of d - 1 as a double (d = 1, whose
  // quotients come out zero at any shift, is taken as 2).
  [[gnu::always_inline]] __attribute__((target("avx512f"))) static __m512i least_shifts(__m512i d) {
    const __m512i below =
        _mm512_max_epu64(_mm512_sub_epi64(d, _mm512_set1_epi64(1)), _mm512_set1_epi64(1));
    const __m512i log_d =
        _mm512_add_epi64(rounded(_mm512_getexp_pd(as_double(below))), _mm512_set1_epi64(1));
    return _mm512_max_epi64(
        _mm512_add_epi64(_mm512_slli_epi64(log_d, 1), _mm512_set1_epi64(kDigitBits - 52)),
        _mm512_setzero_si512());
  }

  // The lanes where c d reaches reach * 2^52.
  [[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) static __mmask8 reaches(
      __m512i c, __m512i d, __m512i reach) {
    return _mm512_cmpge_epu64_mask(_mm512_madd52hi_epu64(_mm512_setzero_si512(), c, d), reach);
  }

  // Lane by lane, m = ceil(2^(52 + shift) / d), below 2^52 where 2^shift < d
  // (see reciprocal_at_shift). The double division lies within a quarter of
  // 2^(52 + shift) / d, so that rounded it gives the floor or the ceiling:
  // the ceiling where that one's product with d reaches 2^(52 + shift), that
  // is where the product's bits from 52 up (IFMA's high half) reach 2^shift,
  // and the next one where it does not. Lanes of d = 1 get 0.
  [[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) static __m512i multipliers(
      __m512i d, __m512i shift) {
    const __m512i one = _mm512_set1_epi64(1);
    const __m512d power = _mm512_castsi512_pd(
        _mm512_slli_epi64(_mm512_add_epi64(shift, _mm512_set1_epi64(1075)), 52));
    const __m512i m = rounded(_mm512_div_pd(power, as_double(d)));
    const __m512i chosen = _mm512_mask_blend_epi64(reaches(m, d, _mm512_sllv_epi64(one, shift)),
                                                   _mm512_add_epi64(m, one), m);
    return _mm512_mask_blend_epi64(_mm512_cmpeq_epi64_mask(d, one), chosen, _mm512_setzero_si512());
  }

  // The chains of a pass, from the first digit at the top of each lane, and
  // whether each part's chains share one shift, shifts[t]: the least shift
  // of the part's largest divisor, where every divisor of the part takes it,
  // as they do at every pass of the sizes the kernels cover (the tests check
  // it); otherwise, or when the tests ask for it, each lane keeps its own.
  [[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) static bool chains_of(
      std::int64_t j0, const __m512i (&first)[kGroups], Chains& chains, __m512i (&shifts)[4]) {
    const bool lane_shifts = settings_for_tests.binary_lane_shifts.load(std::memory_order_relaxed);
    const __m512i one = _mm512_set1_epi64(1);
    bool all_shared = !lane_shifts;
    __m512i d[kGroups][4];
    __m512i least[kGroups][4];
    for (int t = 0; t < 4; ++t) {
      __m512i largest = _mm512_setzero_si512();
      for (int g = 0; g < kGroups; ++g) {
        d[g][t] = divisors_of(j0, g, t);
        least[g][t] = least_shifts(d[g][t]);
        largest = _mm512_max_epu64(largest, least[g][t]);
      }
      shifts[t] = _mm512_set1_epi64(static_cast<std::int64_t>(_mm512_reduce_max_epu64(largest)));
      for (int g = 0; g < kGroups; ++g)
        all_shared =
            all_shared && _mm512_cmpgt_epu64_mask(d[g][t], _mm512_sllv_epi64(one, shifts[t])) ==
                              _mm512_cmpneq_epi64_mask(d[g][t], one);
    }
    const __m512i two52 = _mm512_set1_epi64(std::int64_t{1} << 52);
    for (int g = 0; g < kGroups; ++g)
      for (int t = 0; t < 4; ++t) {
        const __m512i shift = all_shared ? shifts[t] : least[g][t];
        // 2^52 - d (0 for d = 1, whose remainder is never read), times 2^kDigitBits.
        const __m512i minus_d =
            _mm512_mask_blend_epi64(_mm512_cmpeq_epi64_mask(d[g][t], one),
                                    _mm512_sub_epi64(two52, d[g][t]), _mm512_setzero_si512());
        chains[g][t] = {multipliers(d[g][t], shift), shift, _mm512_slli_epi64(minus_d, kDigitBits),
                        _mm512_srli_epi64(first[g], 64 - kDigitBits)};
      }
    return all_shared;
  }

  // Terms j0 to j0 + kTerms - 1 added into the sums, from the first digit
  // any of them has that is not zero.
  __attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) static void pass(
      const BinaryPower& p, std::span<std::int32_t> sums, std::int64_t j0) {
    std::int64_t k = (p.height - p.bits + 4 * j0) / kDigitBits;
    // Each chain starts from a zero remainder: its first numerator is the
    // first digit.
    __m512i first[kGroups];
    digits_at_top(p, j0, k, first);
    Chains chains;
    __m512i shifts[4];
    if (chains_of(j0, first, chains, shifts))
      digits_from<true>(p, sums, j0, k, chains, shifts);
    else
      digits_from<false>(p, sums, j0, k, chains, shifts);
  }

  // The settled sums into five-digit elements.
  static void to_elements(std::span<std::int32_t> sums, std::span<std::int32_t> elements) {
    to_elements_avx512(sums, kDigitBits, elements);
  }
};

}  // namespace decimale::kernels
