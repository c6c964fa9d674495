#include "glificatore/file_lavoro.h"

#include "support/files.h"
#include "support/line_out.h"

namespace glificatore {

bool apri_ingresso(support::Loc at, const Regole& regole, support::Unit unit,
                   std::string_view nome) {
  const support::OpenOptions opzioni{support::OpenStatus::old, support::Action::read, true, 1};
  if (!regole.da_solo) {
    support::open(at, unit, nome, opzioni);
    return true;
  }
  support::Status stato;
  support::open(at, unit, nome, opzioni, stato);
  if (stato.ok()) return true;
  support::write_list(at, "Errore di apertura del file ", nome, ": ",
                      support::open_failure_text(stato));
  return false;
}

bool crea_uscita(support::Loc at, const Regole& regole, support::Unit unit, std::string_view nome,
                 std::int32_t record) {
  const support::OpenOptions opzioni{
      regole.sostituisce ? support::OpenStatus::replace : support::OpenStatus::new_file,
      support::Action::write, true, record};
  if (!regole.da_solo) {
    support::open(at, unit, nome, opzioni);
    return true;
  }
  if (!regole.sostituisce && support::exists(nome)) {
    support::write_list(at, "Esiste già ", nome, ": non lo sostituisco senza -f");
    return false;
  }
  support::Status stato;
  support::open(at, unit, nome, opzioni, stato);
  if (stato.ok()) return true;
  support::write_list(at, "Errore di creazione del file ", nome, ": ",
                      support::open_failure_text(stato));
  return false;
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
