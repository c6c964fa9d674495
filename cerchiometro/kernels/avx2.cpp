// The AVX2 kernel: one five-digit element per step, four terms in the four
// double-precision lanes of a vector, kTerms terms per pass. It works in
// `pi` (the sums) and `vp` (the power term) and nothing else.
//
// Every division is a long division in doubles whose values are all
// integers below 2^51, so every step is exact: the numerator r * base + x
// comes from one fused multiply-add; the quotient q is the floor of the
// numerator times the divisor's reciprocal rounded up, a product that the
// default rounding to nearest keeps in [q, q + 1) for every numerator below
// d * base (see double_reciprocal); and the new remainder numerator - q * d
// comes from one more fused multiply-add, whose exact value, an integer
// below d, is its rounded value.
// Only the functions that use the vector instructions are built for AVX2
// and FMA, through their target attribute: the inline functions of the
// headers this file includes stay built for any CPU, so that the linker can
// keep any copy of them. The kernel runs only where its row in the table
// says the CPU runs it.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <optional>

#include "cerchiometro/kernels/aligned_stack.h"
#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"

namespace decimale::kernels {
namespace {

constexpr int kLane = 4;
// A pass is kStretches stretches of kGroups vectors of terms. The power terms of
// a stretch come from its first one, P_h, element by element: lane l of its
// vector g divides P_h by 16^(kLane g + l) with a running remainder, whose
// numerator (remainder * base + element) stays below
// 16^(kStretchTerms - 1) * base < 2^45, exact in a double; the division by
// a power of 16 is a multiplication by its exact inverse, then the floor.
// The next stretch's first power term (and after the last stretch the power
// term that replaces P_j0 in `vp`) is one more such chain, in 64-bit
// integers, whose numerators stay below 16^kStretchTerms * base < 2^49.
constexpr int kGroups = 2;
constexpr int kStretchTerms = kLane * kGroups;
constexpr int kBaseBits = std::bit_width(static_cast<std::uint32_t>(base));  // base < 2^17
static_assert(4 * (kStretchTerms - 1) + kBaseBits <= 53);
static_assert(4 * kStretchTerms + kBaseBits <= 64);
// Two stretches: the pass's 4 * kGroups * kStretches division chains, each
// four dependent steps long, are independent, and enough of them are in
// flight to keep the multipliers busy.
constexpr int kStretches = 2;
constexpr int kTerms = kStretchTerms * kStretches;

// The sums live in `pi`, settled every few hundred passes.
static_assert(safe_passes(kTerms) >= 100);

// The divisors of a pass and their reciprocals: chain (h, g, t) divides the
// terms of stretch h's vector g by their part t's divisors, lane by lane.
struct Divisors {
  alignas(32) double inv[kStretches][kGroups][4][kLane];
  alignas(32) double d[kStretches][kGroups][4][kLane];
};

// Lane l of a stretch's vector g divides by 16^(kLane g + l): it multiplies
// by `scale`, the exact power 16^-(kLane g + l), takes the floor and keeps
// the remainder modulo `step`, 16^(kLane g + l).
struct Powers {
  alignas(32) double scale[kGroups][kLane];
  alignas(32) double step[kGroups][kLane];
};

constexpr Powers powers_of_16() {
  Powers pw{};
  double power = 1;
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kLane; ++l) {
      pw.step[g][l] = power;
      pw.scale[g][l] = 1 / power;
      power *= 16;
    }
  return pw;
}
constexpr Powers kPowers = powers_of_16();

// The power terms of a pass at one element: P_j0 / 16^(kStretchTerms h +
// kLane g + l) in lane l of x[h][g].
struct Terms {
  __m256d x[kStretches][kGroups];
};

// The sum of the four lanes: integers whose total lies below 2^53.
__attribute__((target("avx2,fma"))) std::int64_t lane_sum(__m256d x) {
  const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(x), _mm256_extractf128_pd(x, 1));
  return _mm_cvtsd_si64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

// One pass over the elements from lo: four divisions a term, one per part,
// or with kPairs two, one per pair of parts (see Pair).
template <bool kPairs>
__attribute__((target("avx2,fma"))) void pass(std::span<std::int32_t> pi, std::span<std::int32_t> p,
                                              std::size_t lo, std::int64_t j0) {
  constexpr int kChains = kPairs ? 2 : 4;  // division chains a vector of terms
  const std::size_t s = pi.size();
  const __m256d radix = _mm256_set1_pd(base);
  Divisors divisors;
  alignas(32) double factors[kStretches][kGroups][2][kLane];
  for (int h = 0; h < kStretches; ++h)
    for (int g = 0; g < kGroups; ++g)
      for (int t = 0; t < kChains; ++t)
        for (int l = 0; l < kLane; ++l) {
          const std::int64_t j = j0 + kStretchTerms * h + kLane * g + l;
          std::uint64_t d = 0;
          if constexpr (kPairs) {
            const Pair pair = pair_of(j, t);
            d = pair.multiple;
            factors[h][g][t][l] = static_cast<double>(pair.factor);
          } else {
            d = divisor(j, t);
          }
          const DoubleReciprocal rec = double_reciprocal(d);
          divisors.inv[h][g][t][l] = rec.inv;
          divisors.d[h][g][t][l] = rec.d;
        }
  // The running remainders of the division chains, of the power-term
  // chains, and of each stretch's chain to the next one's first power term.
  __m256d r[kStretches][kGroups][kChains];
  __m256d r_powers[kStretches][kGroups];
  std::uint64_t r_stretches[kStretches];
  for (int h = 0; h < kStretches; ++h) {
    r_stretches[h] = 0;
    for (int g = 0; g < kGroups; ++g) {
      r_powers[h][g] = _mm256_setzero_pd();
      for (int t = 0; t < kChains; ++t) r[h][g][t] = _mm256_setzero_pd();
    }
  }
  constexpr std::uint64_t kRemainderMask = (std::uint64_t{1} << (4 * kStretchTerms)) - 1;

  // The pass's power terms at element i, P_j0 / 16^k for k from 0 to
  // kTerms - 1, and P_(j0 + kTerms), which replaces P_j0 in `vp`. The
  // loop forms them one element ahead of the divisions that use them, so
  // that the two kinds of chains overlap.
  const auto powers_at = [&](std::size_t i) __attribute__((target("avx2,fma"))) {
    Terms xs;
    std::uint64_t x = static_cast<std::uint64_t>(p[i]);
    for (int h = 0; h < kStretches; ++h) {
      const __m256d first = _mm256_set1_pd(static_cast<double>(static_cast<std::int32_t>(x)));
      for (int g = 0; g < kGroups; ++g) {
        const __m256d n = _mm256_fmadd_pd(r_powers[h][g], radix, first);
        xs.x[h][g] = _mm256_floor_pd(_mm256_mul_pd(n, _mm256_load_pd(kPowers.scale[g])));
        r_powers[h][g] = _mm256_fnmadd_pd(xs.x[h][g], _mm256_load_pd(kPowers.step[g]), n);
      }
      const std::uint64_t n = r_stretches[h] * base + x;
      x = n >> (4 * kStretchTerms);
      r_stretches[h] = n & kRemainderMask;
    }
    p[i] = static_cast<std::int32_t>(x);
    return xs;
  };
  // The pass's terms at one element, given their power terms there: the
  // first parts' quotients less the three others' (or the pairs' quotients
  // times their factors), summed over the lanes.
  const auto divide_at = [&](const Terms& xs) __attribute__((target("avx2,fma"))) {
    __m256d delta = _mm256_setzero_pd();
    __m256d taken = _mm256_setzero_pd();
    for (int h = 0; h < kStretches; ++h)
      for (int g = 0; g < kGroups; ++g) {
        __m256d q[kChains];
        for (int t = 0; t < kChains; ++t) {
          const __m256d num = _mm256_fmadd_pd(r[h][g][t], radix, xs.x[h][g]);
          q[t] = _mm256_floor_pd(_mm256_mul_pd(num, _mm256_load_pd(divisors.inv[h][g][t])));
          r[h][g][t] = _mm256_fnmadd_pd(q[t], _mm256_load_pd(divisors.d[h][g][t]), num);
        }
        if constexpr (kPairs) {
          // Quotients times factors: integers below 2^53, exact.
          delta = _mm256_fmadd_pd(q[0], _mm256_load_pd(factors[h][g][0]), delta);
          taken = _mm256_fmadd_pd(q[1], _mm256_load_pd(factors[h][g][1]), taken);
        } else {
          delta = _mm256_add_pd(
              delta, _mm256_sub_pd(_mm256_sub_pd(q[0], q[1]), _mm256_add_pd(q[2], q[3])));
        }
      }
    return lane_sum(_mm256_sub_pd(delta, taken));
  };

  Terms xs = powers_at(lo);
  for (std::size_t i = lo; i < s; ++i) {
    const Terms here = xs;
    if (i + 1 < s) xs = powers_at(i + 1);
    const std::int64_t delta = divide_at(here);
    if constexpr (kPairs) {
      add_digit_and_carry<base>(pi, i, delta);  // a digit here, a carry before
    } else {
      pi[i] += static_cast<std::int32_t>(delta);
    }
  }

  if constexpr (kPairs) {
    std::array<std::array<std::uint64_t, kTerms>, 2> remainders;
    for (int h = 0; h < kStretches; ++h)
      for (int g = 0; g < kGroups; ++g)
        for (int t = 0; t < kChains; ++t) {
          alignas(32) double lanes[kLane];
          _mm256_store_pd(lanes, r[h][g][t]);
          for (int l = 0; l < kLane; ++l)
            remainders[t][kStretchTerms * h + kLane * g + l] = static_cast<std::uint64_t>(lanes[l]);
        }
    add_pair_corrections(pi, j0, remainders);
  }
}

// The kernel's step, as sum_on_elements drives it.
struct Step {
  static constexpr int kTerms = decimale::kernels::kTerms;
  static bool pairs_exact(std::uint64_t d) { return double_reciprocal_exact(d); }
  template <bool kPairs>
  __attribute__((target("avx2,fma"))) static void pass(std::span<std::int32_t> pi,
                                                       std::span<std::int32_t> p, std::size_t lo,
                                                       std::int64_t j0) {
    decimale::kernels::pass<kPairs>(pi, p, lo, j0);
  }
};

// Nothing when the frame is not aligned and `misaligned` refuses it (see
// aligned_stack.h).
[[gnu::noinline]] __attribute__((target("avx2,fma"))) std::optional<std::int32_t> sum(
    const Vettori& v, const Avanzamento& avanza, Misaligned misaligned) {
  if (misaligned == Misaligned::refuse && !stack_aligned(32)) return std::nullopt;
  return sum_on_elements<Step>(v, avanza);
}

}  // namespace

std::int32_t sum_avx2(const Vettori& v, const Avanzamento& avanza) {
  return with_aligned_stack<32>([&](Misaligned misaligned) { return sum(v, avanza, misaligned); });
}

}  // namespace decimale::kernels
