// The AVX-512 kernel on binary digits: P_0 once in binary (see
// potenza_binaria.h), every term reading its digits from it by a shift,
// eight terms in the eight 64-bit lanes of a vector, kGruppi vectors of
// terms a pass, a long division a part with 28-bit digits; the sums of the
// quotients in binary digits, turned into five-digit elements at the end.
// It works in the six vectors: P_0 in `vpm` (5^(5s-1) first in `vpq`), the
// sums in `rs1`, the digits in `pi`, and `vp` ends as zero as the
// reference's does.
// Only the functions that use the vector instructions are built for
// AVX-512F, IFMA and VBMI2, through their target attributes; the kernel runs
// only after disponibile(Nucleo::avx512) said yes.
#include <immintrin.h>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "cerchiometro/in_decimale.h"
#include "cerchiometro/pila_allineata.h"
#include "cerchiometro/potenza_binaria.h"
#include "cerchiometro/serie_comune.h"
#include "cerchiometro/serie_veloce.h"

namespace decimale::veloce {
namespace {

constexpr int kLane = 8;
// Three vectors of terms a pass: a tenth faster than two at count 10000; four no
// longer fit in the registers. Each vector reads its window 4 bytes above the
// one before, within P_0's margin.
constexpr int kGruppi = 3;
static_assert(4 * (kGruppi - 1) + 8 <= static_cast<int>(kMargineOttetti));
constexpr int kTermini = kLane * kGruppi;
constexpr std::int64_t kMascheraCifra = (std::int64_t{1} << kBitCifra) - 1;

// The division chain of one vector of terms, for one of the four parts.
struct Catena {
  __m512i m, shift, minus_d;
  __m512i r;
};

using Catene = std::array<std::array<Catena, 4>, kGruppi>;

// Digit k of the pass's terms, each part's quotient digit added or taken
// away, lane by lane. Term j's digit k is bits altezza - 28 (k+1) + 4j up of
// P_0: one 64-bit window a vector (each 32 bits, 4 bytes, above the one
// before), each lane shifted 4 bits more than the one before.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) inline __m512i
cifra_dei_termini(const PotenzaBinaria& p, Catene& catene, std::int64_t j0, std::int64_t k) {
  const std::int64_t da = p.altezza - kBitCifra * (k + 1) + 4 * j0;  // not below 0
  // Lane l's digit to the top of the lane: the window shifted left by
  // 36 - 4l - (the digit's offset within its first byte).
  const __m512i verso_alto =
      _mm512_sub_epi64(_mm512_set_epi64(8, 12, 16, 20, 24, 28, 32, 36), _mm512_set1_epi64(da & 7));
  __m512i delta = _mm512_setzero_si512();
#pragma GCC unroll 3
  for (int g = 0; g < kGruppi; ++g) {
    std::uint64_t window = 0;
    std::memcpy(&window, p.ottetti.data() + (da >> 3) + 4 * g, sizeof window);
    const __m512i alto =
        _mm512_sllv_epi64(_mm512_set1_epi64(static_cast<std::int64_t>(window)), verso_alto);
#pragma GCC unroll 4
    for (int t = 0; t < 4; ++t) {
      Catena& c = catene[g][t];
      // (r << 28) | digit; the remainder's junk above bit 52 moves out.
      const __m512i num = _mm512_shldi_epi64(c.r, alto, kBitCifra);
      const __m512i q =
          _mm512_srlv_epi64(_mm512_madd52hi_epu64(_mm512_setzero_si512(), num, c.m), c.shift);
      c.r = _mm512_madd52lo_epu64(num, q, c.minus_d);
      delta = t == 0 ? _mm512_add_epi64(delta, q) : _mm512_sub_epi64(delta, q);
    }
  }
  return delta;
}

// Adds `delta` (below 64 * 2^28 either way) to sum k: a digit there and a
// carry into the digit before, which a later digit or pass settles in its
// turn (the first digit's carry is dropped: the sums stay below 2^altezza).
inline void aggiungi(std::span<std::int32_t> somme, std::int64_t k, std::int64_t delta) {
  const std::int64_t sum = somme[k] + delta;
  somme[k] = static_cast<std::int32_t>(sum & kMascheraCifra);
  if (k > 0) somme[k - 1] += static_cast<std::int32_t>(sum >> kBitCifra);
}

// Terms j0 to j0 + kTermini - 1 added into the sums, from the first digit any of them
// has that is not zero, two digits a round so that one horizontal sum serves
// both.
__attribute__((target("avx512f,avx512ifma,avx512vbmi2"))) void passata(
    const PotenzaBinaria& p, std::span<std::int32_t> somme, std::int64_t j0) {
  Catene catene{};
  for (int g = 0; g < kGruppi; ++g)
    for (int t = 0; t < 4; ++t) {
      alignas(64) std::array<std::uint64_t, kLane> m, shift, minus_d;
      for (int l = 0; l < kLane; ++l) {
        const Reciproco rec =
            reciproco(divisore(j0 + kLane * g + l, t), std::uint64_t{1} << kBitCifra, 52);
        m[l] = rec.m;
        shift[l] = rec.shift;
        minus_d[l] = rec.minus_d;
      }
      catene[g][t] = {_mm512_load_si512(m.data()), _mm512_load_si512(shift.data()),
                      _mm512_load_si512(minus_d.data()), _mm512_setzero_si512()};
    }
  std::int64_t k = (p.altezza - p.bit + 4 * j0) / kBitCifra;
  for (; k + 1 < p.cifre; k += 2) {
    const __m512i primo = cifra_dei_termini(p, catene, j0, k);
    const __m512i secondo = cifra_dei_termini(p, catene, j0, k + 1);
    // Even lanes add up the first digit's, odd lanes the second's.
    const __m512i pari = _mm512_add_epi64(_mm512_unpacklo_epi64(primo, secondo),
                                          _mm512_unpackhi_epi64(primo, secondo));
    const __m256i quattro =
        _mm256_add_epi64(_mm512_castsi512_si256(pari), _mm512_extracti64x4_epi64(pari, 1));
    const __m128i due =
        _mm_add_epi64(_mm256_castsi256_si128(quattro), _mm256_extracti128_si256(quattro, 1));
    aggiungi(somme, k, _mm_cvtsi128_si64(due));
    aggiungi(somme, k + 1, _mm_extract_epi64(due, 1));
  }
  if (k < p.cifre) aggiungi(somme, k, _mm512_reduce_add_epi64(cifra_dei_termini(p, catene, j0, k)));
}

[[gnu::noinline]] __attribute__((target("avx512f,avx512ifma,avx512vbmi2")))
std::optional<std::int32_t>
serie(const Vettori& v, const Avanzamento& avanza, Disallineata disallineata) {
  if (disallineata == Disallineata::rifiuta && !pila_allineata(64)) return std::nullopt;
  const auto s = static_cast<std::int32_t>(v.pi.size());
  const PotenzaBinaria p = potenza_binaria(v.pi.size(), v.vpq, v.vpm);
  const std::span<std::int32_t> somme = v.rs1.first(static_cast<std::size_t>(p.cifre));

  // The first term's first part is P_0 itself (its divisor 1 gets a zero
  // reciprocal).
  for (std::int64_t k = 0; k < p.cifre; ++k)
    somme[k] =
        static_cast<std::int32_t>(finestra(p, p.altezza - kBitCifra * (k + 1)) & kMascheraCifra);
  // P_j is not zero while 4j is below P_0's bit count.
  const std::int64_t termini = (p.bit + 3) / 4;
  for (std::int64_t j0 = 0; j0 < termini; j0 += kTermini) {
    righe_blocco(j0, std::min<std::int64_t>(kTermini, termini - j0), s, avanza);
    passata(p, somme, j0);
  }
  std::int64_t carry = 0;
  for (std::int64_t k = p.cifre; k-- > 0;) {
    const std::int64_t sum = somme[k] + carry;
    somme[k] = static_cast<std::int32_t>(sum & kMascheraCifra);
    carry = sum >> kBitCifra;
  }
  in_decimale_avx512(somme, v.pi);
  std::ranges::fill(v.vp, 0);
  return static_cast<std::int32_t>(termini);
}

}  // namespace

std::int32_t serie_avx512_binaria(const Vettori& v, const Avanzamento& avanza) {
  return con_pila_allineata<64>(
      [&](Disallineata disallineata) { return serie(v, avanza, disallineata); });
}

}  // namespace decimale::veloce
