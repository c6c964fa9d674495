// The encoder: any file to glyph hex text.
#pragma once

#include <string_view>

namespace glificatore {

// Encodes the file `nome` into a file of the same name followed by ".txt".
// A name shorter than 4 characters makes it ask for the name on the console.
// The whole source is encoded, whatever its size.
//
// The glyph hex text of N bytes: "<!--", CR LF, then each byte as two bytes
// 0xC0 + (b div 16) and 0xC0 + (b mod 16), with CR LF after every 36th pair,
// then CR LF, "--" and "> " with no line end: 12 + 2N + 2 (N div 36) bytes.
void codifica(std::string_view nome);

// The same job for a name given on the command line: taken as it is and
// never asked for. A failure to open or create a file, or to write its last
// bytes, ends this job alone, told in its lines; an existing text is
// replaced only when `sostituisce`. True when the whole job worked: the
// file was found, read to its end, and its text written whole.
[[nodiscard]] bool codifica_file(std::string_view nome, bool sostituisce);

// The same job as a filter: standard input encoded to standard output, which
// carries the text alone; `nome` names them in the job's lines. True when the
// whole input was read and the text handed over without a refusal.
[[nodiscard]] bool codifica_flusso(std::string_view nome);

}  // namespace glificatore
