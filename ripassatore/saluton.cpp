// Program saluton: the main program of the two-source build of the demo; the
// module comes from salutonmodule. Only the statement locations are its own.
#include "ripassatore/salutonmodule.h"

namespace {

constexpr support::SourceUnit at{"saluton"};

constexpr xsaluton::MainLocations kMain{
    .ripasso = at(5),
    .usa = at(6),
    .denove = at(8),
    .invio = at(9),
};

void main_program() { xsaluton::programma(kMain, kSalutonModule); }

constexpr support::ProgramText kTesto =
    xsaluton::testo("saluton", "Uso: saluton [--help | --version]\n");

}  // namespace

int main(int argc, char** argv) { return support::run_program(argc, argv, kTesto, &main_program); }
