/*
 * Turns a read status into a console warning, taking an empty refusal text to mean that the system
 * refused nothing.
 */
#include "glificatore/avviso_lettura.h"

#include <string>

#include "support/files.h"
#include "support/line_out.h"

namespace glificatore {

bool avvisa_se_rifiutato(support::Loc at, std::string_view nome, support::Status stato) {
  const std::string motivo = support::refusal_text(stato);
  if (motivo.empty()) return false;
  support::write_list(at, "Errore di lettura dal file ", nome, ": ", motivo);
  return true;
}

}  // namespace glificatore
