#include "glificatore/decodifica.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>

#include "glificatore/avviso_lettura.h"
#include "glificatore/cerca_nome.h"
#include "glificatore/file_lavoro.h"
#include "glificatore/glifi.h"
#include "glificatore/job_lines.h"
#include "support/files.h"
#include "support/line_out.h"
#include "support/text.h"
#include "support/unit.h"

namespace glificatore {
namespace {

constexpr support::SourceUnit at{"glificatore"};
constexpr support::Unit kIngresso{12};
constexpr support::Unit kUscita{13};
constexpr std::int32_t kPrimaSezione = 2345;
// The counter suffix has four columns: past this the name would get "****".
constexpr std::int32_t kUltimaSezione = 9999;
// The input decoded in one piece when its output cannot go straight into the
// file layer's buffer, and the room that piece's output needs (its last two
// bytes scratch, as decodifica_tratto asks).
constexpr std::size_t kPezzoPiccolo = 64;
constexpr std::size_t kBlocco = kPezzoPiccolo / 2 + 2;
// Below this much room in the file layer's buffer the output goes through the
// block instead.
constexpr std::size_t kPostoMinimo = 64;

// Opens the output file of one section, as crea_uscita does; `uscita` is a
// buffer the caller keeps from one section to the next, so that a name costs
// no allocation. As a filter every section goes on standard output, one
// after another.
bool apri_uscita(support::Loc at, const JobRules& rules, std::string& uscita, std::string_view nome,
                 std::string_view estensione, const support::Text<4>& suffisso) {
  if (rules.streams)
    uscita.assign(kStandardOutputName);
  else
    uscita.assign(nome).append(estensione).append(suffisso.view());
  return crea_uscita(at, rules, kUscita, uscita, 1);
}

// Decodes the input taken straight from the file layer's buffer, a buffer's
// worth of one-byte records at a time. The digits before a separator are
// decoded straight into the file layer's buffer for the output, as long as
// the records they make join the pending ones there; the first records after
// a hand-over (a full buffer, a new file) go through a small block and
// write_records, which hands the buffer over. Every output record is written
// before the separator after it is acted on, so the files are opened,
// written and closed in the same order, with the same record numbers and
// statuses, as by one transfer per byte. The pairing of digits runs across
// separators, so a digit left waiting before one pairs with the first digit
// after it. The input is read to its end, whatever its size: record numbers
// are 64-bit. Returns true when the whole input was read and decoded, every
// byte written. On the command line nothing is written on the console: a
// failure is told on standard error, and with -v each section made whole.
// As a filter the sections have no names, and so no counter that could run
// out.
bool converti(std::string_view nome, std::string_view estensione, const JobRules& rules) {
  const bool dialogo = !rules.command_line;
  if (dialogo) support::write_list(at(246), "Apertura riuscita");
  Coppia coppia;
  support::RecordNumber scritti = 0;
  std::int32_t sezione = kPrimaSezione;
  support::Text<4> suffisso;
  support::convert_i4(suffisso, sezione);
  if (!apri_ingresso(at(252), rules, kIngresso, nome)) return false;
  // The first output is opened before any byte is read, so every decoding
  // that gets this far leaves at least one file, possibly empty (on the
  // command line, once its first section is whole).
  std::string uscita;
  if (!apri_uscita(at(254), rules, uscita, nome, estensione, suffisso)) {
    support::close(at(288), kIngresso);
    return false;
  }

  support::Status stato;
  std::array<char, kBlocco> blocco;
  support::RecordNumber letto = 1;  // the next input record
  bool interrotto = false;
  bool riuscito = true;
  while (!interrotto) {
    const std::span<const char> ingresso = support::read_records_in_place(
        at(257), kIngresso, letto, std::numeric_limits<support::RecordNumber>::max(), stato);
    if (!stato.ok()) {
      if (dialogo) support::write_list(at(259), "Ha letto ", letto - 1, " caratteri.");
      riuscito =
          !(dialogo ? avvisa_se_rifiutato(at(260), nome, stato) : tell_if_refused(nome, stato));
      interrotto = true;
      break;
    }
    const auto* const inizio = reinterpret_cast<const unsigned char*>(ingresso.data());
    const auto* const fine = inizio + ingresso.size();
    const auto* p = inizio;
    while (p < fine) {
      // An input piece whose output surely fits where it is decoded: each
      // output byte takes two digits, one of which may be waiting already.
      const std::span<char> posto = support::room_in_place(kUscita, scritti + 1);
      const bool sul_posto = posto.size() >= kPostoMinimo;
      const std::size_t pezzo = std::min(static_cast<std::size_t>(fine - p),
                                         sul_posto ? 2 * (posto.size() - 2) : kPezzoPiccolo);
      char* const dest = sul_posto ? posto.data() : blocco.data();
      const Tratto fatto = decodifica_tratto(dest, p, pezzo, coppia);
      const auto* const tratto = p + fatto.letti;
      if (fatto.scritti > 0) {
        const auto records = static_cast<support::RecordNumber>(fatto.scritti);
        if (sul_posto) {
          // They join the pending records: nothing is handed over, nothing
          // can be refused, and the bytes already there are kept.
          (void)support::write_records_in_place(at(267), kUscita, scritti + 1, records, stato);
          scritti += records;
        } else {
          scritti += support::write_records(at(267), kUscita, scritti + 1, records, dest, stato);
        }
        if (!stato.ok()) {
          if (dialogo)
            support::write_list(at(269), "Errore scrittura al carattere ", scritti + 1);
          else
            tell_failure(uscita, support::refusal_text(stato));
          riuscito = false;
          interrotto = true;
          break;
        }
      }
      if (fatto.letti == pezzo) {
        p = tratto;
        continue;
      }
      // A separator: the current output is done, the next one starts.
      if (!chiudi_uscita(at(277), rules, kUscita, uscita, false, true)) {
        riuscito = false;
        interrotto = true;
        break;
      }
      if (rules.verbose) tell_output(nome, scritti, uscita);
      // A filter's sections go on, one after another, however many.
      if (!rules.streams && sezione == kUltimaSezione) {
        // The next name would end in "****": stop here rather than write a
        // file under a name that no longer counts, and finish as at the end
        // of the input, keeping the last counter in the closing line.
        if (dialogo) {
          support::write_list(at(279),
                              "Troppi file: il contatore supera 9999, decodifica interrotta");
          support::write_list(at(280), "Ha letto ", letto + (tratto - inizio), " caratteri.");
        } else {
          tell_failure(nome, "troppi file: il contatore supera 9999, decodifica interrotta");
        }
        riuscito = false;
        interrotto = true;
        break;
      }
      if (!rules.streams) ++sezione;
      if (dialogo) support::write_list(at(281), "Apre il file ", sezione);
      support::convert_i4(suffisso, sezione);
      if (!apri_uscita(at(283), rules, uscita, nome, estensione, suffisso)) {
        // The section has nowhere to go: the job stops there, as when the
        // counter runs out, and no later section is written either.
        if (dialogo)
          support::write_list(at(280), "Ha letto ", letto + (tratto - inizio), " caratteri.");
        riuscito = false;
        interrotto = true;
        break;
      }
      scritti = 0;
      p = tratto + 1;
    }
    if (!interrotto) letto += static_cast<support::RecordNumber>(ingresso.size());
  }
  support::close(at(288), kIngresso);
  // After a failure the last output is not whole, and the failure has been
  // told already.
  if (!chiudi_uscita(at(289), rules, kUscita, uscita, !riuscito, riuscito)) riuscito = false;
  if (dialogo)
    support::write_list(at(290), "Chiusura riuscita file con estensione ", estensione,
                        suffisso.view());
  if (riuscito && rules.verbose) tell_output(nome, scritti, uscita);
  return riuscito;
}

constexpr LuoghiRicerca kLuoghi{at(234), at(238), at(242), at(293), at(294)};
constexpr std::string_view kDomanda = "Digita il nome del file da decodificare";

}  // namespace

void decodifica(std::string_view nome, std::string_view estensione) {
  support::Text<256> trovato;
  if (cerca_nome(kLuoghi, kDomanda, nome, trovato))
    (void)converti(trovato.trimmed(), estensione, kDialogueRules);
}

bool decodifica_file(std::string_view nome, std::string_view estensione, const JobRules& rules) {
  return converti(rules.streams ? kStandardInputName : nome, estensione, rules);
}

}  // namespace glificatore
