// The codec's inner loops. Each has a portable path; on processors with
// SSE2 (every x86-64 processor has it, so no run-time check is needed) a
// vector path does 16 bytes at a time and falls back to the portable one for
// the blocks it does not handle; on x86-64 processors with AVX-512's byte
// permutes and byte compress, chosen at run time, the path of
// glifi_avx512.cpp does 64. percorsi.cpp holds the table of the paths and
// the choice among them.
#include "glificatore/glifi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "glificatore/glifi_percorsi.h"
#include "glificatore/percorsi.h"

#if defined(QF_GLIFI_SSE2)
#include <emmintrin.h>
#endif

namespace glificatore {
namespace {

// The glyph pair of every byte value, in the order it is written.
constexpr auto kCoppie = [] {
  std::array<std::array<char, 2>, 256> coppie{};
  for (unsigned b = 0; b < 256; ++b) {
    coppie[b][0] = static_cast<char>(kPrimaCifra + b / 16);
    coppie[b][1] = static_cast<char>(kPrimaCifra + b % 16);
  }
  return coppie;
}();

void coppie_semplici(char* dest, const unsigned char* src, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) std::memcpy(dest + 2 * i, kCoppie[src[i]].data(), 2);
}

void fine_riga(char* dest) {
  dest[0] = '\r';
  dest[1] = '\n';
}

// One byte at a time without a branch on the byte: the candidate output byte
// is always stored at `w`, and `w` moves on only when a pair is complete.
inline std::size_t cifre_semplici(char* dest, std::size_t w, const unsigned char* src,
                                  std::size_t n, Coppia& coppia) {
  unsigned attesa = coppia.attesa ? 1u : 0u;
  unsigned alta = coppia.alta;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned d = static_cast<unsigned>(src[i]) - kPrimaCifra;  // wraps below 0xC0
    const unsigned cifra = d < 16 ? 1u : 0u;
    const unsigned valore = d & 15u;
    dest[w] = static_cast<char>(alta << 4 | valore);
    w += cifra & attesa;
    const unsigned nuova_alta = 0u - (cifra & (attesa ^ 1u));  // all ones: a first digit
    alta = (alta & ~nuova_alta) | (valore & nuova_alta);
    attesa ^= cifra;
  }
  coppia.attesa = attesa != 0;
  coppia.alta = alta;
  return w;
}

// The end of one step of the run-at-a-time decoders below, which pair the
// run of `k` digits at the front of a window of kLarghezza bytes at src[i]
// in one go: counts the pairs made, keeps the digit left waiting, and moves
// `i` to the next digit after the bytes that end the run. `cifre` has kBit
// bits a byte, the lowest set for each digit of the window.
template <unsigned kLarghezza, unsigned kBit, class Maschera>
inline void dopo_la_serie(const unsigned char* src, std::size_t& i, std::size_t& w, unsigned k,
                          Maschera cifre, Coppia& coppia) {
  const unsigned lunghezza = k + (coppia.attesa ? 1u : 0u);
  w += lunghezza / 2;
  coppia.attesa = (lunghezza & 1u) != 0;
  if (coppia.attesa && k > 0) coppia.alta = src[i + k - 1] & 15u;
  if (k == kLarghezza) {
    i += kLarghezza;
    return;
  }
  const Maschera dopo = cifre >> (kBit * k);  // the digits after the run's end
  i += dopo != 0 ? k + static_cast<unsigned>(std::countr_zero(dopo)) / kBit : kLarghezza;
}

#if defined(QF_GLIFI_SSE2)
// The pairs of 16 source bytes: 32 glyph bytes.
inline void coppie16(char* dest, const unsigned char* src) {
  const __m128i basso = _mm_set1_epi8(0x0F);
  const __m128i glifo = _mm_set1_epi8(static_cast<char>(kPrimaCifra));
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  const __m128i alte = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 4), basso), glifo);
  const __m128i basse = _mm_or_si128(_mm_and_si128(v, basso), glifo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), _mm_unpacklo_epi8(alte, basse));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 16), _mm_unpackhi_epi8(alte, basse));
}
#endif

std::size_t cifre_portabili(char* dest, const unsigned char* src, std::size_t n, Coppia& coppia) {
  if constexpr (std::endian::native != std::endian::little) {
    return cifre_semplici(dest, 0, src, n, coppia);
  } else {
    // The steps of the SSE2 path below, on 8 bytes in a 64-bit word.
    constexpr std::uint64_t kOgni = 0x0101010101010101u;
    constexpr std::uint64_t kCifraPari = 0x000F000F000F000Fu;
    std::size_t w = 0;
    std::size_t i = 0;
    while (i + 8 <= n) {
      std::uint64_t x;
      std::memcpy(&x, src + i, 8);
      const std::uint64_t y = (x & (0xF0 * kOgni)) ^ (kPrimaCifra * kOgni);  // 0 for a digit
      const std::uint64_t altre = (((y & (0x7F * kOgni)) + 0x7F * kOgni) | y) & (0x80 * kOgni);
      const std::uint64_t cifre = ~altre & (0x80 * kOgni);
      const unsigned k = altre != 0 ? static_cast<unsigned>(std::countr_zero(altre)) / 8 : 8u;
      std::uint64_t valori = x & (0x0F * kOgni);
      if (coppia.attesa) valori = valori << 8 | coppia.alta;
      // Each 16-bit lane holds a pair, first digit in its low byte; the four
      // results are then gathered into the low four bytes.
      std::uint64_t byte = (valori & kCifraPari) << 4 | (valori >> 8 & kCifraPari);
      byte = (byte | byte >> 8) & 0x0000FFFF0000FFFFu;
      byte = (byte | byte >> 16) & 0xFFFFFFFFu;
      const auto quattro = static_cast<std::uint32_t>(byte);
      std::memcpy(dest + w, &quattro, 4);
      dopo_la_serie<8, 8>(src, i, w, k, cifre, coppia);
    }
    return cifre_semplici(dest, w, src + i, n - i, coppia);
  }
}

// The first separator among the `n` bytes of `src`, or `src + n`.
const unsigned char* separatore_semplice(const unsigned char* src, std::size_t n) {
  if (n == 0) return src;  // memchr may not be given an empty block's null pointer
  const void* trovato = std::memchr(src, kSeparatore, n);
  return trovato ? static_cast<const unsigned char*>(trovato) : src + n;
}

#if defined(QF_GLIFI_SSE2)
std::size_t cifre_sse2(char* dest, const unsigned char* src, std::size_t n, Coppia& coppia) {
  const __m128i alta_meta = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i glifo = _mm_set1_epi8(static_cast<char>(kPrimaCifra));
  const __m128i basso = _mm_set1_epi8(0x0F);
  const __m128i byte_basso = _mm_set1_epi16(0x0FF0);
  std::size_t w = 0;
  std::size_t i = 0;
  // Each step takes the run of digits at the front of 16 bytes, pairs it
  // in one go (with the waiting digit, if any, in front), and moves on to the
  // next digit after the bytes that end the run. The pairs past the run are
  // written too and overwritten by the next step: at most 8 bytes, within
  // the room the caller gives since 16 more input bytes are still to come.
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const auto cifre = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, alta_meta), glifo)));
    const unsigned altre = ~cifre & 0xFFFFu;
    const unsigned k = altre != 0 ? static_cast<unsigned>(std::countr_zero(altre)) : 16u;
    __m128i valori = _mm_and_si128(v, basso);
    if (coppia.attesa)
      valori =
          _mm_or_si128(_mm_slli_si128(valori, 1), _mm_cvtsi32_si128(static_cast<int>(coppia.alta)));
    // Each 16-bit lane holds a pair, first digit in its low byte.
    const __m128i byte = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(valori, 4), byte_basso),
                                      _mm_srli_epi16(valori, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + w), _mm_packus_epi16(byte, byte));
    dopo_la_serie<16, 1>(src, i, w, k, cifre, coppia);
  }
  return cifre_semplici(dest, w, src + i, n - i, coppia);
}

// Done here rather than by the C library's memchr, which some platforms'
// runtimes scan a byte at a time.
const unsigned char* separatore_sse2(const unsigned char* src, std::size_t n) {
  const __m128i separatore = _mm_set1_epi8(static_cast<char>(kSeparatore));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const auto trovati = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, separatore)));
    if (trovati != 0) return src + i + static_cast<unsigned>(std::countr_zero(trovati));
  }
  return separatore_semplice(src + i, n - i);
}
#endif

}  // namespace

void codifica_righe_portabile(char* dest, const unsigned char* src, std::size_t righe) {
  for (std::size_t r = 0; r < righe; ++r, src += kCoppieRiga, dest += kRigaGlifi) {
    coppie_semplici(dest, src, kCoppieRiga);
    fine_riga(dest + 2 * kCoppieRiga);
  }
}

Tratto decodifica_tratto_portabile(char* dest, const unsigned char* src, std::size_t n,
                                   Coppia& coppia) {
  const auto letti = static_cast<std::size_t>(separatore_semplice(src, n) - src);
  return {cifre_portabili(dest, src, letti, coppia), letti};
}

#if defined(QF_GLIFI_SSE2)
void codifica_righe_sse2(char* dest, const unsigned char* src, std::size_t righe) {
  // 36 bytes as 16 + 16 + 16, the last 16 overlapping the second by 12.
  static_assert(kCoppieRiga == 36);
  for (std::size_t r = 0; r < righe; ++r, src += kCoppieRiga, dest += kRigaGlifi) {
    coppie16(dest, src);
    coppie16(dest + 32, src + 16);
    coppie16(dest + 40, src + 20);
    fine_riga(dest + 2 * kCoppieRiga);
  }
}

Tratto decodifica_tratto_sse2(char* dest, const unsigned char* src, std::size_t n, Coppia& coppia) {
  const auto letti = static_cast<std::size_t>(separatore_sse2(src, n) - src);
  return {cifre_sse2(dest, src, letti, coppia), letti};
}
#endif

void codifica_coppie(char* dest, const unsigned char* src, std::size_t n) {
  coppie_semplici(dest, src, n);
}

void codifica_righe(char* dest, const unsigned char* src, std::size_t righe) {
  percorso_in_uso().righe(dest, src, righe);
}

std::size_t codifica_record(char* dest, std::size_t records, const unsigned char* src,
                            std::size_t& posto) {
  const unsigned char* const inizio = src;
  // The rest of a started line, its line end if there is room for it.
  if (posto > 0) {
    const std::size_t coppie = std::min(records, kCoppieRiga - posto);
    coppie_semplici(dest, src, coppie);
    dest += 2 * coppie;
    src += coppie;
    records -= coppie;
    posto += coppie;
    if (posto < kCoppieRiga || records == 0) return static_cast<std::size_t>(src - inizio);
    fine_riga(dest);
    dest += 2;
    records -= 1;
    posto = 0;
  }
  // Whole lines, then the start of one.
  constexpr std::size_t kRecordRiga = kCoppieRiga + 1;
  const std::size_t righe = records / kRecordRiga;
  codifica_righe(dest, src, righe);
  dest += righe * kRigaGlifi;
  src += righe * kCoppieRiga;
  posto = records % kRecordRiga;  // fewer than a line: pairs only
  coppie_semplici(dest, src, posto);
  return static_cast<std::size_t>(src + posto - inizio);
}

Tratto decodifica_tratto(char* dest, const unsigned char* src, std::size_t n, Coppia& coppia) {
  return percorso_in_uso().tratto(dest, src, n, coppia);
}

}  // namespace glificatore
