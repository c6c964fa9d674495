#include "glificatore/cerca_nome.h"

#include <cstdint>
#include <string>

#include "support/files.h"
#include "support/line_in.h"
#include "support/line_out.h"

namespace glificatore {
namespace {

// One attempt: the name is shown and looked for; a missing one is told.
bool cerca_una_volta(const LuoghiRicerca& at, std::string_view cercato) {
  support::write_list(at.cerco, "Cerco ", cercato);
  if (support::exists(cercato)) return true;
  support::write_list(at.non_trovo, "Non trovo ", cercato);
  support::write_list(at.altro_tentativo, "...altro tentativo...");
  return false;
}

}  // namespace

bool cerca_nome(const LuoghiRicerca& at, std::string_view domanda, std::string_view nome_dato,
                support::Text<256>& nome) {
  // The first line is written even when the caller gives the name, so a
  // pilot-driven run shows the same dialogue as a manual one.
  support::write_list(at.domanda, domanda);
  const std::string_view dato = support::without_trailing_blanks(nome_dato);
  for (std::int32_t tentativo = 1; tentativo <= 3; ++tentativo) {
    if (dato.size() >= 4) {
      // A name given by the caller is tried once only.
      if (tentativo > 1) return false;
      nome.assign(dato);
    } else {
      support::read_line(at.lettura, nome);
      // A typed name in double quotes, pasted from the file manager, is
      // taken without them where no name can hold a quote.
      nome.assign(std::string(support::typed_file_name(nome.trimmed())));
    }
    const std::string_view cercato = nome.trimmed();
    if (cercato.empty()) return false;
    if (cerca_una_volta(at, cercato)) return true;
  }
  return false;
}

}  // namespace glificatore
