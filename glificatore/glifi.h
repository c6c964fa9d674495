// The inner loops of the codec, on blocks of bytes in memory: source bytes to
// glyph pairs and lines, and glyph text back to bytes. No files here; the
// encoder and the decoder move the blocks through the file layer. Each loop
// has several paths (percorsi.h); these run the one in use.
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

// Fills `records` two-byte records of glyph text at `dest` (2 * records
// bytes) with the pairs of the bytes of `src` and the line ends between them,
// going on from `posto` records into a glyph line (0 to 36; at 36 only the
// line's CR LF is left), and moves `posto` on. Returns the source bytes
// taken.
[[nodiscard]] std::size_t codifica_record(char* dest, std::size_t records, const unsigned char* src,
                                          std::size_t& posto);

// The pairing of glyph digits, which runs across blocks and separators:
// `attesa` is true when a first digit waits for its partner, whose value is
// `alta`.
struct Coppia {
  bool attesa = false;
  unsigned alta = 0;
};

// What decodifica_tratto did: the bytes written to `dest`, and the bytes of
// `src` taken, which end before the first separator (src[letti] is then the
// separator) or at the end of the input.
struct Tratto {
  std::size_t scritti;
  std::size_t letti;
};

// Decodes the glyph digits of `src` up to its first section separator, or
// all of its `n` bytes when there is none, skipping every other byte: each
// two digits make one byte of `dest`, high half first. `dest` must have room
// for n / 2 + 2 bytes, the last two being scratch.
[[nodiscard]] Tratto decodifica_tratto(char* dest, const unsigned char* src, std::size_t n,
                                       Coppia& coppia);

}  // namespace glificatore
