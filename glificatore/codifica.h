// The encoder: any file to glyph hex text.
#pragma once

#include <string_view>

#include "glificatore/file_lavoro.h"

namespace glificatore {

// Encodes the file `nome` into a file of the same name followed by ".txt".
// A name shorter than 4 characters makes it ask for the name on the console.
// The whole source is encoded, whatever its size.
//
// The glyph hex text of N bytes: "<!--", CR LF, then each byte as two bytes
// 0xC0 + (b div 16) and 0xC0 + (b mod 16), with CR LF after every 36th pair,
// then CR LF, "--" and "> " with no line end: 12 + 2N + 2 (N div 36) bytes.
void codifica(std::string_view nome);

// The same job for a FILE of the command line, by `rules`: the name taken
// whole and never asked for; with rules.streams standard input encoded to
// standard output, which carries the text alone. Nothing goes to the
// console: a failure (a file that does not open or cannot be created, an
// existing text not to be replaced, a refused read or write) is one line on
// standard error and ends this job alone; with rules.verbose the text made
// is told there. True when the whole job worked: the source read to its end
// and its text written whole.
[[nodiscard]] bool codifica_file(std::string_view nome, const JobRules& rules);

}  // namespace glificatore
