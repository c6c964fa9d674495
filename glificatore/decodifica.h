// The decoder: glyph hex text back to bytes.
#pragma once

#include <string_view>

namespace glificatore {

// Decodes the file `nome`, looking only at the glyph digits 0xC0 to 0xCF (two
// make one byte, high half first) and at the section separator 0xD0, which
// starts a new output file. The output files are named by `nome`, then
// `estensione`, then a four-digit counter from 2345. A name shorter than 4
// characters makes it ask for the name on the console. The whole input is
// read, whatever its size.
void decodifica(std::string_view nome, std::string_view estensione);

// The same job for a name given on the command line: taken as it is and
// never asked for. A failure to open or create a file, or to write its last
// bytes, ends this job alone, told in its lines; existing outputs are
// replaced only when `sostituisce`, and the job stops at the first section
// whose output is there. True when the whole job worked: the file was found
// and read to its end, and every byte decoded was written.
[[nodiscard]] bool decodifica_file(std::string_view nome, std::string_view estensione,
                                   bool sostituisce);

// The same job as a filter: standard input decoded to standard output, every
// section's bytes one after another; `nome` names them in the job's lines,
// and `estensione` only counts the sections in them. True when the whole
// input was read and every byte handed over without a refusal.
[[nodiscard]] bool decodifica_flusso(std::string_view nome, std::string_view estensione);

}  // namespace glificatore
