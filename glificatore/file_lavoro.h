// How a job opens and closes its files. In the dialogue and the pilot file a
// failure ends the run and an output replaces any file of its name, as they
// always have; on the command line a failure ends the job alone, told in one
// line on standard error, and an existing output is kept unless the user
// asked for it to be replaced.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/run.h"
#include "support/unit.h"

namespace glificatore {

struct JobRules {
  // The job of a command line's FILE: its name is taken whole, it says
  // nothing on the console, and a failure ends the job, not the run.
  bool command_line;
  bool replace;          // an existing output is replaced
  bool streams = false;  // the input is standard input, the output standard output
  bool verbose = false;  // a line on standard error for each output made (-v)
};

// The rules of the dialogue and of the pilot file.
inline constexpr JobRules kDialogueRules{false, true};

// Opens the job's input `nome` on `unit`, a byte-record file of one-byte
// records. True when it is open. On the command line a failure is told as
// "NAME: REASON" (the system's) and gives false; in the dialogue it ends the
// run.
[[nodiscard]] bool apri_ingresso(support::Loc at, const JobRules& rules, support::Unit unit,
                                 std::string_view nome);

// Creates the output `nome` on `unit`, a byte-record file of `record`-byte
// records. True when it is open. On the command line the file is written
// under a temporary name and takes its own only when chiudi_uscita finds it
// whole (standard output excepted); a file of that name, unless it is to be
// replaced, is told as "NAME: esiste già: non lo sostituisco senza -f", and
// nothing is made; another failure is told with the system's reason. Either
// gives false; in the dialogue a failure ends the run, and the output is
// written under its own name from the start, as it always was.
[[nodiscard]] bool crea_uscita(support::Loc at, const JobRules& rules, support::Unit unit,
                               std::string_view nome, std::int32_t record);

// Closes the output `nome` open on `unit`. On the command line an output
// that is not `whole` (its job failed) is dropped, leaving nothing behind,
// and gives false; a whole one takes its name. Last bytes that the system
// refuses here (a full disk, a reader gone), or a file of the name there by
// now and not to be replaced, give false, told unless `told`: a refusal of
// this output has been told already. In the dialogue they end the run,
// unless a record write has told of a refusal.
[[nodiscard]] bool chiudi_uscita(support::Loc at, const JobRules& rules, support::Unit unit,
                                 std::string_view nome, bool told, bool whole);

}  // namespace glificatore
