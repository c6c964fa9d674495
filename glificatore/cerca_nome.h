// The search for the file to work on in the dialogue, common to the encoder
// and the decoder: a name given by the caller is tried once, a typed name up
// to three times.
#pragma once

#include <string_view>

#include "support/run.h"
#include "support/text.h"

namespace glificatore {

// Where each statement of a search stands: the encoder and the decoder run the
// same steps from different places of the program.
struct LuoghiRicerca {
  support::Loc domanda;          // the first line, written on every call
  support::Loc lettura;          // the line read of a typed name
  support::Loc cerco;            // "Cerco " and the name
  support::Loc non_trovo;        // "Non trovo " and the name
  support::Loc altro_tentativo;  // "...altro tentativo..."
};

// Writes `domanda`, then makes at most three attempts. A `nome_dato` of 4 or
// more characters (trailing blanks dropped) is the name of attempt 1 and ends
// the search after it; a shorter one makes each attempt read a name from the
// console. An empty typed line ends the search at once, silently.
// Returns true when a file of the name in `nome` exists.
[[nodiscard]] bool cerca_nome(const LuoghiRicerca& at, std::string_view domanda,
                              std::string_view nome_dato, support::Text<256>& nome);

}  // namespace glificatore
