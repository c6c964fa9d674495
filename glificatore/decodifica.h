// The decoder: glyph hex text back to bytes.
#pragma once

#include <string_view>

#include "glificatore/file_lavoro.h"

namespace glificatore {

// Decodes the file `nome`, looking only at the glyph digits 0xC0 to 0xCF (two
// make one byte, high half first) and at the section separator 0xD0, which
// starts a new output file. The output files are named by `nome`, then
// `estensione`, then a four-digit counter from 2345. A name shorter than 4
// characters makes it ask for the name on the console. The whole input is
// read, whatever its size.
void decodifica(std::string_view nome, std::string_view estensione);

// The same job for a FILE of the command line, by `rules`: the name taken
// whole and never asked for; existing outputs are replaced only with
// rules.replace, and the job stops at the first section whose output is
// there. With rules.streams standard input is decoded to standard output,
// every section's bytes one after another, and `estensione` does nothing.
// Nothing goes to the console: a failure is one line on standard error and
// ends this job alone; with rules.verbose each section made is told there.
// True when the whole job worked: the input read to its end and every byte
// decoded written.
[[nodiscard]] bool decodifica_file(std::string_view nome, std::string_view estensione,
                                   const JobRules& rules);

}  // namespace glificatore
