#include "glificatore/codifica.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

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
constexpr support::Unit kSorgente{12};
constexpr support::Unit kBersaglio{13};
// The records of the glyph lines start after "<!", "--" and CR LF.
constexpr support::RecordNumber kPrimoRecordCoppie = 4;
constexpr auto kRecordRiga =
    static_cast<support::RecordNumber>(kCoppieRiga) + 1;  // 36 pairs and CR LF

// The source byte whose encoding a glyph record carries: the byte of a pair,
// or for a line end the last byte of its line.
support::RecordNumber letto_del_record(support::RecordNumber record) {
  const support::RecordNumber dopo = record - kPrimoRecordCoppie;
  const support::RecordNumber riga = dopo / kRecordRiga;
  const support::RecordNumber posto = dopo % kRecordRiga;
  return riga * static_cast<support::RecordNumber>(kCoppieRiga) +
         std::min(posto + 1, static_cast<support::RecordNumber>(kCoppieRiga));
}

// Turns source bytes into glyph records written straight into the file
// layer's buffer, keeping the place in the current line across calls. The
// room is asked for only for records that will be written, and the file
// layer hands the buffer over at the same record as for the same records
// written one by one, so the record numbers and the failing record are those
// of a byte-by-byte copy.
class Scrittore {
 public:
  // `bersaglio` names the text in a command line's failure.
  Scrittore(const JobRules& rules, std::string_view bersaglio)
      : rules_(rules), bersaglio_(bersaglio) {}

  // The last record written so far.
  [[nodiscard]] support::RecordNumber record() const { return record_; }

  // Encodes `n` bytes, with the line end that follows the last of them if
  // it ends a line; false, with "Errore scrittura a " written (on the
  // command line, the failure told), when a record write fails. record() is
  // then the record that failed.
  bool scrivi(const unsigned char* src, std::size_t n) {
    while (n > 0 || posto_ == kCoppieRiga) {
      // Each pair a record, and a line end after each 36th pair.
      const auto records = static_cast<support::RecordNumber>(n + (posto_ + n) / kCoppieRiga);
      support::Status stato;
      const std::span<char> posto_libero =
          support::write_records_in_place(at(172), kBersaglio, record_ + 1, records, stato);
      if (!stato.ok()) {
        ++record_;
        if (rules_.command_line)
          tell_failure(bersaglio_, support::refusal_text(stato));
        else
          support::write_list(at(174), "Errore scrittura a ", record_, " avendo letto ",
                              letto_del_record(record_));
        return false;
      }
      const std::size_t fatti = posto_libero.size() / 2;
      const std::size_t usati = codifica_record(posto_libero.data(), fatti, src, posto_);
      src += usati;
      n -= usati;
      record_ += static_cast<support::RecordNumber>(fatti);
    }
    return true;
  }

 private:
  const JobRules& rules_;
  std::string_view bersaglio_;
  support::RecordNumber record_ = kPrimoRecordCoppie - 1;
  std::size_t posto_ = 0;  // records already in the current line
};

// Copies the source into glyph pairs. The source is taken straight from the
// file layer's buffer, a buffer's worth of one-byte records at a time, and
// the pairs are written straight into its buffer for the target: the same
// records, with the same numbers and statuses, as one transfer per byte. The
// copy runs to the end of the source, whatever its size: record numbers are
// 64-bit. Returns true when the whole source was read and its text written
// whole. As a filter (rules.streams) the source is standard input and the
// text goes to standard output. On the command line nothing is written on
// the console: a failure is told on standard error, and with -v the text
// made whole.
bool converti(std::string_view nome, const JobRules& rules) {
  const bool dialogo = !rules.command_line;
  if (dialogo) support::write_list(at(157), "Apertura riuscita");
  if (!apri_ingresso(at(159), rules, kSorgente, nome)) return false;
  const std::string bersaglio =
      rules.streams ? std::string(kStandardOutputName) : std::string(nome) + ".txt";
  if (!crea_uscita(at(161), rules, kBersaglio, bersaglio, 2)) {
    support::close(at(184), kSorgente);
    return false;
  }

  // The opening's status results are not looked at: a refusal shows up at the
  // first record write that hands the buffer over, or not at all.
  support::Status stato;
  support::write_record(at(162), kBersaglio, 1, "<!", stato);
  support::write_record(at(163), kBersaglio, 2, "--", stato);
  support::write_record(at(164), kBersaglio, 3, "\r\n", stato);

  Scrittore scrittore(rules, bersaglio);
  support::RecordNumber letto = 1;  // the next source record
  bool scrittura_fallita = false;
  bool lettura_rifiutata = false;
  for (;;) {
    const std::span<const char> sorgente = support::read_records_in_place(
        at(167), kSorgente, letto, std::numeric_limits<support::RecordNumber>::max(), stato);
    if (!stato.ok()) {
      if (dialogo) support::write_list(at(169), "Ha letto ", letto - 1, " caratteri.");
      lettura_rifiutata =
          dialogo ? avvisa_se_rifiutato(at(170), nome, stato) : tell_if_refused(nome, stato);
      break;
    }
    if (!scrittore.scrivi(reinterpret_cast<const unsigned char*>(sorgente.data()),
                          sorgente.size())) {
      scrittura_fallita = true;
      break;
    }
    letto += static_cast<support::RecordNumber>(sorgente.size());
  }
  support::close(at(184), kSorgente);

  // The closing is written even after a failed write, at the next record
  // numbers. One of its writes can hand a full buffer over: if that is
  // refused, and no failed write has been reported yet, the user is told as
  // for any other record, instead of the lost bytes passing for written.
  support::RecordNumber record = scrittore.record();
  bool detto = scrittura_fallita;
  const support::Loc luoghi[] = {at(185), at(186), at(187)};
  const std::string_view chiusura[] = {"\r\n", "--", "> "};
  for (int i = 0; i < 3; ++i) {
    support::write_record(luoghi[i], kBersaglio, ++record, chiusura[i], stato);
    if (!stato.ok() && !detto) {
      if (dialogo)
        support::write_list(luoghi[i], "Errore scrittura a ", record, " avendo letto ", letto - 1);
      else
        tell_failure(bersaglio, support::refusal_text(stato));
      detto = true;
    }
  }
  const bool chiuso =
      chiudi_uscita(at(188), rules, kBersaglio, bersaglio, detto, !lettura_rifiutata && !detto);
  if (dialogo) support::write_list(at(189), "Chiusura riuscita di ", bersaglio);
  const bool riuscito = !lettura_rifiutata && !detto && chiuso;
  if (riuscito && rules.verbose) tell_output(nome, letto - 1, bersaglio);
  return riuscito;
}

constexpr LuoghiRicerca kLuoghi{at(145), at(149), at(153), at(192), at(193)};
constexpr std::string_view kDomanda = "Digita il nome del file da trasformare in esadecimale";

}  // namespace

void codifica(std::string_view nome) {
  support::Text<256> trovato;
  if (cerca_nome(kLuoghi, kDomanda, nome, trovato))
    (void)converti(trovato.trimmed(), kDialogueRules);
}

bool codifica_file(std::string_view nome, const JobRules& rules) {
  return converti(rules.streams ? kStandardInputName : nome, rules);
}

}  // namespace glificatore
