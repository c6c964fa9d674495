// The precision demo's code, written once for both of its builds: the module
// `xsaluton` with `ciaos`, and the main program. The statement locations are
// data, supplied by the source units of each build.
#pragma once

#include <cstdint>

#include "ripassatore/real128.h"
#include "support/array.h"
#include "support/command_line.h"
#include "support/run.h"
#include "support/text.h"

namespace xsaluton {

// Where the statements of `ciaos` stand in the unit that holds the module.
struct ModuleLocations {
  support::Loc esempio;      // write "Esempio di uso della quadruplice precisione"
  support::Loc imposto;      // write "preciso imposto   = " and value 1
  support::Loc calcolato;    // write "preciso calcolato = " and value 2
  support::Loc exp1;         // write "exp(1)            = " and value 3
  support::Loc ciao;         // write "ciao" and the number
  support::Loc domanda;      // write the size question
  support::Loc lettura;      // read the size n
  support::Loc allocazione;  // allocate va
  support::Loc allocato;     // write the "Ha allocato" line
};

// The module's statements stand on the same lines in both builds' sources;
// only the name of the unit that holds the module differs.
constexpr ModuleLocations module_locations(support::SourceUnit at) {
  return {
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
}

// Where the main program's statements stand in the unit that holds it.
struct MainLocations {
  support::Loc ripasso;  // write "RIPASSO LE ISTRUZIONI QUERNAL"
  support::Loc usa;      // write "Usa la subroutine ciaos"
  support::Loc denove;   // write "Denove saluton! (invia)"
  support::Loc invio;    // read the Enter line
};

// A two-dimensional array whose bounds are given only when it is allocated.
// The demo declares `ma` and never allocates or touches it.
struct Matrix {
  std::int32_t* elements = nullptr;
  std::int32_t rows = 0;
  std::int32_t columns = 0;
};

// The module's variables.
inline real128::Binary128 preciso{0, 0};
inline support::Array<std::int32_t> va;
inline Matrix ma;
inline support::Text<8> ciao{"Saluton!"};

// The three demonstration values, stored as bit patterns.
inline constexpr real128::Binary128 kPiImposto{0x4000921FB54442D1ull, 0x8469898CC51701B1ull};
inline constexpr real128::Binary128 kPiCalcolato{0x4000921FB54442D1ull, 0x8469898CC51701B8ull};
inline constexpr real128::Binary128 kExp1{0x40005BF0A8B14576ull, 0x95355FB8AC404E7Aull};

// Prints the three values and the greeting, asks for the size of `va`
// (raised to at least 10), allocates and fills it, and reports its size.
void ciaos(const ModuleLocations& at, std::int32_t k);

// What the --help of either build says; `nome` is the program's name and
// `uso` its usage line.
constexpr support::ProgramText testo(std::string_view nome, std::string_view uso) {
  return {
      nome,
      uso,
      "Mostra tre valori reali a 128 bit (pi greco due volte, e) nella loro forma\n"
      "decimale esatta più breve, poi chiede la dimensione di un vettore (almeno 10),\n"
      "lo alloca e lo riempie. Non accetta altri argomenti: senza, dialoga.\n",
      "",
      support::kExitStatusOfADialogue,
  };
}

// The main program: opening lines, `ciaos`, the closing line and the wait
// for Enter; it ends the run.
[[noreturn]] void programma(const MainLocations& at, const ModuleLocations& module_at);

}  // namespace xsaluton
