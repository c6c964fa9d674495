// `fa_pi`: pi = sum over j of 16^-j (4/(8j+1) - 2/(8j+4) - 1/(8j+5) - 1/(8j+6)),
// summed term by term until the power term 4 * 16^-j is zero at the vectors'
// last place.
#include <algorithm>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/table.h"
#include "support/line_out.h"

namespace decimale {
namespace {

constexpr support::SourceUnit at{"cerchiometro"};

}  // namespace

std::int32_t serie_riferimento(const Vettori& v, const Avanzamento& avanza) {
  // Set-up: pi = 0, vp = P_0 = 4; e is the progress step, k = 8j.
  const auto s = static_cast<std::int32_t>(v.pi.size());
  std::fill(v.pi.begin(), v.pi.end(), 0);
  std::fill(v.vp.begin(), v.vp.end(), 0);
  v.vp[0] = 4 * base / 10;
  const std::int32_t e = passo_avanzamento(s);
  std::int32_t k = 0;

  // One term. Every division truncates, so this order fixes the result down
  // to the last element.
  for (;;) {
    if (k % e + 8 == e) avanza(k / 8, s);  // 1. progress line before the term
    divido(v.rs1, v.vp, k + 1);            // 2. rs1 = P/(8j+1)
    sommo(v.rs2, v.rs1, v.pi);             // 3. rs2 = pi + that part
    divido(v.vpm, v.vp, 2);                // 4. vpm = P/2
    divido(v.rs1, v.vpm, k + 4);           // 5. rs1 = P/(2(8j+4))
    divido(v.vpq, v.vpm, 2);               // 6. vpq = P/4
    divido(v.vp, v.vpq, k + 5);            // 7. vp = P/(4(8j+5))
    sommo(v.vpm, v.rs1, v.vp);             // 8. vpm = the first two subtracted parts
    divido(v.rs1, v.vpq, k + 6);           // 9. rs1 = P/(4(8j+6))
    sommo(v.vp, v.rs1, v.vpm);             // 10. vp = the three subtracted parts
    cambiosegno(v.rs1, v.vp);              // 11. rs1 = their negation
    sommo(v.pi, v.rs2, v.rs1);             // 12. pi = old sum + first part - the others
    divido(v.vp, v.vpq, 4);                // 13. vp = P_(j+1) = P/16
    if (valezero(v.vp)) return k / 8 + 1;  // 14. done when the power term is zero
    k += 8;
  }
}

void fa_pi() {
  // The progress line: the term number and the number of elements.
  fa_pi([](std::int32_t j, std::int32_t s) { support::write_list(at(27), j, s); });
}

void fa_pi(const Avanzamento& riga) {
  // Every kernel works inside the six vectors and allocates nothing. The
  // CPU's fastest kernel for the size runs, unless QF_PI_KERNEL (QF_ marks
  // the project's own settings for builds and benchmarks) names another one
  // that covers it.
  const kernels::Kernel& kernel =
      kernels::choose(pi.size(), kernels::cpu_features(), kernels::kernel_in_setting());
  (void)kernel.entry({pi.span(), vp.span(), vpm.span(), vpq.span(), rs1.span(), rs2.span()}, riga);
}

}  // namespace decimale
