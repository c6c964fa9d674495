#include "glificatore/filtro.h"

#include <algorithm>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "support/files.h"
#include "support/line_out.h"
#include "support/text.h"
#include "support/unit.h"

namespace glificatore {
namespace {

constexpr support::SourceUnit at{"glificatore"};
constexpr std::string_view kFlussoStandard = "-";

}  // namespace

bool e_flusso_standard(std::string_view nome) { return nome == kFlussoStandard; }

bool prepara_filtro(std::span<const std::string> operandi) {
  const auto flussi = std::count_if(operandi.begin(), operandi.end(), [](const std::string& o) {
    return e_flusso_standard(support::without_trailing_blanks(o));
  });
  if (flussi == 1) support::send_console_lines_to_standard_error();
  return flussi <= 1;
}

bool filtra(bool da_decodificare, std::string_view estensione) {
  const bool riuscito = da_decodificare ? decodifica_flusso(kFlussoStandard, estensione)
                                        : codifica_flusso(kFlussoStandard);
  // The last bytes are handed over at the close, where a refusal reaches no
  // record write: so the reason of every refusal is told here, after the
  // job's lines.
  const support::Status rifiuto{support::standard_output_refusal()};
  if (rifiuto.ok()) return riuscito;
  support::write_list(
      at(da_decodificare ? 290 : 189),
      "Errore di scrittura sullo standard output: ", support::refusal_text(rifiuto));
  return false;
}

}  // namespace glificatore
