// cerchiometro started with a count: the digits the dialogue gives for that
// count, on standard output or in the page, asking nothing and waiting for
// nothing.
#pragma once

#include "support/command_line.h"

namespace cerchiometro {

// The one option: the page instead of standard output.
inline constexpr support::OptionRule kOptions[] = {{'p', false, "pagina"}};

// Computes pi for the count `line` names as the dialogue does for it, and
// ends the run: the digits on standard output as one line, as Debian's `pi`
// prints them (the units digit, a full stop, the fraction digits, LF), or
// with -p (--pagina) the page the dialogue writes above 2000, standard
// output left empty. No progress lines and no question. A count that is
// missing or not decimal digits alone from 1 to 2147483647 (the largest the
// dialogue reads), or an argument too many, is a usage error.
[[noreturn]] void run_command_line(const support::CommandLine& line,
                                   const support::ProgramText& text);

}  // namespace cerchiometro
