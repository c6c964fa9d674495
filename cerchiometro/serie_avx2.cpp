// The AVX2 kernel: one five-digit element per step, four terms in the four
// double-precision lanes of a vector, kTermini terms per pass. It works in
// `pi` (the sums) and `vp` (the power term) and nothing else.
//
// Every division is a long division in doubles whose values are all
// integers below 2^51, so every step is exact: the numerator r * base + x
// comes from one fused multiply-add; the quotient q is the floor of the
// numerator times the divisor's reciprocal rounded up, a product that the
// default rounding to nearest keeps in [q, q + 1) for every numerator below
// d * base (see reciproco_doppio); and the new remainder numerator - q * d
// comes from one more fused multiply-add, whose exact value, an integer
// below d, is its rounded value.
// Only the functions that use the vector instructions are built for AVX2
// and FMA, through their target attribute: the inline functions of the
// headers this file includes stay built for any CPU, so that the linker can
// keep any copy of them. The kernel runs only after disponibile(Nucleo::avx2)
// said yes.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <optional>

#include "cerchiometro/pila_allineata.h"
#include "cerchiometro/serie_comune.h"
#include "cerchiometro/serie_veloce.h"

namespace decimale::veloce {
namespace {

constexpr int kLane = 4;
// A pass is kTratti stretches of kGruppi vectors of terms. The power terms of
// a stretch come from its first one, P_h, element by element: lane l of its
// vector g divides P_h by 16^(kLane g + l) with a running remainder, whose
// numerator (remainder * base + element) stays below
// 16^(kTerminiTratto - 1) * base < 2^45, exact in a double; the division by
// a power of 16 is a multiplication by its exact inverse, then the floor.
// The next stretch's first power term (and after the last stretch the power
// term that replaces P_j0 in `vp`) is one more such chain, in 64-bit
// integers, whose numerators stay below 16^kTerminiTratto * base < 2^49.
constexpr int kGruppi = 2;
constexpr int kTerminiTratto = kLane * kGruppi;
constexpr int kBitBase = std::bit_width(static_cast<std::uint32_t>(base));  // base < 2^17
static_assert(4 * (kTerminiTratto - 1) + kBitBase <= 53);
static_assert(4 * kTerminiTratto + kBitBase <= 64);
// Two stretches: the pass's 4 * kGruppi * kTratti division chains, each
// four dependent steps long, are independent, and enough of them are in
// flight to keep the multipliers busy.
constexpr int kTratti = 2;
constexpr int kTermini = kTerminiTratto * kTratti;

// The sums live in `pi`, settled every few hundred passes (see Passate).
static_assert(Passate::passi_sicuri(kTermini) >= 100);

// The divisors of a pass and their reciprocals: chain (h, g, t) divides the
// terms of stretch h's vector g by their part t's divisors, lane by lane.
struct Divisori {
  alignas(32) double inv[kTratti][kGruppi][4][kLane];
  alignas(32) double d[kTratti][kGruppi][4][kLane];
};

// Lane l of a stretch's vector g divides by 16^(kLane g + l): it multiplies
// by `scala`, the exact power 16^-(kLane g + l), takes the floor and keeps
// the remainder modulo `passo`, 16^(kLane g + l).
struct Potenze {
  alignas(32) double scala[kGruppi][kLane];
  alignas(32) double passo[kGruppi][kLane];
};

constexpr Potenze potenze_di_16() {
  Potenze pw{};
  double power = 1;
  for (int g = 0; g < kGruppi; ++g)
    for (int l = 0; l < kLane; ++l) {
      pw.passo[g][l] = power;
      pw.scala[g][l] = 1 / power;
      power *= 16;
    }
  return pw;
}
constexpr Potenze kPotenze = potenze_di_16();

// The power terms of a pass at one element: P_j0 / 16^(kTerminiTratto h +
// kLane g + l) in lane l of x[h][g].
struct Termini {
  __m256d x[kTratti][kGruppi];
};

// The sum of the four lanes: integers whose total lies below 2^53.
__attribute__((target("avx2,fma"))) std::int64_t somma_corsie(__m256d x) {
  const __m128d half = _mm_add_pd(_mm256_castpd256_pd128(x), _mm256_extractf128_pd(x, 1));
  return _mm_cvtsd_si64(_mm_add_sd(half, _mm_unpackhi_pd(half, half)));
}

// One pass over the elements from lo: four divisions a term, one per part,
// or with kCoppie two, one per pair of parts (see Coppia).
template <bool kCoppie>
__attribute__((target("avx2,fma"))) void passata(std::span<std::int32_t> pi,
                                                 std::span<std::int32_t> p, std::size_t lo,
                                                 std::int64_t j0) {
  constexpr int kCatene = kCoppie ? 2 : 4;  // division chains a vector of terms
  const std::size_t s = pi.size();
  const __m256d radix = _mm256_set1_pd(base);
  Divisori divisori;
  alignas(32) double fattori[kTratti][kGruppi][2][kLane];
  for (int h = 0; h < kTratti; ++h)
    for (int g = 0; g < kGruppi; ++g)
      for (int t = 0; t < kCatene; ++t)
        for (int l = 0; l < kLane; ++l) {
          const std::int64_t j = j0 + kTerminiTratto * h + kLane * g + l;
          std::uint64_t d = 0;
          if constexpr (kCoppie) {
            const Coppia pair = coppia(j, t);
            d = pair.multiplo;
            fattori[h][g][t][l] = static_cast<double>(pair.fattore);
          } else {
            d = divisore(j, t);
          }
          const ReciprocoDoppio rec = reciproco_doppio(d);
          divisori.inv[h][g][t][l] = rec.inv;
          divisori.d[h][g][t][l] = rec.d;
        }
  // The running remainders of the division chains, of the power-term
  // chains, and of each stretch's chain to the next one's first power term.
  __m256d r[kTratti][kGruppi][kCatene];
  __m256d r_potenze[kTratti][kGruppi];
  std::uint64_t r_tratti[kTratti];
  for (int h = 0; h < kTratti; ++h) {
    r_tratti[h] = 0;
    for (int g = 0; g < kGruppi; ++g) {
      r_potenze[h][g] = _mm256_setzero_pd();
      for (int t = 0; t < kCatene; ++t) r[h][g][t] = _mm256_setzero_pd();
    }
  }
  constexpr std::uint64_t kMascheraResto = (std::uint64_t{1} << (4 * kTerminiTratto)) - 1;

  // The pass's power terms at element i, P_j0 / 16^k for k from 0 to
  // kTermini - 1, and P_(j0 + kTermini), which replaces P_j0 in `vp`. The
  // loop forms them one element ahead of the divisions that use them, so
  // that the two kinds of chains overlap.
  const auto potenze_di = [&](std::size_t i) __attribute__((target("avx2,fma"))) {
    Termini xs;
    std::uint64_t x = static_cast<std::uint64_t>(p[i]);
    for (int h = 0; h < kTratti; ++h) {
      const __m256d first = _mm256_set1_pd(static_cast<double>(static_cast<std::int32_t>(x)));
      for (int g = 0; g < kGruppi; ++g) {
        const __m256d n = _mm256_fmadd_pd(r_potenze[h][g], radix, first);
        xs.x[h][g] = _mm256_floor_pd(_mm256_mul_pd(n, _mm256_load_pd(kPotenze.scala[g])));
        r_potenze[h][g] = _mm256_fnmadd_pd(xs.x[h][g], _mm256_load_pd(kPotenze.passo[g]), n);
      }
      const std::uint64_t n = r_tratti[h] * base + x;
      x = n >> (4 * kTerminiTratto);
      r_tratti[h] = n & kMascheraResto;
    }
    p[i] = static_cast<std::int32_t>(x);
    return xs;
  };
  // The pass's terms at one element, given their power terms there: the
  // first parts' quotients less the three others' (or the pairs' quotients
  // times their factors), summed over the lanes.
  const auto dividi = [&](const Termini& xs) __attribute__((target("avx2,fma"))) {
    __m256d delta = _mm256_setzero_pd();
    __m256d taken = _mm256_setzero_pd();
    for (int h = 0; h < kTratti; ++h)
      for (int g = 0; g < kGruppi; ++g) {
        __m256d q[kCatene];
        for (int t = 0; t < kCatene; ++t) {
          const __m256d num = _mm256_fmadd_pd(r[h][g][t], radix, xs.x[h][g]);
          q[t] = _mm256_floor_pd(_mm256_mul_pd(num, _mm256_load_pd(divisori.inv[h][g][t])));
          r[h][g][t] = _mm256_fnmadd_pd(q[t], _mm256_load_pd(divisori.d[h][g][t]), num);
        }
        if constexpr (kCoppie) {
          // Quotients times factors: integers below 2^53, exact.
          delta = _mm256_fmadd_pd(q[0], _mm256_load_pd(fattori[h][g][0]), delta);
          taken = _mm256_fmadd_pd(q[1], _mm256_load_pd(fattori[h][g][1]), taken);
        } else {
          delta = _mm256_add_pd(
              delta, _mm256_sub_pd(_mm256_sub_pd(q[0], q[1]), _mm256_add_pd(q[2], q[3])));
        }
      }
    return somma_corsie(_mm256_sub_pd(delta, taken));
  };

  Termini xs = potenze_di(lo);
  for (std::size_t i = lo; i < s; ++i) {
    const Termini here = xs;
    if (i + 1 < s) xs = potenze_di(i + 1);
    const std::int64_t delta = dividi(here);
    if constexpr (kCoppie) {
      // A digit here and a carry into the element before (dropped before
      // element 1, as every sum drops it).
      const Ripartito split = ripartisci(delta, base);
      pi[i] += static_cast<std::int32_t>(split.cifra);
      if (i > 0) pi[i - 1] += static_cast<std::int32_t>(split.riporto);
    } else {
      pi[i] += static_cast<std::int32_t>(delta);
    }
  }

  if constexpr (kCoppie) {
    // The corrections from the final remainders, into the last two elements.
    std::int64_t correzione = 0;
    for (int h = 0; h < kTratti; ++h)
      for (int g = 0; g < kGruppi; ++g)
        for (int t = 0; t < kCatene; ++t) {
          alignas(32) double resti[kLane];
          _mm256_store_pd(resti, r[h][g][t]);
          for (int l = 0; l < kLane; ++l)
            correzione += coppia(j0 + kTerminiTratto * h + kLane * g + l, t)
                              .correzione(static_cast<std::uint64_t>(resti[l]));
        }
    const Ripartito split = ripartisci(correzione, base);
    pi[s - 1] += static_cast<std::int32_t>(split.cifra);
    if (s > 1) pi[s - 2] += static_cast<std::int32_t>(split.riporto);
  }
}

// Nothing when the frame is not aligned and `disallineata` refuses it (see
// pila_allineata.h).
[[gnu::noinline]] __attribute__((target("avx2,fma"))) std::optional<std::int32_t> serie(
    const Vettori& v, const Avanzamento& avanza, std::int32_t passi_tra_riporti,
    Disallineata disallineata) {
  if (disallineata == Disallineata::rifiuta && !pila_allineata(32)) return std::nullopt;
  const std::span<std::int32_t> pi = v.pi;
  const std::span<std::int32_t> p = v.vp;  // P_j0, element by element

  // P_0 = 4: 40000 in element 1. The first term's part P_0 / 1 is summed
  // like every other part: its reciprocal is exactly 1.
  std::ranges::fill(p, 0);
  p[0] = 40000;
  std::ranges::fill(pi, 0);

  Passate passate(v, kTermini, passi_tra_riporti);
  while (passate.inizia(avanza)) {
    const std::int64_t j_last = passate.j0() + kTermini - 1;
    if (reciproco_doppio_esatto(coppia(j_last, 0).multiplo) && coppie_nei_limiti(j_last, kTermini))
      passata<true>(pi, p, passate.lo(), passate.j0());
    else
      passata<false>(pi, p, passate.lo(), passate.j0());
  }
  return passate.termini_sommati();
}

}  // namespace

std::int32_t serie_avx2(const Vettori& v, const Avanzamento& avanza,
                        std::int32_t passi_tra_riporti) {
  return con_pila_allineata<32>(
      [&](Disallineata disallineata) { return serie(v, avanza, passi_tra_riporti, disallineata); });
}

}  // namespace decimale::veloce
