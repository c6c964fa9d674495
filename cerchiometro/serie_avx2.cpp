// The AVX2 kernel: one five-digit element per step, four terms in the four
// double-precision lanes of a vector, kTermini terms per pass. It works in
// `pi` (the sums) and `vp` (the power term) and nothing else.
//
// Every division is a long division in doubles whose values are all integers
// below 2^51, so every step is exact: the numerator r * base + x comes from
// one fused multiply-add, the quotient is floor(numerator * inv) with inv the
// divisor's reciprocal rounded up (exact for every numerator below
// d * base, see reciproco_doppio), and the new remainder numerator - q * d
// comes from one fused multiply-add too, rounded once from its exact value,
// which is an integer below d.
// This file is built with AVX2 and FMA enabled; it runs only after
// disponibile(Nucleo::avx2) said yes.
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <limits>

#include "cerchiometro/serie_comune.h"
#include "cerchiometro/serie_veloce.h"

namespace decimale::veloce {
namespace {

constexpr int kLane = 4;
// Vectors of terms per pass. Their 4 * kGruppi division chains are
// independent, which covers the latency of a chain's four dependent steps.
constexpr int kGruppi = 2;
constexpr int kTermini = kLane * kGruppi;

// The power terms of a pass come from its first one, P_j0, element by
// element: lane l of group g divides by 16^(kLane g + l) with a running
// remainder, whose numerator (remainder * base + element) stays below
// 16^(kTermini - 1) * base < 2^45, exact in a double. P_(j0 + kTermini) is
// one more such chain, in 64-bit integers: below 16^kTermini * base < 2^49.
static_assert(4 * kTermini + 17 <= 64);
static_assert(4 * (kTermini - 1) + 17 <= 53);

// The sums live in `pi` as one 32-bit integer per element. A pass adds to an
// element at most kTermini quotients and takes away at most 3 kTermini, each
// below base; settled sums lie from 0 to base - 1. So after n passes a sum
// lies within [-n * 3 kTermini (base-1), base - 1 + n * kTermini (base-1)],
// which stays inside 32 bits for n up to kPassiSicuri.
constexpr std::int64_t kMassimoPerPasso = std::int64_t{3} * kTermini * (base - 1);
constexpr std::int32_t kPassiSicuri = static_cast<std::int32_t>(
    (std::int64_t{std::numeric_limits<std::int32_t>::max()} - base) / kMassimoPerPasso);
static_assert(kPassiSicuri >= 1);
static_assert(-std::int64_t{kPassiSicuri} * kMassimoPerPasso >=
              std::numeric_limits<std::int32_t>::min());

// The division chain of one vector of terms for one of the four parts.
struct Catena {
  __m256d inv, d;
  __m256d r;  // running remainders, below d
};

// The power-term chain of one vector: lane l divides by 16^shift_l.
struct Potenze {
  __m256d scala;  // 16^-shift, exact
  __m256d passo;  // 16^shift
  __m256d r;      // running remainders, below 16^shift
};

// The sum of the four lanes, an integer of at most 3 kTermini * base.
inline std::int32_t somma_corsie(__m256d x) {
  const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(x), _mm256_extractf128_pd(x, 1));
  return _mm_cvtsd_si32(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

}  // namespace

std::int32_t serie_avx2(const Vettori& v, const Avanzamento& avanza,
                        std::int32_t passi_tra_riporti) {
  const std::span<std::int32_t> pi = v.pi;
  const std::span<std::int32_t> p = v.vp;  // P_j0, element by element
  const std::size_t s = pi.size();
  const std::int32_t passi =
      passi_tra_riporti <= 0 ? kPassiSicuri : std::min(passi_tra_riporti, kPassiSicuri);
  const __m256d radix = _mm256_set1_pd(base);

  // P_0 = 4: 40000 in element 1. The first term's part P_0 / 1 is summed
  // like every other part: its reciprocal is exactly 1.
  std::ranges::fill(p, 0);
  p[0] = 40000;
  std::ranges::fill(pi, 0);

  std::size_t lo = 0;
  std::int64_t j0 = 0;
  std::int64_t terms = 0;
  std::int32_t passi_senza_riporto = 0;
  for (;;) {
    while (lo < s && p[lo] == 0) ++lo;
    if (lo == s) break;
    const std::uint64_t value =
        valore_limitato(std::span<const std::int32_t>(p).subspan(lo), base, std::uint64_t{1} << 62);
    const std::int64_t live = termini_vivi(value, kTermini);
    righe_blocco(j0, live, static_cast<std::int32_t>(s), avanza);
    terms = j0 + live;
    if (passi_senza_riporto == passi) {
      normalizza(pi);
      passi_senza_riporto = 0;
    }

    std::array<std::array<Catena, 4>, kGruppi> catene{};
    std::array<Potenze, kGruppi> potenze{};
    for (int g = 0; g < kGruppi; ++g) {
      for (int t = 0; t < 4; ++t) {
        std::array<double, kLane> inv{}, d{};
        for (int l = 0; l < kLane; ++l) {
          const ReciprocoDoppio rec = reciproco_doppio(divisore(j0 + kLane * g + l, t));
          inv[l] = rec.inv;
          d[l] = rec.d;
        }
        catene[g][t] = {_mm256_loadu_pd(inv.data()), _mm256_loadu_pd(d.data()),
                        _mm256_setzero_pd()};
      }
      std::array<double, kLane> scala{}, passo{};
      for (int l = 0; l < kLane; ++l) {
        const int shift = 4 * (kLane * g + l);
        scala[l] = std::ldexp(1.0, -shift);
        passo[l] = std::ldexp(1.0, shift);
      }
      potenze[g] = {_mm256_loadu_pd(scala.data()), _mm256_loadu_pd(passo.data()),
                    _mm256_setzero_pd()};
    }
    std::uint64_t p_rest = 0;  // the remainder of P_j0's chain to P_(j0 + kTermini)
    constexpr std::uint64_t kMascheraResto = (std::uint64_t{1} << (4 * kTermini)) - 1;

    for (std::size_t i = lo; i < s; ++i) {
      const std::int32_t x = p[i];
      const __m256d first = _mm256_set1_pd(static_cast<double>(x));
      __m256d delta = _mm256_setzero_pd();
      for (int g = 0; g < kGruppi; ++g) {
        // Terms j0 + 4g .. j0 + 4g + 3 at this element: P_j0 / 16^(4g + l).
        Potenze& pw = potenze[g];
        const __m256d n = _mm256_fmadd_pd(pw.r, radix, first);
        const __m256d xs = _mm256_floor_pd(_mm256_mul_pd(n, pw.scala));
        pw.r = _mm256_fnmadd_pd(xs, pw.passo, n);
        for (int t = 0; t < 4; ++t) {
          Catena& c = catene[g][t];
          const __m256d num = _mm256_fmadd_pd(c.r, radix, xs);
          const __m256d q = _mm256_floor_pd(_mm256_mul_pd(num, c.inv));
          c.r = _mm256_fnmadd_pd(q, c.d, num);
          delta = t == 0 ? _mm256_add_pd(delta, q) : _mm256_sub_pd(delta, q);
        }
      }
      // The pass's terms at this element, within kMassimoPerPasso.
      pi[i] += somma_corsie(delta);
      const std::uint64_t n = p_rest * base + static_cast<std::uint64_t>(x);
      p[i] = static_cast<std::int32_t>(n >> (4 * kTermini));
      p_rest = n & kMascheraResto;
    }
    ++passi_senza_riporto;
    if (live < kTermini) break;
    j0 += kTermini;
  }

  normalizza(pi);
  return static_cast<std::int32_t>(terms);
}

}  // namespace decimale::veloce
