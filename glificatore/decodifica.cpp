#include "glificatore/decodifica.h"

#include <cstdint>
#include <string>

#include "glificatore/cerca_nome.h"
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
constexpr unsigned kPrimaCifra = 0xC0;
constexpr unsigned kUltimaCifra = 0xCF;
constexpr unsigned kSeparatore = 0xD0;

void apri_uscita(support::Loc at, std::string_view nome, std::string_view estensione,
                 const support::Text<4>& suffisso) {
  std::string uscita(nome);
  uscita += estensione;
  uscita += suffisso.view();
  support::open(at, kUscita, uscita,
                {support::OpenStatus::replace, support::Action::write, true, 1});
}

// Reads the input byte after byte, one record operation per byte. The pairing
// of digits runs across separators, so a digit left waiting before one pairs
// with the first digit after it.
void converti(std::string_view nome, std::string_view estensione,
              std::int32_t ultimo_record) {
  support::write_list(at(246), "Apertura riuscita");
  std::int32_t fase = 1;
  std::int32_t alta = 0;
  std::int32_t scritti = 0;
  std::int32_t sezione = kPrimaSezione;
  support::Text<4> suffisso;
  support::convert_i4(suffisso, sezione);
  support::open(at(252), kIngresso, nome,
                {support::OpenStatus::old, support::Action::read, true, 1});
  // The first output exists before any byte is read, so every decoding that
  // gets this far leaves at least one file, possibly empty.
  apri_uscita(at(254), nome, estensione, suffisso);

  support::Status stato;
  support::Text<1> byte;
  std::int32_t letto = 1;
  for (; letto <= ultimo_record; ++letto) {
    support::read_record(at(257), kIngresso, letto, byte, stato);
    if (!stato.ok()) {
      support::write_list(at(259), "Ha letto ", letto - 1, " caratteri.");
      avvisa_se_rifiutato(at(260), nome, stato);
      break;
    }
    const unsigned k = static_cast<unsigned char>(byte[0]);
    if (k >= kPrimaCifra && k <= kUltimaCifra) {
      const auto cifra = static_cast<std::int32_t>(k - kPrimaCifra);
      fase = -fase;
      if (fase < 0) {
        alta = cifra;
        continue;
      }
      const char uscita = static_cast<char>(16 * alta + cifra);
      ++scritti;
      support::write_record(at(267), kUscita, scritti, {&uscita, 1}, stato);
      if (!stato.ok()) {
        support::write_list(at(269), "Errore scrittura al carattere ", scritti);
        break;
      }
    } else if (k == kSeparatore) {
      support::close(at(277), kUscita);
      ++sezione;
      if (sezione > kUltimaSezione) {
        // The next name would end in "****": stop here rather than write a
        // file under a name that no longer counts, and finish as at the end
        // of the input, keeping the last counter in the closing line.
        support::write_list(at(279),
                            "Troppi file: il contatore supera 9999, decodifica interrotta");
        support::write_list(at(280), "Ha letto ", letto, " caratteri.");
        break;
      }
      support::write_list(at(281), "Apre il file ", sezione);
      support::convert_i4(suffisso, sezione);
      apri_uscita(at(283), nome, estensione, suffisso);
      scritti = 0;
    }
  }
  if (letto > ultimo_record) avvisa_se_troncato(at(287), kIngresso, ultimo_record);
  support::close(at(288), kIngresso);
  support::close(at(289), kUscita);
  support::write_list(at(290), "Chiusura riuscita file con estensione ", estensione,
                      suffisso.view());
}

}  // namespace

void decodifica(std::string_view nome, std::string_view estensione,
                std::int32_t ultimo_record) {
  constexpr LuoghiRicerca luoghi{at(234), at(238), at(242), at(293), at(294)};
  support::Text<256> trovato;
  if (cerca_nome(luoghi, "Digita il nome del file da decodificare", nome, trovato))
    converti(trovato.trimmed(), estensione, ultimo_record);
}

}  // namespace glificatore
