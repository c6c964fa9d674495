/*
 * Reports input left unread, by probing one record past the last or by turning a read's final
 * status into a message.
 */
#include "glificatore/limite.h"

#include <string>

#include "support/files.h"
#include "support/line_out.h"
#include "support/text.h"

namespace glificatore {

void avvisa_se_troncato(support::Loc at, support::Unit unita, std::int32_t ultimo) {
  support::Status stato;
  support::Text<1> oltre;
  // For `ultimo` = 999999999 this asks for record 1000000000, which still fits 32 bits.
  support::read_record(at, unita, ultimo + 1, oltre, stato);
  if (stato.ok())
    support::write_list(at, "Attenzione: letti solo i primi ", ultimo,
                        " caratteri, il resto del file non e' convertito.");
}

void avvisa_se_rifiutato(support::Loc at, std::string_view nome, support::Status stato) {
  const std::string motivo = support::refusal_text(stato);
  // An empty reason means no refusal, so nothing is printed.
  if (!motivo.empty()) support::write_list(at, "Errore di lettura dal file ", nome, ": ", motivo);
}

}  // namespace glificatore
