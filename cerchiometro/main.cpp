// cerchiometro: asks for a count, computes pi to 250 * (|count| div 50) + 350
// digits and prints them, on the console up to 2000 and above that into the
// page "pi-cifre.htm", with the computing time in tenths of a millisecond.
#include <cstdint>
#include <string>

#include "cerchiometro/decimale.h"
#include "cerchiometro/ottetti.h"
#include "support/command_line.h"
#include "support/files.h"
#include "support/line_in.h"
#include "support/line_out.h"
#include "support/run.h"

namespace {

constexpr support::SourceUnit at{"cerchiometro"};
constexpr support::Unit kPagina{12};

void main_program() {
  support::write_list(at(194), "Calcolo delle cifre decimali di PI");
  support::write_list(at(195),
                      "(durata del calcolo proporzionale al quadrato delle cifre richieste)");
  support::write_list(at(196), " ");
  support::write_list(at(197), "Assegna quante cifre (consigliabile almeno un centinaio...)");
  support::write_list(at(198), "...con oltre 2000 cifre salva su file pi-cifre.htm ...");
  std::int32_t count = 0;
  support::read_list(at(199), count);

  decimale::imposta(count);
  const auto size = static_cast<std::int32_t>(decimale::pi.size());
  std::string testo_totale;
  const support::Item items[] = {
      support::Item::text("Usa sei vettori di "), support::Item::integer(size),
      support::Item::text(" cifre ossia in tutto"),
      cerchiometro::totale_ottetti(size, testo_totale), support::Item::text("  ottetti")};
  support::write_list_items(at(201), items);
  support::write_list(at(203));

  if (count > 2000) {
    support::open(at(205), kPagina, "pi-cifre.htm",
                  {.status = support::OpenStatus::replace, .action = support::Action::write});
    support::write_text(at(206), kPagina, "<html><head><title>pi");
    support::write_text(at(207), kPagina, "</title></head><body>");
    support::write_list(at(208), "Scrivera' sul file pi-cifre.htm");
    support::write_list(at(209), "Attendere...");
    const std::int32_t t1 = support::clock_count();
    support::write_list(at(211), "t1=", t1);
    decimale::fa_pi();
    const std::int32_t t2 = support::clock_count();
    // The difference wraps as a 32-bit count does.
    const auto diff =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(t2) - static_cast<std::uint32_t>(t1));
    support::write_list(at(214), "t2=", t2, "  Diff.", diff);
    decimale::stampa(decimale::pi.span(), "<h2>&pi;</h2><pre>", kPagina);
    support::write_text(at(216), kPagina, "</pre></body></html>");
    support::close(at(217), kPagina);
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
    "Uso: cerchiometro [--help | --version]\n",
    "Calcola le cifre decimali di pi greco e chiede quante: fino a 2000 le mostra\n"
    "sulla console, oltre le scrive nel file pi-cifre.htm con il tempo di calcolo.\n"
    "Non accetta altri argomenti: senza, dialoga.\n",
    "",
    support::kExitStatusOfADialogue,
};

}  // namespace

int main(int argc, char** argv) { return support::run_program(argc, argv, kTesto, &main_program); }
