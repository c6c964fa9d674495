#include "glificatore/codifica.h"

#include <array>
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
constexpr support::Unit kSorgente{12};
constexpr support::Unit kBersaglio{13};
constexpr std::int32_t kCoppieRiga = 36;

// The glyph pair of every byte value: 0xC0 + (b div 16), then 0xC0 + (b mod 16).
// Taken from a table so that each record is handed over without being built.
constexpr auto kCoppie = [] {
  std::array<std::array<char, 2>, 256> coppie{};
  for (unsigned b = 0; b < 256; ++b) {
    coppie[b][0] = static_cast<char>(0xC0 + b / 16);
    coppie[b][1] = static_cast<char>(0xC0 + b % 16);
  }
  return coppie;
}();

// Copies the source byte after byte into glyph pairs, one record operation per
// byte; the file layer's buffers keep this from costing a system call each.
void converti(std::string_view nome, std::int32_t ultimo_record) {
  support::write_list(at(157), "Apertura riuscita");
  support::open(at(159), kSorgente, nome,
                {support::OpenStatus::old, support::Action::read, true, 1});
  const std::string bersaglio = std::string(nome) + ".txt";
  support::open(at(161), kBersaglio, bersaglio,
                {support::OpenStatus::replace, support::Action::write, true, 2});

  // The opening's status results are not looked at: a refusal shows up at the
  // first record write that hands the buffer over, or not at all.
  support::Status stato;
  support::write_record(at(162), kBersaglio, 1, "<!", stato);
  support::write_record(at(163), kBersaglio, 2, "--", stato);
  support::write_record(at(164), kBersaglio, 3, "\r\n", stato);
  std::int32_t record = 3;
  std::int32_t coppie = 0;

  support::Text<1> byte;
  bool scrittura_detta = false;  // a write failure has been told
  std::int32_t letto = 1;
  for (; letto <= ultimo_record; ++letto) {
    support::read_record(at(167), kSorgente, letto, byte, stato);
    if (!stato.ok()) {
      support::write_list(at(169), "Ha letto ", letto - 1, " caratteri.");
      avvisa_se_rifiutato(at(170), nome, stato);
      break;
    }
    const auto& coppia = kCoppie[static_cast<unsigned char>(byte[0])];
    ++record;
    support::write_record(at(172), kBersaglio, record, {coppia.data(), 2}, stato);
    if (!stato.ok()) {
      support::write_list(at(174), "Errore scrittura a ", record, " avendo letto ", letto);
      scrittura_detta = true;
      break;
    }
    if (++coppie >= kCoppieRiga) {
      coppie = 0;
      ++record;
      support::write_record(at(178), kBersaglio, record, "\r\n", stato);
      if (!stato.ok()) {
        support::write_list(at(180), "Errore scrittura a ", record, " avendo letto ", letto);
        scrittura_detta = true;
        break;
      }
    }
  }
  if (letto > ultimo_record) avvisa_se_troncato(at(183), kSorgente, ultimo_record);
  support::close(at(184), kSorgente);

  // The closing is written even after a failed write, at the next record
  // numbers. One of its records may hand the full buffer over, so a refusal
  // shows here too: unless a write failure was told already, it is told as
  // one in the loop is, with the bytes read.
  auto chiusura = [&](support::Loc luogo, std::string_view coppia) {
    support::write_record(luogo, kBersaglio, ++record, coppia, stato);
    if (!stato.ok() && !scrittura_detta) {
      support::write_list(luogo, "Errore scrittura a ", record, " avendo letto ", letto - 1);
      scrittura_detta = true;
    }
  };
  chiusura(at(185), "\r\n");
  chiusura(at(186), "--");
  chiusura(at(187), "> ");
  support::close(at(188), kBersaglio);
  support::write_list(at(189), "Chiusura riuscita di ", nome, ".txt");
}

}  // namespace

void codifica(std::string_view nome, std::int32_t ultimo_record) {
  constexpr LuoghiRicerca luoghi{at(145), at(149), at(153), at(192), at(193)};
  support::Text<256> trovato;
  if (cerca_nome(luoghi, "Digita il nome del file da trasformare in esadecimale", nome, trovato))
    converti(trovato.trimmed(), ultimo_record);
}

}  // namespace glificatore
