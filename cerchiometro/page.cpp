/*
 * Brackets the computation with two calls that share unit 12: start_page leaves it open, and
 * end_page, called once `pi` is computed, writes through it and closes it.
 */
#include "cerchiometro/page.h"

#include "cerchiometro/decimale.h"
#include "support/files.h"

namespace cerchiometro {
namespace {

constexpr support::SourceUnit at{"cerchiometro"};
constexpr support::Unit kPagina{12};

}  // namespace

void start_page(PageName naming) {
  support::open(at(205), kPagina, "pi-cifre.htm",
                {.status = support::OpenStatus::replace,
                 .action = support::Action::write,
                 .named_when_whole = naming == PageName::when_whole});
  support::write_text(at(206), kPagina, "<html><head><title>pi");
  support::write_text(at(207), kPagina, "</title></head><body>");
}

void end_page() {
  decimale::stampa(decimale::pi.span(), "<h2>&pi;</h2><pre>", kPagina);
  // Closes the pre element opened in the text handed to stampa, and the body start_page opened.
  support::write_text(at(216), kPagina, "</pre></body></html>");
  support::close(at(217), kPagina);
}

}  // namespace cerchiometro
