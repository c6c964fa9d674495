// How a command line without -c or -d tells a glyph hex text from any other
// file: by the way the encoder's texts begin.
#pragma once

#include <cstddef>
#include <string_view>

namespace glificatore {

// The bytes of a file's start that the test looks at: the opening "<!--",
// its CR LF, one full glyph line of 72 digits and its CR LF.
inline constexpr std::size_t kInizioTesto = 80;

// True when `inizio`, the first kInizioTesto bytes of a file (all of it if
// shorter), opens as the encoder's texts open: "<!--", CR LF, then a first
// glyph line of 2 to 72 digits (an even number of bytes from 0xC0 to 0xCF)
// ended by CR LF; or when it is the whole 12-byte text of an empty file.
//
// No ordinary file passes for one: a glyph line is two or more of those
// bytes in a row, which UTF-8 text never holds (each of them starts a
// character and must be followed by a byte from 0x80 to 0xBF), and which in
// a one-byte code page would be a "word" of the letters À to Ï alone, with
// no blank, straight after an HTML comment's opening line.
[[nodiscard]] bool apre_come_testo_glifi(std::string_view inizio);

}  // namespace glificatore
