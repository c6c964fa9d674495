/*
 * Runs the demo's dialogue from start to end: the main routine prints its opening lines, hands
 * over to the module's routine, then waits for Enter and ends the run. The module's routine passes
 * each real through one shared variable and a list item that carries its two words and a
 * formatting callback. Every statement takes its source location from the tables supplied by the
 * caller, so both builds share this code.
 */
#include "ripassatore/xsaluton.h"

#include <algorithm>

#include "support/line_in.h"
#include "support/line_out.h"

namespace xsaluton {
namespace {

support::RealItem real_item(const real128::Binary128& value) {
  return {value.hi, value.lo, &append_real128_text};
}

}  // namespace

void ciaos(const ModuleLocations& at, std::int32_t k) {
  static const std::int32_t x = 20110821;  // saved between calls, never changed

  support::write_list(at.esempio, "Esempio di uso della quadruplice precisione");
  preciso = kPiImposto;
  support::write_list(at.imposto, "preciso imposto   = ", real_item(preciso));
  preciso = kPiCalcolato;
  support::write_list(at.calcolato, "preciso calcolato = ", real_item(preciso));
  preciso = kExp1;
  support::write_list(at.exp1, "exp(1)            = ", real_item(preciso));
  support::write_list(at.ciao, "ciao", k + x);
  support::write_list(at.domanda, "Digita per il test, il size del vettore va(:) (...almeno 10)");

  // A null answer (a lone comma) leaves n as it was: 0, raised to 10 below.
  std::int32_t n = 0;
  support::read_list(at.lettura, n);
  // Runs before the cast below, where a negative answer would turn into a huge unsigned count.
  if (n < 10) n = 10;

  va.allocate(at.allocazione, static_cast<std::uint64_t>(n));
  const auto elementi = va.span();
  std::fill(elementi.begin(), elementi.end(), 5);
  // Element numbers start at 1, so n is the last one: for n = 10, elements 1 to 9 hold 5 and
  // element 10 holds 1.
  va(static_cast<std::size_t>(n)) = 1;

  support::write_list(at.allocato, "Ha allocato", n, "  elementi");
}

void programma(const MainLocations& at, const ModuleLocations& module_at) {
  support::write_list(at.ripasso, "RIPASSO LE ISTRUZIONI QUERNAL");
  support::write_list(at.usa, "Usa la subroutine ciaos");
  ciaos(module_at, 0);
  support::write_list(at.denove, "Denove saluton! (invia)");
  support::read_empty(at.invio);
  support::end_run();
}

}  // namespace xsaluton
