// The module `xsaluton` as the source unit salutonmodule holds it: its code is
// the shared one; only the statement locations are this unit's own.
#include "ripassatore/salutonmodule.h"

namespace {

constexpr support::SourceUnit at{"salutonmodule"};

}  // namespace

constexpr xsaluton::ModuleLocations kSalutonModule{
    .esempio = at(15),
    .imposto = at(18),
    .calcolato = at(20),
    .exp1 = at(22),
    .ciao = at(23),
    .domanda = at(24),
    .lettura = at(26),
    .allocazione = at(28),
    .allocato = at(32),
};
