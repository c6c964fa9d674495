// "-" as a FILE of the command line: glificatore as a filter in a pipe,
// standard input in and standard output out.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace glificatore {

// True for the FILE that names standard input and output.
[[nodiscard]] bool e_flusso_standard(std::string_view nome);

// Before the jobs of a command line: when one FILE is "-", standard output
// carries that job's data alone, so every job's console lines go to standard
// error from now on. False when "-" stands more than once: standard input
// can be read only once.
[[nodiscard]] bool prepara_filtro(std::span<const std::string> operandi);

// The job of "-": standard input decoded (`da_decodificare`) or else encoded to
// standard output; nothing is read ahead to choose. A refusal of standard
// output (a reader gone, a full device) is told with its reason after the
// job's lines. True when the job worked.
[[nodiscard]] bool filtra(bool da_decodificare, std::string_view estensione);

}  // namespace glificatore
