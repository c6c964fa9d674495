// The inner loops of the codec, on blocks of bytes in memory: source bytes to
// glyph pairs and lines, and glyph text back to bytes. No files here; the
// encoder and the decoder move the blocks through the file layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glificatore {

inline constexpr std::size_t kCoppieRiga = 36;                  // source bytes to a glyph line
inline constexpr std::size_t kRigaGlifi = 2 * kCoppieRiga + 2;  // the line with its CR LF
inline constexpr unsigned char kPrimaCifra = 0xC0;
inline constexpr unsigned char kSeparatore = 0xD0;

// Writes the glyph pair of each of the `n` bytes of `src` to `dest` (2n
// bytes): 0xC0 + (b div 16), then 0xC0 + (b mod 16).
void codifica_coppie(char* dest, const unsigned char* src, std::size_t n);

// Writes `righe` whole glyph lines to `dest` (righe * kRigaGlifi bytes): the
// pairs of 36 source bytes, then CR LF, for each line.
void codifica_righe(char* dest, const unsigned char* src, std::size_t righe);

// The pairing of glyph digits, which runs across blocks and separators:
// `attesa` is true when a first digit waits for its partner, whose value is
// `alta`.
struct Coppia {
  bool attesa = false;
  unsigned alta = 0;
};

// Decodes the glyph digits of the `n` bytes of `src`, none of which is a
// separator, skipping every other byte: each two digits make one byte of
// `dest`, high half first. Returns the bytes written, at most (n + 1) / 2;
// `dest` must have room for n / 2 + 2 bytes, the last two being scratch.
[[nodiscard]] std::size_t decodifica_cifre(char* dest, const unsigned char* src, std::size_t n,
                                           Coppia& coppia);

// The first section separator among the `n` bytes of `src`, or `src + n`
// when there is none. Done here rather than by the C library's memchr, which
// some platforms' runtimes scan a byte at a time.
[[nodiscard]] const unsigned char* trova_separatore(const unsigned char* src, std::size_t n);

// The portable paths alone, for tests and benchmarks that set them against
// the vector paths (they are what the functions above run where no vector
// path exists).
void codifica_righe_semplice(char* dest, const unsigned char* src, std::size_t righe);
[[nodiscard]] std::size_t decodifica_cifre_semplice(char* dest, const unsigned char* src,
                                                    std::size_t n, Coppia& coppia);

}  // namespace glificatore
