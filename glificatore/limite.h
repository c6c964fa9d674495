// The codec's bound on the bytes of one file: record numbers stay 32-bit.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/run.h"
#include "support/unit.h"

namespace glificatore {

// The encoder and the decoder read at most this many one-byte records.
inline constexpr std::int32_t kUltimoRecord = 999999999;

// Called when a conversion stopped because it had read `ultimo` records:
// if the file on `unita` holds more, the user is told that the rest was not
// converted, instead of the output passing silently for the whole file.
void avvisa_se_troncato(support::Loc at, support::Unit unita, std::int32_t ultimo);

// Called when a read from the file `nome` ended with `stato`: if the system
// refused the read (rather than the file having ended), the user is told
// which file and the system's reason, so that a conversion or a job list cut
// short by a failing disk does not pass for the whole file.
void avvisa_se_rifiutato(support::Loc at, std::string_view nome, support::Status stato);

}  // namespace glificatore
