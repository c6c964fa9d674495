// The encoder: any file to glyph hex text.
#pragma once

#include <cstdint>
#include <string_view>

#include "glificatore/limite.h"

namespace glificatore {

// Encodes the file `nome` into a file of the same name followed by ".txt".
// A name shorter than 4 characters makes it ask for the name on the console.
// At most `ultimo_record` source bytes are encoded; the user is told when the
// source holds more.
//
// The glyph hex text of N bytes: "<!--", CR LF, then each byte as two bytes
// 0xC0 + (b div 16) and 0xC0 + (b mod 16), with CR LF after every 36th pair,
// then CR LF, "--" and "> " with no line end: 12 + 2N + 2 (N div 36) bytes.
void codifica(std::string_view nome, std::int32_t ultimo_record = kUltimoRecord);

}  // namespace glificatore
