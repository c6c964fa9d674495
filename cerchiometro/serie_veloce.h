// The fast ways of summing the series, behind `fa_pi`.
//
// What the fourteen steps of a term compute, written with P = P_j, the power
// term held in `vp` at the start of term j (an integer in units of the last
// place), is exactly
//   pi += floor(P/(8j+1)) - floor(P/(16j+8)) - floor(P/(32j+20)) - floor(P/(32j+24))
//   P_(j+1) = floor(P/16)
// modulo base^s, because floor(floor(x/a)/b) = floor(x/(a*b)) folds the
// divisions by 2, 2 and 4 into the divisors and every addition is exact
// modulo base^s. The kernels compute these quotients by long division with a
// precomputed reciprocal of each divisor (exact, no correction step), run
// several terms in one pass over the digits (each term's power term comes
// from the pass's first one by a shift, floor(P_j0/16^l)), and add the
// quotients into per-position sums held in `pi` itself, whose carries are
// settled before they could overflow and at the end. The power term lives in
// `vp`. The result is the reference's `pi`, element for element.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "cerchiometro/decimale.h"

namespace decimale::veloce {

enum class Nucleo : std::uint8_t {
  riferimento,      // the fourteen steps on six vectors
  portabile,        // 64-bit integers, two elements a limb; any CPU
  avx2,             // four terms a vector with AVX2 and FMA doubles
  avx512,           // eight terms a vector with AVX-512 IFMA 52-bit multiplies, on
                    // binary digits (see potenza_binaria.h) where their
                    // reciprocals are exact, otherwise as avx512_decimale
  avx512_decimale,  // the same on five-digit elements, for any size
};

// The kernel's name, as the tests and benchmarks show it.
[[nodiscard]] const char* nome(Nucleo nucleo);

// Whether this CPU (and its operating system) can run the kernel.
[[nodiscard]] bool disponibile(Nucleo nucleo);

// The fastest kernel this CPU runs that can handle s elements.
[[nodiscard]] Nucleo migliore(std::size_t s);

// Whether the kernel's exact reciprocals cover every divisor of s elements.
[[nodiscard]] bool copre(Nucleo nucleo, std::size_t s);

// The kernel a benchmark may ask for by name: "portable", "avx2", "avx512"
// or "avx512-decimal"; nothing for any other name.
[[nodiscard]] std::optional<Nucleo> nucleo_chiamato(std::string_view nome);

// The kernel for s elements: the one `richiesta` names (nullptr or empty for
// none) when this CPU runs it and it covers s, and otherwise migliore(s).
// fa_pi passes the environment variable QF_PI_KERNEL here, so that a
// benchmark can compare the kernels of one machine on the whole program.
[[nodiscard]] Nucleo scelto(std::size_t s, const char* richiesta);

// Asks the AVX2 or AVX-512 kernel for its own interval between two settlings
// of its per-element sums: the largest one that cannot overflow (see
// serie_avx2.cpp and serie_avx512.cpp).
inline constexpr std::int32_t kPassiDelNucleo = 0;

// Sums the series into `v.pi` with the given kernel, writing the progress
// lines through `avanza`; returns the number of terms summed. The kernels
// work in the six vectors they are given and a few kilobytes of stack: they
// allocate nothing and throw nothing. They leave `pi` and `vp` as the
// reference leaves them; the other four are scratch (the fast kernels do not
// even touch them).
// The kernel must be available and cover v.pi.size(). `passi_tra_riporti`
// bounds the passes between two settlings of the AVX2 and AVX-512 kernels'
// sums (tests make it small so that settling runs often at small sizes).
std::int32_t serie_con(Nucleo nucleo, const Vettori& v, const Avanzamento& avanza,
                       std::int32_t passi_tra_riporti = kPassiDelNucleo);

// The kernels themselves (one file each, the AVX2 and AVX-512 ones built for
// their instruction sets).
std::int32_t serie_portabile(const Vettori& v, const Avanzamento& avanza);
std::int32_t serie_avx2(const Vettori& v, const Avanzamento& avanza,
                        std::int32_t passi_tra_riporti);
std::int32_t serie_avx512(const Vettori& v, const Avanzamento& avanza,
                          std::int32_t passi_tra_riporti);
std::int32_t serie_avx512_binaria(const Vettori& v, const Avanzamento& avanza);

}  // namespace decimale::veloce
