// The codec's warning for a file whose reading the system refused.
#pragma once

#include <string_view>

#include "support/run.h"
#include "support/unit.h"

namespace glificatore {

// Called when a read from the file `nome` ended with `stato`: if the system
// refused the read (rather than the file having ended), the user is told
// which file and the system's reason, so that a conversion or a job list cut
// short by a failing disk does not pass for the whole file. Returns true
// when it told so: the read was refused.
bool avvisa_se_rifiutato(support::Loc at, std::string_view nome, support::Status stato);

}  // namespace glificatore
