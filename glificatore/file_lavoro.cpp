#include "glificatore/file_lavoro.h"

#include "support/files.h"
#include "support/line_out.h"

namespace glificatore {
namespace {

// Opens `nome` on `unit` by the rules; on the command line a failure is
// told in the line `errore`, the name, ": " and the reason.
bool apri(support::Loc at, const Regole& regole, support::Unit unit, std::string_view nome,
          const support::OpenOptions& opzioni, std::string_view errore) {
  if (!regole.da_solo) {
    support::open(at, unit, nome, opzioni);
    return true;
  }
  support::Status stato;
  support::open(at, unit, nome, opzioni, stato);
  if (stato.ok()) return true;
  support::write_list(at, errore, nome, ": ", support::open_failure_text(stato));
  return false;
}

}  // namespace

bool apri_ingresso(support::Loc at, const Regole& regole, support::Unit unit,
                   std::string_view nome) {
  return apri(at, regole, unit, nome,
              {support::OpenStatus::old, support::Action::read, true, 1, regole.flussi},
              "Errore di apertura del file ");
}

bool crea_uscita(support::Loc at, const Regole& regole, support::Unit unit, std::string_view nome,
                 std::int32_t record) {
  if (regole.da_solo && !regole.sostituisce && support::exists(nome)) {
    support::write_list(at, "Esiste già ", nome, ": non lo sostituisco senza -f");
    return false;
  }
  // Without leave to replace, a file that appears after the look is not
  // replaced either: the open refuses it.
  const support::OpenStatus modo =
      regole.sostituisce ? support::OpenStatus::replace : support::OpenStatus::new_file;
  return apri(at, regole, unit, nome, {modo, support::Action::write, true, record, regole.flussi},
              "Errore di creazione del file ");
}

bool chiudi_uscita(support::Loc at, const Regole& regole, support::Unit unit,
                   std::string_view nome) {
  if (!regole.da_solo) {
    support::close(at, unit);
    return true;
  }
  support::Status stato;
  support::close(at, unit, stato);
  if (stato.ok()) return true;
  support::write_list(at, "Errore di scrittura sul file ", nome, ": ",
                      support::refusal_text(stato));
  return false;
}

}  // namespace glificatore
