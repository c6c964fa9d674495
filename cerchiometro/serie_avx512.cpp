// The AVX-512 kernel: one five-digit element per step, eight terms in the
// eight 64-bit lanes of a vector, kGruppi vectors of terms per pass. It works
// in `pi` (the sums) and `vp` (the power term) and nothing else. Every
// product is a 52-bit IFMA multiply: numerators (remainder * 10^5 + element)
// stay below 2^50, so the reciprocals are exact and the remainders need no
// masking (IFMA reads only the low 52 bits of its factors).
// Only the function that uses the vector instructions is built for AVX-512F
// and IFMA, through its target attribute: the inline functions of the
// headers this file includes stay built for any CPU, so that the linker can
// keep any copy of them. The kernel runs only after
// disponibile(Nucleo::avx512) said yes.
#include <immintrin.h>

// The intrinsics fill their unused pass-through operand with a deliberately
// undefined value, which GCC 12 reports as possibly uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <array>
#include <optional>

#include "cerchiometro/pila_allineata.h"
#include "cerchiometro/serie_comune.h"
#include "cerchiometro/serie_veloce.h"

namespace decimale::veloce {
namespace {

constexpr int kLane = 8;
// Vectors of terms per pass: two keep enough independent chains in flight
// to cover the multiply latency.
constexpr int kGruppi = 2;
constexpr int kTermini = kLane * kGruppi;

// The sums live in `pi`, settled every few hundred passes (see Passate).
static_assert(Passate::passi_sicuri(kTermini) >= 100);

// The division chains of one vector of terms, for one of the four parts.
struct Catena {
  __m512i m, shift, minus_d;
  __m512i r;
};

// The division chain of one vector of terms for a pair of parts, with the
// pair's factor (see Coppia).
struct CatenaCoppia {
  __m512i m, shift, minus_d, fattore;
  __m512i r;
};

constexpr std::uint64_t kMaschera52 = (std::uint64_t{1} << 52) - 1;

// The power-term chains of one vector: lane l holds floor(P / 16^(l+1)) of
// the element it is given, P being the vector's first power term.
struct Potenze {
  __m512i shift, mask;
  __m512i r;
};

// The power-term chains of a vector, before its pass's first element.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) inline Potenze
potenze_iniziali() {
  return {_mm512_set_epi64(32, 28, 24, 20, 16, 12, 8, 4),
          _mm512_set_epi64(0xFFFFFFFF, 0xFFFFFFF, 0xFFFFFF, 0xFFFFF, 0xFFFF, 0xFFF, 0xFF, 0xF),
          _mm512_setzero_si512()};
}

// Lanes 0 to 7 of one vector of terms at an element: P, P/16 ... P/16^7,
// where `first` holds P's element; `first` then becomes P/16^8's.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) inline __m512i termini_di(
    Potenze& pw, __m512i& first, __m512i radix) {
  const __m512i n = _mm512_madd52lo_epu64(first, pw.r, radix);
  const __m512i shifted = _mm512_srlv_epi64(n, pw.shift);
  pw.r = _mm512_and_si512(n, pw.mask);
  const __m512i x = _mm512_alignr_epi64(shifted, first, 7);
  first = _mm512_permutexvar_epi64(_mm512_set1_epi64(7), shifted);
  return x;
}

// One long-division step: num = r * base + x, q = num / d through the
// reciprocal, r = num - q d (modulo 2^52: IFMA reads only 52 bits of r).
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) inline __m512i passo(
    __m512i x, __m512i& r, __m512i m, __m512i shift, __m512i minus_d, __m512i radix) {
  const __m512i num = _mm512_madd52lo_epu64(x, r, radix);
  const __m512i q = _mm512_srlv_epi64(_mm512_madd52hi_epu64(_mm512_setzero_si512(), num, m), shift);
  r = _mm512_madd52lo_epu64(num, q, minus_d);
  return q;
}

// A pass of four divisions a term, one per part (past the pairs' reach).
__attribute__((target("avx512f,avx512ifma"))) void passata_quattro(std::span<std::int32_t> pi,
                                                                   std::span<std::int32_t> p,
                                                                   std::size_t lo,
                                                                   std::int64_t j0) {
  const std::size_t s = pi.size();
  const __m512i radix = _mm512_set1_epi64(base);
  const __m512i zero = _mm512_setzero_si512();
  std::array<std::array<Catena, 4>, kGruppi> catene{};
  std::array<Potenze, kGruppi> potenze{};
  for (int g = 0; g < kGruppi; ++g) {
    for (int t = 0; t < 4; ++t) {
      alignas(64) std::array<std::uint64_t, kLane> m, shift, minus_d;
      for (int l = 0; l < kLane; ++l) {
        const Reciproco rec = reciproco(divisore(j0 + kLane * g + l, t), base, 52);
        m[l] = rec.m;
        shift[l] = rec.shift;
        minus_d[l] = rec.minus_d;
      }
      catene[g][t] = {_mm512_load_si512(m.data()), _mm512_load_si512(shift.data()),
                      _mm512_load_si512(minus_d.data()), zero};
    }
    potenze[g] = potenze_iniziali();
  }
  // The first term's part P_0 / 1 is P_0 itself: its reciprocal gives zeros.
  if (j0 == 0) pi[0] += 40000;

  for (std::size_t i = lo; i < s; ++i) {
    __m512i first = _mm512_set1_epi64(p[i]);
    __m512i delta = zero;
    for (int g = 0; g < kGruppi; ++g) {
      const __m512i x = termini_di(potenze[g], first, radix);
      for (int t = 0; t < 4; ++t) {
        Catena& c = catene[g][t];
        const __m512i q = passo(x, c.r, c.m, c.shift, c.minus_d, radix);
        delta = t == 0 ? _mm512_add_epi64(delta, q) : _mm512_sub_epi64(delta, q);
      }
    }
    // The pass's sixteen terms at this element, within what a pass may add
    // to a sum (see Passate).
    pi[i] += static_cast<std::int32_t>(_mm512_reduce_add_epi64(delta));
    p[i] = static_cast<std::int32_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(first)));
  }
}

// A pass of two divisions a term, one per pair of parts (see Coppia).
__attribute__((target("avx512f,avx512ifma"))) void passata_coppie(std::span<std::int32_t> pi,
                                                                  std::span<std::int32_t> p,
                                                                  std::size_t lo, std::int64_t j0) {
  const std::size_t s = pi.size();
  const __m512i radix = _mm512_set1_epi64(base);
  const __m512i zero = _mm512_setzero_si512();
  std::array<std::array<CatenaCoppia, 2>, kGruppi> catene{};
  std::array<Potenze, kGruppi> potenze{};
  for (int g = 0; g < kGruppi; ++g) {
    for (int c = 0; c < 2; ++c) {
      alignas(64) std::array<std::uint64_t, kLane> m, shift, minus_d, fattore;
      for (int l = 0; l < kLane; ++l) {
        const Coppia pair = coppia(j0 + kLane * g + l, c);
        const Reciproco rec = reciproco(pair.multiplo, base, 52);
        m[l] = rec.m;
        shift[l] = rec.shift;
        minus_d[l] = rec.minus_d;
        fattore[l] = pair.fattore;
      }
      catene[g][c] = {_mm512_load_si512(m.data()), _mm512_load_si512(shift.data()),
                      _mm512_load_si512(minus_d.data()), _mm512_load_si512(fattore.data()), zero};
    }
    potenze[g] = potenze_iniziali();
  }

  for (std::size_t i = lo; i < s; ++i) {
    __m512i first = _mm512_set1_epi64(p[i]);
    __m512i added = zero;
    __m512i taken = zero;
    for (int g = 0; g < kGruppi; ++g) {
      const __m512i x = termini_di(potenze[g], first, radix);
      CatenaCoppia& a = catene[g][0];
      CatenaCoppia& b = catene[g][1];
      const __m512i qa = passo(x, a.r, a.m, a.shift, a.minus_d, radix);
      const __m512i qb = passo(x, b.r, b.m, b.shift, b.minus_d, radix);
      // Quotient times factor: below base * 2^20, exact in IFMA's 52 bits.
      added = _mm512_madd52lo_epu64(added, qa, a.fattore);
      taken = _mm512_madd52lo_epu64(taken, qb, b.fattore);
    }
    // The sixteen terms at this element, a digit here and a carry into the
    // element before (dropped before element 1, as every sum drops it).
    const Ripartito r = ripartisci(_mm512_reduce_add_epi64(_mm512_sub_epi64(added, taken)), base);
    pi[i] += static_cast<std::int32_t>(r.cifra);
    if (i > 0) pi[i - 1] += static_cast<std::int32_t>(r.riporto);
    p[i] = static_cast<std::int32_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(first)));
  }

  // The corrections from the final remainders, into the last two elements.
  std::int64_t correzione = 0;
  for (int g = 0; g < kGruppi; ++g)
    for (int c = 0; c < 2; ++c) {
      alignas(64) std::array<std::uint64_t, kLane> resti;
      _mm512_store_si512(resti.data(), catene[g][c].r);
      for (int l = 0; l < kLane; ++l)
        correzione += coppia(j0 + kLane * g + l, c).correzione(resti[l] & kMaschera52);
    }
  const Ripartito r = ripartisci(correzione, base);
  pi[s - 1] += static_cast<std::int32_t>(r.cifra);
  if (s > 1) pi[s - 2] += static_cast<std::int32_t>(r.riporto);
}

// Nothing when the frame is not aligned and `disallineata` refuses it (see
// pila_allineata.h).
[[gnu::noinline]] __attribute__((target("avx512f,avx512ifma"))) std::optional<std::int32_t> serie(
    const Vettori& v, const Avanzamento& avanza, std::int32_t passi_tra_riporti,
    Disallineata disallineata) {
  if (disallineata == Disallineata::rifiuta && !pila_allineata(64)) return std::nullopt;
  const std::span<std::int32_t> pi = v.pi;
  const std::span<std::int32_t> p = v.vp;  // P_j0, element by element

  // P_0 = 4: 40000 in element 1.
  std::ranges::fill(p, 0);
  p[0] = 40000;
  std::ranges::fill(pi, 0);

  Passate passate(v, kTermini, passi_tra_riporti);
  while (passate.inizia(avanza)) {
    const std::int64_t j_last = passate.j0() + kTermini - 1;
    if (reciproco_esatto(coppia(j_last, 0).multiplo, base, 52) &&
        coppie_nei_limiti(j_last, kTermini))
      passata_coppie(pi, p, passate.lo(), passate.j0());
    else
      passata_quattro(pi, p, passate.lo(), passate.j0());
  }
  return passate.termini_sommati();
}

}  // namespace

std::int32_t serie_avx512(const Vettori& v, const Avanzamento& avanza,
                          std::int32_t passi_tra_riporti) {
  return con_pila_allineata<64>(
      [&](Disallineata disallineata) { return serie(v, avanza, passi_tra_riporti, disallineata); });
}

}  // namespace decimale::veloce
