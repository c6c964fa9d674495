#include "glificatore/riga_di_comando.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "glificatore/filtro.h"
#include "glificatore/programma.h"
#include "glificatore/testo_glifi.h"
#include "support/command_line.h"
#include "support/files.h"
#include "support/run.h"
#include "support/text.h"

namespace glificatore {
namespace {

constexpr support::OptionRule kOpzioni[] = {{'c', false}, {'d', false}, {'e', true}, {'f', false}};

constexpr support::ProgramText kTesto{
    "glificatore",
    "Uso: glificatore [-c | -d] [-e EST] [-f] [--] FILE...\n"
    "     glificatore               (senza argomenti: il dialogo)\n",
    "Converte file in testo esadecimale a glifi, e ritorno. Con dei FILE esegue\n"
    "un lavoro per ciascuno, senza fare domande, come farebbe un file pilota:\n"
    "la codifica di FILE scrive FILE.txt, la decodifica FILE.x2345 (e FILE.x2346,\n"
    "... a ogni byte 208). Senza -c e -d decodifica un file regolare che ha la\n"
    "forma dei testi della codifica (\"<!--\", a capo, una riga intera di 72\n"
    "cifre a glifi e a capo; o, da meno di 36 byte, tutto il testo) e codifica\n"
    "ogni altro FILE. Non sostituisce un file che esiste già, se non con -f. Un\n"
    "lavoro che non riesce (un file che non si apre o non si crea, un nome di 260\n"
    "byte o più, una scrittura rifiutata) lo dice nelle sue righe, e gli altri\n"
    "lavori si fanno lo stesso.\n"
    "Il FILE - legge standard input e scrive su standard output il testo (con -c\n"
    "o senza -c e -d) o, con -d, i byte decodificati, le sezioni una dopo l'altra;\n"
    "le righe dei lavori vanno allora su standard error.\n"
    "Senza argomenti dialoga: usa un file pilota (glificatoreini.txt o\n"
    "glificatoreinu.txt) o chiede che cosa fare.\n",
    "  -c         codifica ogni FILE\n"
    "  -d         decodifica ogni FILE\n"
    "  -e EST     estensione dei file decodificati: da 1 a 4 caratteri, il primo\n"
    "             sempre sostituito da un punto, come nel file pilota (senza -e, .x)\n"
    "  -f         sostituisce i file d'uscita che esistono già\n"
    "  --         ogni argomento che segue è un FILE, anche se comincia con -\n",
    "Stato d'uscita: 0 se ogni lavoro è riuscito; 1 se qualcuno no (un file non\n"
    "trovato o che non si apre, un file d'uscita che esiste già o che non si crea,\n"
    "una lettura o una scrittura rifiutata, standard output chiuso o pieno); 2 per\n"
    "un'opzione sbagliata.\n",
};

// The number of characters of `text` when it is well-formed UTF-8 (no
// overlong form, no surrogate, nothing above U+10FFFF); none otherwise.
std::optional<std::size_t> utf8_characters(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    // The range of the byte after the lead, which rules out the overlong
    // forms, the surrogates and what lies past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else if (lead >= 0x80) {
      return std::nullopt;
    }
    if (length > text.size() - at) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return std::nullopt;
    }
    at += length;
  }
  return characters;
}

// The extension that `-e valore` gives, as a pilot file's second item gives
// it: the value's first character made a full stop, trailing blanks
// dropped. Only a value of 1 to 4 characters (not bytes: an accented letter
// is one) is taken, so that a name never ends inside a character; any other
// ends the run with the usage.
std::string estensione_data(std::string_view valore) {
  const std::optional<std::size_t> caratteri = utf8_characters(valore);
  if (!caratteri || *caratteri < 1 || *caratteri > 4)
    support::usage_error(
        kTesto, "estensione \"" + std::string(valore) + "\" non valida: vuole da 1 a 4 caratteri");
  std::size_t primo = 1;
  while (primo < valore.size() && (static_cast<unsigned char>(valore[primo]) & 0xC0) == 0x80)
    ++primo;
  std::string estensione(".");
  estensione.append(valore.substr(primo));
  estensione.resize(support::without_trailing_blanks(estensione).size());
  return estensione;
}

// Whether the file `nome` is to be decoded.
bool da_decodificare(const support::CommandLine& riga, std::string_view nome) {
  if (riga.has('d')) return true;
  if (riga.has('c')) return false;
  return apre_come_testo_glifi(support::file_start(nome, kInizioTesto));
}

[[noreturn]] void esegui(const support::CommandLine& riga) {
  if (riga.has('c') && riga.has('d')) support::usage_error(kTesto, "-c e -d non vanno insieme");
  if (riga.operands.empty()) support::usage_error(kTesto, "manca il nome di un file");
  if (!prepara_filtro(riga.operands))
    support::usage_error(kTesto, "- (lo standard input) si legge una volta sola");
  // Without -e, the manual mode's extension.
  std::string estensione = ".x";
  for (const auto& [lettera, valore] : riga.options)
    if (lettera == 'e') estensione = estensione_data(valore);
  const bool sostituisce = riga.has('f');
  bool riusciti = true;
  for (const std::string& dato : riga.operands) {
    const std::string_view nome = support::without_trailing_blanks(dato);
    if (e_flusso_standard(nome)) {
      riusciti = filtra(riga.has('d'), estensione) && riusciti;
      continue;
    }
    const bool riuscito = da_decodificare(riga, nome)
                              ? decodifica_file(nome, estensione, sostituisce)
                              : codifica_file(nome, sostituisce);
    riusciti = riusciti && riuscito;
  }
  support::hold_own_window(" Ha finito. Un invio...\r\n");
  support::end_run(riusciti ? 0 : 1);
}

}  // namespace

void avvia(int argc, char** argv) {
  const support::CommandLine riga = support::start_program(argc, argv, kTesto, kOpzioni);
  if (riga.given) esegui(riga);
  programma();
}

}  // namespace glificatore
