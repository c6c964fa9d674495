// The AVX-512 kernel on five-digit elements: one element per step, eight
// terms in the eight 64-bit lanes of a vector, kGroups vectors of terms per
// pass. It works in `pi` (the sums) and `vp` (the power term) and nothing
// else. Every product is a 52-bit IFMA multiply: numerators (remainder *
// 10^5 + element) stay below 2^50, so the reciprocals are exact and the
// remainders need no masking (IFMA reads only the low 52 bits of its
// factors).
// Only the functions that use the vector instructions are built for AVX-512F
// and IFMA, through their target attribute: the inline functions of the
// headers this file includes stay built for any CPU, so that the linker can
// keep any copy of them. The kernel runs only where its row in the table
// says the CPU runs it.
#include <immintrin.h>

#include <array>
#include <optional>

#include "cerchiometro/kernels/aligned_stack.h"
#include "cerchiometro/kernels/avx512_division.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"

namespace decimale::kernels {
namespace {

// Vectors of terms per pass: two keep enough independent chains in flight
// to cover the multiply latency.
constexpr int kGroups = 2;
constexpr int kTerms = kLanes * kGroups;

// The sums live in `pi`, settled every few hundred passes.
static_assert(safe_passes(kTerms) >= 100);

// The power-term chains of one vector: lane l holds floor(P / 16^(l+1)) of
// the element it is given, P being the vector's first power term.
struct Powers {
  __m512i shift, mask;
  __m512i r;
};

// The power-term chains of a vector, before its pass's first element.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) inline Powers first_powers() {
  return {_mm512_set_epi64(32, 28, 24, 20, 16, 12, 8, 4),
          _mm512_set_epi64(0xFFFFFFFF, 0xFFFFFFF, 0xFFFFFF, 0xFFFFF, 0xFFFF, 0xFFF, 0xFF, 0xF),
          _mm512_setzero_si512()};
}

// Lanes 0 to 7 of one vector of terms at an element: P, P/16 ... P/16^7,
// where `first` holds P's element; `first` then becomes P/16^8's.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) inline __m512i terms_at(
    Powers& pw, __m512i& first, __m512i radix) {
  const __m512i n = _mm512_madd52lo_epu64(first, pw.r, radix);
  const __m512i shifted = _mm512_srlv_epi64(n, pw.shift);
  pw.r = _mm512_and_si512(n, pw.mask);
  const __m512i x = _mm512_alignr_epi64(shifted, first, 7);
  first = _mm512_permutexvar_epi64(_mm512_set1_epi64(7), shifted);
  return x;
}

// A pass of four divisions a term, one per part (past the pairs' reach).
__attribute__((target("avx512f,avx512ifma"))) void pass_by_parts(std::span<std::int32_t> pi,
                                                                 std::span<std::int32_t> p,
                                                                 std::size_t lo, std::int64_t j0) {
  const std::size_t s = pi.size();
  const __m512i radix = _mm512_set1_epi64(base);
  const __m512i zero = _mm512_setzero_si512();
  std::array<std::array<Chain, 4>, kGroups> chains{};
  std::array<Powers, kGroups> powers{};
  for (int g = 0; g < kGroups; ++g) {
    for (int t = 0; t < 4; ++t)
      chains[g][t] = chain_of(lane_reciprocals<kLanes>(
          [&](int l) { return divisor(j0 + kLanes * g + l, t); }, base, 52));
    powers[g] = first_powers();
  }
  // The first term's part P_0 / 1 is P_0 itself: its reciprocal gives zeros.
  if (j0 == 0) pi[0] += 40000;

  for (std::size_t i = lo; i < s; ++i) {
    __m512i first = _mm512_set1_epi64(p[i]);
    __m512i delta = zero;
    for (int g = 0; g < kGroups; ++g) {
      const __m512i x = terms_at(powers[g], first, radix);
      for (int t = 0; t < 4; ++t) {
        Chain& c = chains[g][t];
        const __m512i q = divide(c, _mm512_madd52lo_epu64(x, c.r, radix));
        delta = t == 0 ? _mm512_add_epi64(delta, q) : _mm512_sub_epi64(delta, q);
      }
    }
    // The pass's sixteen terms at this element, within what a pass may add
    // to a sum (see safe_passes).
    pi[i] += static_cast<std::int32_t>(_mm512_reduce_add_epi64(delta));
    p[i] = static_cast<std::int32_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(first)));
  }
}

// The division chain of one vector of terms for a pair of parts, with the
// pair's factor (see Pair).
struct PairChain {
  Chain chain;
  __m512i factor;
};

// A pass of two divisions a term, one per pair of parts (see Pair).
__attribute__((target("avx512f,avx512ifma"))) void pass_by_pairs(std::span<std::int32_t> pi,
                                                                 std::span<std::int32_t> p,
                                                                 std::size_t lo, std::int64_t j0) {
  const std::size_t s = pi.size();
  const __m512i radix = _mm512_set1_epi64(base);
  const __m512i zero = _mm512_setzero_si512();
  std::array<std::array<PairChain, 2>, kGroups> chains{};
  std::array<Powers, kGroups> powers{};
  for (int g = 0; g < kGroups; ++g) {
    for (int c = 0; c < 2; ++c) {
      const std::int64_t j = j0 + kLanes * g;
      alignas(64) std::array<std::uint64_t, kLanes> factor;
      for (int l = 0; l < kLanes; ++l) factor[l] = pair_of(j + l, c).factor;
      chains[g][c] = {chain_of(lane_reciprocals<kLanes>(
                          [&](int l) { return pair_of(j + l, c).multiple; }, base, 52)),
                      _mm512_load_si512(factor.data())};
    }
    powers[g] = first_powers();
  }

  for (std::size_t i = lo; i < s; ++i) {
    __m512i first = _mm512_set1_epi64(p[i]);
    __m512i added = zero;
    __m512i taken = zero;
    for (int g = 0; g < kGroups; ++g) {
      const __m512i x = terms_at(powers[g], first, radix);
      PairChain& a = chains[g][0];
      PairChain& b = chains[g][1];
      const __m512i qa = divide(a.chain, _mm512_madd52lo_epu64(x, a.chain.r, radix));
      const __m512i qb = divide(b.chain, _mm512_madd52lo_epu64(x, b.chain.r, radix));
      // Quotient times factor: below base * 2^20, exact in IFMA's 52 bits.
      added = _mm512_madd52lo_epu64(added, qa, a.factor);
      taken = _mm512_madd52lo_epu64(taken, qb, b.factor);
    }
    // The sixteen terms at this element, a digit here and a carry into the
    // element before.
    add_digit_and_carry<base>(pi, i, _mm512_reduce_add_epi64(_mm512_sub_epi64(added, taken)));
    p[i] = static_cast<std::int32_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(first)));
  }

  std::array<std::array<std::uint64_t, kTerms>, 2> remainders;
  for (int g = 0; g < kGroups; ++g)
    for (int c = 0; c < 2; ++c) {
      alignas(64) std::array<std::uint64_t, kLanes> lanes;
      _mm512_store_si512(lanes.data(), chains[g][c].chain.r);
      for (int l = 0; l < kLanes; ++l) remainders[c][kLanes * g + l] = lanes[l] & kMask52;
    }
  add_pair_corrections(pi, j0, remainders);
}

// The kernel's step, as sum_on_elements drives it.
struct Step {
  static constexpr int kTerms = decimale::kernels::kTerms;

  static bool pairs_exact(std::uint64_t d) { return reciprocal_exact(d, base, 52); }

  // One pass over the elements from lo, by pairs of parts or by parts.
  template <bool kPairs>
  __attribute__((target("avx512f,avx512ifma"))) static void pass(std::span<std::int32_t> pi,
                                                                 std::span<std::int32_t> p,
                                                                 std::size_t lo, std::int64_t j0) {
    if constexpr (kPairs)
      pass_by_pairs(pi, p, lo, j0);
    else
      pass_by_parts(pi, p, lo, j0);
  }
};

// Nothing when the frame is not aligned and `misaligned` refuses it (see
// aligned_stack.h).
[[gnu::noinline]] __attribute__((target("avx512f,avx512ifma"))) std::optional<std::int32_t> sum(
    const Vettori& v, const Avanzamento& avanza, Misaligned misaligned) {
  if (misaligned == Misaligned::refuse && !stack_aligned(64)) return std::nullopt;
  return sum_on_elements<Step>(v, avanza);
}

}  // namespace

std::int32_t sum_avx512_decimal(const Vettori& v, const Avanzamento& avanza) {
  return with_aligned_stack<64>([&](Misaligned misaligned) { return sum(v, avanza, misaligned); });
}

}  // namespace decimale::kernels
