#include "glificatore/riga_di_comando.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "glificatore/file_lavoro.h"
#include "glificatore/programma.h"
#include "glificatore/testo_glifi.h"
#include "support/command_line.h"
#include "support/files.h"
#include "support/run.h"
#include "support/text.h"

namespace glificatore {
namespace {

constexpr support::OptionRule kOptions[] = {
    {'c', false}, {'d', false}, {'e', true}, {'f', false}, {'v', false, "verbose"}};

constexpr support::ProgramText kText{
    "glificatore",
    "Uso: glificatore [-c | -d] [-e EST] [-f] [-v] [--] FILE...\n"
    "     glificatore               (senza argomenti: il dialogo)\n",
    "Converte file in testo esadecimale a glifi, e ritorno. Con dei FILE esegue\n"
    "un lavoro per ciascuno, senza fare domande: la codifica di FILE scrive\n"
    "FILE.txt, la decodifica FILE.x2345 (e FILE.x2346, ... a ogni byte 208).\n"
    "Senza -c e -d decodifica un file regolare che ha la forma dei testi della\n"
    "codifica (\"<!--\", a capo, una riga intera di 72 cifre a glifi e a capo;\n"
    "o, da meno di 36 byte, tutto il testo) e codifica ogni altro FILE. Un FILE\n"
    "è preso com'è, spazi compresi. Ogni file d'uscita nasce nella sua cartella\n"
    "sotto un nome temporaneo, glificatore-PID-13.incompleto, e prende il suo\n"
    "nome solo quando è intero: un lavoro che non riesce, o interrotto (Ctrl+C,\n"
    "SIGTERM, SIGHUP), non lascia nulla. Non sostituisce un file che esiste\n"
    "già, se non con -f, e con -f il vecchio file resta finché il nuovo non è\n"
    "intero.\n"
    "Un lavoro riuscito non scrive nulla. Uno che non riesce (un file che non si\n"
    "apre o non si crea, un file d'uscita che esiste già, una lettura o una\n"
    "scrittura rifiutata) scrive una riga su standard error,\n"
    "\"glificatore: NOME: MOTIVO\", e gli altri lavori si fanno lo stesso.\n"
    "Il FILE - legge standard input e scrive su standard output il testo (con -c\n"
    "o senza -c e -d) o, con -d, i byte decodificati, le sezioni una dopo l'altra,\n"
    "quante che siano; si ferma al primo rifiuto dello standard output.\n"
    "Senza argomenti dialoga: usa un file pilota (glificatoreini.txt o\n"
    "glificatoreinu.txt) o chiede che cosa fare.\n",
    "  -c         codifica ogni FILE\n"
    "  -d         decodifica ogni FILE\n"
    "  -e EST     estensione dei file decodificati: da 1 a 4 caratteri, il primo\n"
    "             sempre sostituito da un punto, come nel file pilota (senza -e, .x)\n"
    "  -f         sostituisce i file d'uscita che esistono già\n"
    "  -v, --verbose\n"
    "             una riga su standard error per ogni file scritto, \"FILE: N byte\n"
    "             -> USCITA\" (decodificando, una per sezione)\n"
    "  --         ogni argomento che segue è un FILE, anche se comincia con -\n",
    "Stato d'uscita: 0 se ogni lavoro è riuscito; 1 se qualcuno no; 2 per\n"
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

// The extension that `-e value` gives, as a pilot file's second item gives
// it: the value's first character made a full stop, trailing blanks
// dropped. Only a value of 1 to 4 characters (not bytes: an accented letter
// is one) is taken, so that a name never ends inside a character; any other
// ends the run with the usage.
std::string extension_given(std::string_view value) {
  const std::optional<std::size_t> characters = utf8_characters(value);
  if (!characters || *characters < 1 || *characters > 4)
    support::usage_error(
        kText, "estensione \"" + std::string(value) + "\" non valida: vuole da 1 a 4 caratteri");
  std::size_t first = 1;
  while (first < value.size() && (static_cast<unsigned char>(value[first]) & 0xC0) == 0x80) ++first;
  std::string extension(".");
  extension.append(value.substr(first));
  extension.resize(support::without_trailing_blanks(extension).size());
  return extension;
}

// Whether the FILE `name` is to be decoded; standard input is decoded only
// with -d, since nothing is read ahead to choose.
bool to_decode(const support::CommandLine& line, const std::string& name) {
  if (line.has('d')) return true;
  if (line.has('c') || support::names_standard_streams(name)) return false;
  return apre_come_testo_glifi(support::file_start(name, kInizioTesto));
}

[[noreturn]] void run_jobs(const support::CommandLine& line) {
  if (line.has('c') && line.has('d')) support::usage_error(kText, "-c e -d non vanno insieme");
  if (line.operands.empty()) support::usage_error(kText, "manca il nome di un file");
  if (std::count_if(line.operands.begin(), line.operands.end(),
                    [](const std::string& o) { return support::names_standard_streams(o); }) > 1)
    support::usage_error(kText, "- (lo standard input) si legge una volta sola");
  // Without -e, the manual mode's extension.
  std::string extension = ".x";
  for (const auto& [letter, value] : line.options)
    if (letter == 'e') extension = extension_given(value);
  // A window of its own (files dropped on the program) shows what was made
  // before it waits: there is no other way to see it.
  const bool verbose = line.has('v') || support::in_window_of_its_own();
  bool all_done = true;
  for (const std::string& operand : line.operands) {
    const JobRules rules{.command_line = true,
                         .replace = line.has('f'),
                         .streams = support::names_standard_streams(operand),
                         .verbose = verbose};
    // Every job runs, whatever the jobs before it did.
    const bool done = to_decode(line, operand) ? decodifica_file(operand, extension, rules)
                                               : codifica_file(operand, rules);
    all_done = all_done && done;
  }
  support::hold_own_window(" Ha finito. Un invio...\r\n");
  support::end_run(all_done ? 0 : 1);
}

}  // namespace

void start(int argc, char** argv) {
  const support::CommandLine line = support::start_program(argc, argv, kText, kOptions);
  if (line.given) run_jobs(line);
  programma();
}

}  // namespace glificatore
