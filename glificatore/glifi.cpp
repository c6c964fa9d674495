// The codec's inner loops. Each has a portable path; on processors with
// SSE2 (every x86-64 processor has it, so no run-time check is needed) a
// vector path does 16 bytes at a time and falls back to the portable one for
// the blocks it does not handle.
#include "glificatore/glifi.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define GLIFI_SSE2 1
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

#if GLIFI_SSE2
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

}  // namespace

void codifica_coppie(char* dest, const unsigned char* src, std::size_t n) {
  coppie_semplici(dest, src, n);
}

void codifica_righe_semplice(char* dest, const unsigned char* src, std::size_t righe) {
  for (std::size_t r = 0; r < righe; ++r, src += kCoppieRiga, dest += kRigaGlifi) {
    coppie_semplici(dest, src, kCoppieRiga);
    fine_riga(dest + 2 * kCoppieRiga);
  }
}

void codifica_righe(char* dest, const unsigned char* src, std::size_t righe) {
#if GLIFI_SSE2
  // 36 bytes as 16 + 16 + 16, the last 16 overlapping the second by 12.
  static_assert(kCoppieRiga == 36);
  for (std::size_t r = 0; r < righe; ++r, src += kCoppieRiga, dest += kRigaGlifi) {
    coppie16(dest, src);
    coppie16(dest + 32, src + 16);
    coppie16(dest + 40, src + 20);
    fine_riga(dest + 2 * kCoppieRiga);
  }
#else
  codifica_righe_semplice(dest, src, righe);
#endif
}

std::size_t decodifica_cifre_semplice(char* dest, const unsigned char* src, std::size_t n,
                                      Coppia& coppia) {
  return cifre_semplici(dest, 0, src, n, coppia);
}

std::size_t decodifica_cifre(char* dest, const unsigned char* src, std::size_t n,
                             Coppia& coppia) {
#if GLIFI_SSE2
  const __m128i alta_meta = _mm_set1_epi8(static_cast<char>(0xF0));
  const __m128i glifo = _mm_set1_epi8(static_cast<char>(kPrimaCifra));
  const __m128i basso = _mm_set1_epi8(0x0F);
  const __m128i byte_basso = _mm_set1_epi16(0x0FF0);
  std::size_t w = 0;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const int cifre = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, alta_meta), glifo));
    if (cifre != 0xFFFF) {
      // Some byte is not a digit: this block byte by byte.
      w = cifre_semplici(dest, w, src + i, 16, coppia);
      continue;
    }
    __m128i valori = _mm_and_si128(v, basso);
    if (coppia.attesa) {
      // The waiting digit pairs with the first; the last one waits instead.
      const unsigned ultima = src[i + 15] & 15u;
      valori = _mm_or_si128(_mm_slli_si128(valori, 1), _mm_cvtsi32_si128(static_cast<int>(coppia.alta)));
      coppia.alta = ultima;
    }
    // Each 16-bit lane holds a pair, first digit in its low byte.
    const __m128i byte = _mm_or_si128(_mm_and_si128(_mm_slli_epi16(valori, 4), byte_basso),
                                      _mm_srli_epi16(valori, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dest + w), _mm_packus_epi16(byte, byte));
    w += 8;
  }
  return cifre_semplici(dest, w, src + i, n - i, coppia);
#else
  return cifre_semplici(dest, 0, src, n, coppia);
#endif
}

}  // namespace glificatore
