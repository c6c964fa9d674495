#include "glificatore/limite.h"

#include "support/files.h"
#include "support/line_out.h"
#include "support/text.h"

namespace glificatore {

void avvisa_se_troncato(support::Loc at, support::Unit unita, std::int32_t ultimo) {
  support::Status stato;
  support::Text<1> oltre;
  support::read_record(at, unita, ultimo + 1, oltre, stato);
  if (stato.ok())
    support::write_list(at, "Attenzione: letti solo i primi ", ultimo,
                        " caratteri, il resto del file non e' convertito.");
}

}  // namespace glificatore
