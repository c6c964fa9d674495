// How a command line without -c or -d tells a glyph hex text from any other
// file: by the exact shape of what the encoder writes at a text's start.
#pragma once

#include <cstddef>
#include <string_view>

#include "glificatore/glifi.h"

namespace glificatore {

// The longest whole text of a source shorter than one glyph line: "<!--",
// CR LF, 35 pairs, CR LF and "--> ".
inline constexpr std::size_t kTestoBreveMassimo = 6 + 2 * (kCoppieRiga - 1) + 2 + 4;

// The bytes of a file's start that the test looks at: enough for the whole
// first glyph line after the opening, and one more than the longest short
// text, to see that such a text really ends there.
inline constexpr std::size_t kInizioTesto = kTestoBreveMassimo + 1;

// True when `inizio`, the first kInizioTesto bytes of a file (all of it if
// shorter), is what the encoder writes: "<!--", CR LF, then a whole first
// glyph line (72 digits, bytes 0xC0 to 0xCF, and CR LF); or, for a source
// of fewer than 36 bytes, the whole text: "<!--", CR LF, an even number of
// digits below 72, CR LF and "--> ", with nothing after it.
//
// A page that merely opens with a comment holding a word does not pass: in
// many code pages (Windows-1251, KOI8-R, Windows-1253, GBK, Shift-JIS) the
// bytes 0xC0 to 0xCF are ordinary letters, but a word of 36 such letters
// and nothing else on its line, or a whole file that ends right after a
// short one with "--> ", is no page anyone writes.
[[nodiscard]] bool apre_come_testo_glifi(std::string_view inizio);

}  // namespace glificatore
