// How a job opens and closes its files. In the dialogue and the pilot file a
// failure ends the run and an output replaces any file of its name, as they
// always have; on the command line a failure ends the job alone, told in the
// job's own line, and an existing output is kept unless the user asked for
// it to be replaced.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/run.h"
#include "support/unit.h"

namespace glificatore {

struct Regole {
  bool da_solo;         // a failure ends the job, not the run: the command line
  bool sostituisce;     // an existing output is replaced
  bool flussi = false;  // the input is standard input, the output standard output
};

// The rules of the dialogue and of the pilot file.
inline constexpr Regole kRegoleDialogo{false, true};
// The rules of "-" on the command line: a filter, whose failures end the job
// alone and whose output is no file that could be replaced.
inline constexpr Regole kRegoleFiltro{true, true, true};

// Opens the job's input `nome` on `unit`, a byte-record file of one-byte
// records. True when it is open. On the command line a failure writes
// "Errore di apertura del file ", the name, ": " and the system's reason,
// and gives false; in the dialogue it ends the run.
[[nodiscard]] bool apri_ingresso(support::Loc at, const Regole& regole, support::Unit unit,
                                 std::string_view nome);

// Creates the output `nome` on `unit`, a byte-record file of `record`-byte
// records. True when it is open. On the command line a file of that name,
// unless it is to be replaced, writes "Esiste già ", the name and ": non lo
// sostituisco senza -f", and nothing is opened (nor created, should one
// appear in between); a failure writes "Errore di creazione del file ", the
// name, ": " and the reason. Either gives false; in the dialogue a failure
// ends the run.
[[nodiscard]] bool crea_uscita(support::Loc at, const Regole& regole, support::Unit unit,
                               std::string_view nome, std::int32_t record);

// Closes the output `nome` open on `unit`. On the command line last bytes
// that the system refuses here (a full disk) write "Errore di scrittura sul
// file ", the name, ": " and the reason, and give false, unless a record
// write has already told of a refusal; in the dialogue they end the run.
[[nodiscard]] bool chiudi_uscita(support::Loc at, const Regole& regole, support::Unit unit,
                                 std::string_view nome);

}  // namespace glificatore
