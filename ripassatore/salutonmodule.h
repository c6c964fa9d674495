// The statement locations of the module `xsaluton` in the source unit
// salutonmodule, for the two-source build `saluton`.
#pragma once

#include "ripassatore/xsaluton.h"

extern const xsaluton::ModuleLocations kSalutonModule;
