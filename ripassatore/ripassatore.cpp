// Program ripassatore: the demo from one source unit, which holds both the
// module and the main program; only the statement locations are its own.
#include "ripassatore/xsaluton.h"

namespace {

constexpr support::SourceUnit at{"ripassatore"};

constexpr xsaluton::ModuleLocations kModule = xsaluton::module_locations(at);

constexpr xsaluton::MainLocations kMain{
    .ripasso = at(43),
    .usa = at(44),
    .denove = at(46),
    .invio = at(47),
};

void main_program() { xsaluton::programma(kMain, kModule); }

constexpr support::ProgramText kTesto =
    xsaluton::testo("ripassatore", "Uso: ripassatore [--help | --version]\n");

}  // namespace

int main(int argc, char** argv) { return support::run_program(argc, argv, kTesto, &main_program); }
