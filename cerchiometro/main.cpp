// cerchiometro: asks for a count, computes pi to 250 * (|count| div 50) + 350
// digits and prints them, on the console up to 2000 and above that into the
// page "pi-cifre.htm", with the computing time in tenths of a millisecond.
// Started with a count, it gives the same digits without asking
// (command_line.h).
#include <cstdint>
#include <string>

#include "cerchiometro/command_line.h"
#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/table.h"
#include "cerchiometro/ottetti.h"
#include "cerchiometro/page.h"
#include "support/line_in.h"
#include "support/line_out.h"
#include "support/run.h"

namespace {

// Each support call carries a number through at(n); page.cpp declares the same unit name and its
// numbers fill the gaps in the sequence here.
constexpr support::SourceUnit at{"cerchiometro"};

// Runs the dialogue: it reads the count, sizes the vectors, reports their size, then computes and
// prints by one of two branches.
void main_program() {
  support::write_list(at(194), "Calcolo delle cifre decimali di PI");
  support::write_list(at(195),
                      "(durata del calcolo proporzionale al quadrato delle cifre richieste)");
  support::write_list(at(196), " ");
  support::write_list(at(197), "Assegna quante cifre (consigliabile almeno un centinaio...)");
  support::write_list(at(198), "...con oltre 2000 cifre salva su file pi-cifre.htm ...");
  std::int32_t count = 0;
  support::read_list(at(199), count);

  // This comes before the size is read, because the size message and its byte total are both
  // derived from pi as set up for this count.
  decimale::imposta(count);
  const auto size = static_cast<std::int32_t>(decimale::pi.size());
  // Declared ahead of the items because a total too large for an integer item has its text kept
  // here, and it must last until the message is written.
  std::string testo_totale;
  const support::Item items[] = {
      support::Item::text("Usa sei vettori di "), support::Item::integer(size),
      support::Item::text(" cifre ossia in tutto"),
      cerchiometro::totale_ottetti(size, testo_totale), support::Item::text("  ottetti")};
  support::write_list_items(at(201), items);
  support::write_list(at(203));

  // The test is on the signed answer, not on the digits computed: 2000 and 2001 both give 250 * 40
  // + 350 = 10350 digits, the first on the console, the second in the page.
  if (count > 2000) {
    // Opening the page first means that one that cannot be created ends the run before the long
    // computation.
    cerchiometro::start_page();  // 205 to 207
    support::write_list(at(208), "Scrivera' sul file pi-cifre.htm");
    support::write_list(at(209), "Attendere...");
    // The interval starts here, so it also covers writing the t1 line.
    const std::int32_t t1 = support::clock_count();
    support::write_list(at(211), "t1=", t1);
    decimale::fa_pi();
    // With t1 = 2147483600 and t2 = -2147483600, the unsigned subtraction below gives 96.
    const std::int32_t t2 = support::clock_count();
    // The difference wraps as a 32-bit count does.
    const auto diff =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(t2) - static_cast<std::uint32_t>(t1));
    support::write_list(at(214), "t2=", t2, "  Diff.", diff);
    // Called after t2 is taken, so writing the digits is not part of the reported time.
    cerchiometro::end_page();  // the digits, 216 and 217
    support::write_list(at(218), "Un invio per finire...");
    support::read_empty(at(219));
  } else {
    support::write_list(at(221), "Attendere....");
    decimale::fa_pi();
    decimale::stampa(decimale::pi.span(), "pi");
  }
  support::end_run();  // 225
}

constexpr support::ProgramText kTesto{
    "cerchiometro",
    "Uso: cerchiometro [--pagina] NUMERO\n"
    "     cerchiometro               (senza argomenti: il dialogo)\n",
    "Calcola le cifre decimali di pi greco: 250 * (NUMERO div 50) + 350 cifre,\n"
    "come il dialogo per la stessa risposta. Con un NUMERO da 1 a 2147483647 le\n"
    "scrive su standard output in una sola riga, \"3.\" e le cifre dopo la\n"
    "virgola, senza domande, senza righe di avanzamento e senza attendere.\n"
    "Senza argomenti dialoga: chiede il numero, mostra le cifre sulla console\n"
    "fino a 2000 e oltre le scrive nel file pi-cifre.htm con il tempo di calcolo.\n",
    "  -p, --pagina\n"
    "             scrive le cifre nella pagina pi-cifre.htm, come fa il dialogo\n"
    "             oltre 2000, invece che su standard output; la pagina prende\n"
    "             il suo nome solo quando è intera\n",
    "Stato d'uscita: 0 alla fine normale; 1 se manca la memoria; 2 per un\n"
    "argomento sbagliato (un NUMERO che non è un intero da 1 a 2147483647) o un\n"
    "errore fatale (per esempio una risposta che non è un numero, la fine\n"
    "dell'input, uno standard output o una pagina che non si riesce a scrivere).\n",
};

}  // namespace

int main(int argc, char** argv) {
  // A QF_PI_KERNEL naming no kernel this CPU runs ends the run first, as a
  // wrong QF_CODEC_PATH ends the codec's.
  (void)decimale::kernels::kernel_in_setting();
  const support::CommandLine line =
      support::start_program(argc, argv, kTesto, cerchiometro::kOptions);
  // "--" alone names nothing: the dialogue, as without arguments.
  if (!line.operands.empty() || !line.options.empty()) cerchiometro::run_command_line(line, kTesto);
  main_program();
  support::end_run();
}
