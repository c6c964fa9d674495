#include "glificatore/riga_di_comando.h"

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

constexpr support::OptionRule kOpzioni[] = {{'c', false}, {'d', false}, {'e', true}};

constexpr support::ProgramText kTesto{
    "glificatore",
    "Uso: glificatore [-c | -d] [-e EST] [--] FILE...\n"
    "     glificatore               (senza argomenti: il dialogo)\n",
    "Converte file in testo esadecimale a glifi, e ritorno. Con dei FILE esegue\n"
    "un lavoro per ciascuno, senza fare domande, come farebbe un file pilota:\n"
    "la codifica di FILE scrive FILE.txt, la decodifica FILE.x2345 (e FILE.x2346,\n"
    "... a ogni byte 208). Senza -c e -d decodifica un FILE che comincia come i\n"
    "testi della codifica (\"<!--\", a capo, una riga di cifre a glifi) e\n"
    "codifica ogni altro FILE.\n"
    "Il FILE - legge standard input e scrive su standard output il testo (con -c\n"
    "o senza -c e -d) o, con -d, i byte decodificati, le sezioni una dopo l'altra;\n"
    "le righe dei lavori vanno allora su standard error.\n"
    "Senza argomenti dialoga: usa un file pilota (glificatoreini.txt o\n"
    "glificatoreinu.txt) o chiede che cosa fare.\n",
    "  -c         codifica ogni FILE\n"
    "  -d         decodifica ogni FILE\n"
    "  -e EST     estensione dei file decodificati, come nel file pilota: al più\n"
    "             4 caratteri, il primo sempre sostituito da un punto (senza -e, .x)\n"
    "  --         ogni argomento che segue è un FILE, anche se comincia con -\n",
    "Stato d'uscita: 0 se ogni lavoro è riuscito; 1 se qualcuno no (un file non\n"
    "trovato, una lettura o una scrittura rifiutata, standard output chiuso o\n"
    "pieno); 2 per un'opzione sbagliata o un errore fatale (un file che non si\n"
    "riesce ad aprire o a creare).\n",
};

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
  // The extension as a pilot file's second item gives it: its first four
  // characters, the first of them always made a full stop. Without -e, the
  // manual mode's.
  support::Text<4> estensione(".x");
  for (const auto& [lettera, valore] : riga.options) {
    if (lettera != 'e') continue;
    estensione.assign(valore);
    estensione[0] = '.';
  }
  bool riusciti = true;
  for (const std::string& dato : riga.operands) {
    const std::string_view nome = support::without_trailing_blanks(dato);
    if (e_flusso_standard(nome)) {
      riusciti = filtra(riga.has('d'), estensione.trimmed()) && riusciti;
      continue;
    }
    const bool riuscito = da_decodificare(riga, nome) ? decodifica_file(nome, estensione.trimmed())
                                                      : codifica_file(nome);
    riusciti = riusciti && riuscito;
  }
  support::hold_own_window(" Ha finito. Un invio...\r\n");
  support::end_run(riusciti ? 0 : 1);
}

}  // namespace

void avvia(int argc, char** argv) {
  const support::CommandLine riga = support::take_command_line(argc, argv, kTesto, kOpzioni);
  if (riga.given) esegui(riga);
  programma();
}

}  // namespace glificatore
