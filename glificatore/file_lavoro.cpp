#include "glificatore/file_lavoro.h"

#include "glificatore/job_lines.h"
#include "support/files.h"

namespace glificatore {
namespace {

void tell_open_failure(const JobRules& rules, std::string_view nome, support::Status status) {
  if (!rules.replace && support::already_exists(status))
    tell_failure(nome, "esiste già: non lo sostituisco senza -f");
  else
    tell_failure(nome, support::open_failure_text(status));
}

// Opens `nome` on `unit` by the rules; true when it is open.
bool open_by_rules(support::Loc at, const JobRules& rules, support::Unit unit,
                   std::string_view nome, const support::OpenOptions& options) {
  if (!rules.command_line) {
    support::open(at, unit, nome, options);
    return true;
  }
  support::Status status;
  support::open(at, unit, nome, options, status);
  if (status.ok()) return true;
  tell_open_failure(rules, nome, status);
  return false;
}

}  // namespace

bool apri_ingresso(support::Loc at, const JobRules& rules, support::Unit unit,
                   std::string_view nome) {
  return open_by_rules(at, rules, unit, nome,
                       {.status = support::OpenStatus::old,
                        .action = support::Action::read,
                        .direct = true,
                        .record_length = 1,
                        .standard_stream = rules.streams,
                        .name_as_given = rules.command_line});
}

bool crea_uscita(support::Loc at, const JobRules& rules, support::Unit unit, std::string_view nome,
                 std::int32_t record) {
  // Without leave to replace, the open creates a new file or fails: a file
  // that is there, or appears after any look, is never replaced.
  return open_by_rules(
      at, rules, unit, nome,
      {.status = rules.replace ? support::OpenStatus::replace : support::OpenStatus::new_file,
       .action = support::Action::write,
       .direct = true,
       .record_length = record,
       .standard_stream = rules.streams,
       .name_as_given = rules.command_line,
       .named_when_whole = rules.command_line});
}

bool chiudi_uscita(support::Loc at, const JobRules& rules, support::Unit unit,
                   std::string_view nome, bool told, bool whole) {
  if (!rules.command_line) {
    support::close(at, unit);
    return true;
  }
  if (!whole) {
    support::discard(unit);
    return false;
  }
  support::Status status;
  support::close(at, unit, status);
  if (status.ok()) return true;
  // Refused at the close, or a file of the name there by now.
  if (!told) tell_open_failure(rules, nome, status);
  return false;
}

}  // namespace glificatore
