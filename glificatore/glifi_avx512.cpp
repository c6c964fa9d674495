// The codec's inner loops on AVX-512 with the byte permutes (VBMI) and the
// byte compress (VBMI2): a glyph line in two permutes, and 64 bytes of glyph
// text at a time squeezed to their digits. Built for those instructions
// through target attributes on these functions alone, and run only on a
// processor that has them (see the table in percorsi.cpp).
#include <immintrin.h>

// The intrinsics fill their unused pass-through operand with a deliberately
// undefined value, which GCC 12 reports as possibly uninitialized.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <bit>
#include <cstdint>
#include <cstring>

#include "glificatore/glifi_percorsi.h"

#define GLIFI_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")))

namespace glificatore {
namespace {

// Digit values squeezed out of this many input bytes are paired in one go.
constexpr std::size_t kPezzo = 2048;

// The byte mask of the first `n` bytes of 64.
GLIFI_AVX512 inline __mmask64 primi(std::size_t n) {
  return n >= 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
}

// Pairs the `n` digit values of `cifre` (two to a byte, first digit high)
// into n / 2 bytes of `dest`, writing nothing past them.
GLIFI_AVX512 void accoppia(char* dest, const unsigned char* cifre, std::size_t n) {
  // Each 16-bit lane: 16 × its first byte + its second byte.
  const __m512i pesi = _mm512_set1_epi16(0x0110);
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64, dest += 32) {
    const __m512i v = _mm512_loadu_si512(cifre + i);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dest),
                        _mm512_maskz_cvtepi16_epi8(~__mmask32{0}, _mm512_maddubs_epi16(v, pesi)));
  }
  const std::size_t resto = (n - i) / 2;  // bytes still to make, fewer than 32
  if (resto > 0) {
    const __m512i v = _mm512_maskz_loadu_epi8(primi(2 * resto), cifre + i);
    _mm256_mask_storeu_epi8(
        dest, static_cast<__mmask32>(primi(resto)),
        _mm512_maskz_cvtepi16_epi8(~__mmask32{0}, _mm512_maddubs_epi16(v, pesi)));
  }
}

// Decodes the glyph lines at the front of src[0, n) while each is exactly a
// line the encoder writes (72 digits, then CR LF) and no digit is waiting:
// each line's digits pair in place, with no squeezing. Returns the lines
// done; their bytes, 36 a line, are at `dest`. Each line's last 16 bytes are
// loaded whole, so a line is taken here only when 6 more bytes follow it.
GLIFI_AVX512 std::size_t righe_intere(char* dest, const unsigned char* src, std::size_t n) {
  static_assert(kRigaGlifi == 74);
  const __m512i glifo = _mm512_set1_epi8(static_cast<char>(kPrimaCifra));
  const __m512i sedici = _mm512_set1_epi8(16);
  const __m512i basso = _mm512_set1_epi8(0x0F);
  const __m512i pesi = _mm512_set1_epi16(0x0110);  // 16 × the first byte + the second
  // The last 10 bytes of a line, each within [da, da + ampiezza]: 8 digits,
  // then CR LF.
  const __m128i da =
      _mm_setr_epi8(-64, -64, -64, -64, -64, -64, -64, -64, '\r', '\n', 0, 0, 0, 0, 0, 0);
  const __m128i ampiezza = _mm_setr_epi8(15, 15, 15, 15, 15, 15, 15, 15, 0, 0, 0, 0, 0, 0, 0, 0);
  std::size_t righe = 0;
  for (; n >= kRigaGlifi + 6; n -= kRigaGlifi, src += kRigaGlifi, dest += 36, ++righe) {
    const __m512i testa = _mm512_loadu_si512(src);
    const __m128i coda = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 64));
    const __mmask64 cifre = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(testa, glifo), sedici);
    const auto fine =
        static_cast<unsigned>(_mm_cmple_epu8_mask(_mm_sub_epi8(coda, da), ampiezza)) & 0x3FFu;
    if (cifre != ~__mmask64{0} || fine != 0x3FFu) break;
    _mm256_storeu_si256(
        reinterpret_cast<__m256i*>(dest),
        _mm512_cvtepi16_epi8(_mm512_maddubs_epi16(_mm512_and_si512(testa, basso), pesi)));
    const __m128i ultimi = _mm_cvtepi16_epi8(_mm_maddubs_epi16(
        _mm_and_si128(coda, _mm512_castsi512_si128(basso)), _mm512_castsi512_si128(pesi)));
    const auto quattro = static_cast<std::uint32_t>(_mm_cvtsi128_si32(ultimi));
    std::memcpy(dest + 32, &quattro, 4);
  }
  return righe;
}

}  // namespace

GLIFI_AVX512 void codifica_righe_avx512(char* dest, const unsigned char* src, std::size_t righe) {
  static_assert(kCoppieRiga == 36 && kRigaGlifi == 74);
  // The first 64 bytes of a line: the pairs of source bytes 0 to 31, high
  // half (from the first table) then low half (from the second). The last
  // 10: the pairs of bytes 32 to 35, then CR LF, put in by a blend.
  alignas(64) static constexpr auto kIndici = [] {
    struct {
      unsigned char prima[64], seconda[64];
    } t{};
    for (unsigned k = 0; k < 32; ++k) {
      t.prima[2 * k] = static_cast<unsigned char>(k);
      t.prima[2 * k + 1] = static_cast<unsigned char>(64 + k);
    }
    for (unsigned k = 0; k < 4; ++k) {
      t.seconda[2 * k] = static_cast<unsigned char>(32 + k);
      t.seconda[2 * k + 1] = static_cast<unsigned char>(96 + k);
    }
    return t;
  }();
  const __m512i prima = _mm512_load_si512(kIndici.prima);
  const __m512i seconda = _mm512_load_si512(kIndici.seconda);
  const __m512i basso = _mm512_set1_epi8(0x0F);
  const __m512i glifo = _mm512_set1_epi8(static_cast<char>(kPrimaCifra));
  const __m512i a_capo = _mm512_set1_epi16(0x0A0D);  // CR LF in every pair of bytes
  // One line from the 64 bytes of `v`, the first 36 of which are its source;
  // the last `coda` bytes stored under `maschera`.
  const auto riga = [&](char* d, __m512i v, auto&& coda) GLIFI_AVX512 {
    // (x & 0x0F) | 0xC0 in one ternary logic step each.
    const __m512i alte = _mm512_ternarylogic_epi32(_mm512_srli_epi16(v, 4), basso, glifo, 0xEA);
    const __m512i basse = _mm512_ternarylogic_epi32(v, basso, glifo, 0xEA);
    _mm512_storeu_si512(d, _mm512_permutex2var_epi8(alte, prima, basse));
    coda(d + 64, _mm512_castsi512_si128(_mm512_mask_blend_epi8(
                     __mmask64{3} << 8, _mm512_permutex2var_epi8(alte, seconda, basse), a_capo)));
  };
  if (righe == 0) return;
  // Every line but the last loads the start of the next one too, and stores
  // 16 bytes for its last 10, the 6 past them overwritten by the next line.
  for (std::size_t r = 1; r < righe; ++r, src += kCoppieRiga, dest += kRigaGlifi) {
    riga(dest, _mm512_loadu_si512(src), [](char* d, __m128i x) GLIFI_AVX512 {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d), x);
    });
  }
  riga(dest, _mm512_maskz_loadu_epi8((__mmask64{1} << kCoppieRiga) - 1, src),
       [](char* d, __m128i x) GLIFI_AVX512 { _mm_mask_storeu_epi8(d, 0x3FF, x); });
}

GLIFI_AVX512 Tratto decodifica_tratto_avx512(char* dest, const unsigned char* src, std::size_t n,
                                             Coppia& coppia) {
  const __m512i glifo = _mm512_set1_epi8(static_cast<char>(kPrimaCifra));
  const __m512i sedici = _mm512_set1_epi8(16);
  // The digit values of one piece, the digit left waiting (if any) first,
  // and room for one full store past them.
  alignas(64) unsigned char cifre[kPezzo + 1 + 64];
  std::size_t scritti = 0;
  std::size_t i = 0;
  bool separatore = false;
  while (!separatore && i < n) {
    if (!coppia.attesa) {
      // The encoder's own lines, whole, as long as they come.
      const std::size_t righe = righe_intere(dest + scritti, src + i, n - i);
      scritti += 36 * righe;
      i += kRigaGlifi * righe;
      if (i == n) break;
    }
    std::size_t c = 0;
    if (coppia.attesa) cifre[c++] = static_cast<unsigned char>(coppia.alta);
    // Up to the next line end at most, after which a whole line may start.
    std::size_t fine = n - i > kPezzo ? i + kPezzo : n;
    if (const void* a_capo = std::memchr(src + i, '\n', fine - i))
      fine = static_cast<std::size_t>(static_cast<const unsigned char*>(a_capo) - src) + 1;
    // Whole steps of 64 bytes while no separator shows up.
    for (; i + 64 <= fine; i += 64) {
      const __m512i d = _mm512_sub_epi8(_mm512_loadu_si512(src + i), glifo);
      if (_mm512_cmpeq_epi8_mask(d, sedici) != 0) break;
      const __mmask64 sono_cifre = _mm512_cmplt_epu8_mask(d, sedici);
      _mm512_storeu_si512(cifre + c, _mm512_maskz_compress_epi8(sono_cifre, d));
      c += static_cast<std::size_t>(std::popcount(sono_cifre));
    }
    if (i < fine) {
      // The step that holds a separator, or the last bytes of the piece.
      const std::size_t passo = fine - i < 64 ? fine - i : 64;
      // Bytes past the input are loaded as zeros, which are no digit and no
      // separator once 0xC0 is taken off.
      const __m512i d = _mm512_sub_epi8(_mm512_maskz_loadu_epi8(primi(passo), src + i), glifo);
      __mmask64 sono_cifre = _mm512_cmplt_epu8_mask(d, sedici);
      const __mmask64 separatori = _mm512_cmpeq_epi8_mask(d, sedici);
      std::size_t avanti = passo;
      if (separatori != 0) {
        avanti = static_cast<std::size_t>(std::countr_zero(separatori));
        sono_cifre &= primi(avanti);
        separatore = true;
      }
      _mm512_storeu_si512(cifre + c, _mm512_maskz_compress_epi8(sono_cifre, d));
      c += static_cast<std::size_t>(std::popcount(sono_cifre));
      i += avanti;
    }
    accoppia(dest + scritti, cifre, c);
    scritti += c / 2;
    coppia.attesa = (c & 1) != 0;
    if (coppia.attesa) coppia.alta = cifre[c - 1];
  }
  return {scritti, i};
}

}  // namespace glificatore
