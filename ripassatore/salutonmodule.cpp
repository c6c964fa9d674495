// The module `xsaluton` as the source unit salutonmodule holds it: its code is
// the shared one; only the statement locations are this unit's own.
#include "ripassatore/salutonmodule.h"

constexpr xsaluton::ModuleLocations kSalutonModule =
    xsaluton::module_locations(support::SourceUnit{"salutonmodule"});
