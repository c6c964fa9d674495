// The module `decimale`: fixed-point numbers of many decimal digits held as
// vectors of five-digit elements, the operations the pi series needs, the
// series itself (`fa_pi`) and the printing routine (`stampa`).
//
// A digit vector of s elements is std::span<std::int32_t> of size s, or the
// module's support::Array<std::int32_t>. Element number i (1 is the most
// significant, as the program counts) is index i-1 of the span, and v(i) of
// the Array. Every element is a digit in radix `base`, from 0 to 99999.
// Written out, each element as exactly five digits, the first digit is the
// units digit and all the others are fraction digits: 4 is 40000, 0, 0, ...
// Arithmetic is modulo base^s, so a negative value -v is held as 10 - v.
//
// Every operation takes its destination first and works on the common length
// of its vectors (the smallest of their sizes), counted from element 1. The
// operations do not check their inputs: elements lie from 0 to 99999 and
// divisors are positive, as every caller guarantees.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/array.h"
#include "support/unit.h"

namespace decimale {

// The radix: one element holds five decimal digits.
inline constexpr std::int32_t base = 100000;

// The six working vectors, allocated by `imposta` and kept until the run ends.
inline support::Array<std::int32_t> pi;
inline support::Array<std::int32_t> vp;
inline support::Array<std::int32_t> vpm;
inline support::Array<std::int32_t> vpq;
inline support::Array<std::int32_t> rs1;
inline support::Array<std::int32_t> rs2;

// The number of elements of each vector for a typed count n: the magnitude's
// whole fifties, plus 75. Computed in 64 bits, so that every 32-bit count,
// the most negative one included, has its true size.
[[nodiscard]] constexpr std::int64_t elementi_per(std::int32_t n) {
  const std::int64_t m = n < 0 ? -static_cast<std::int64_t>(n) : n;
  return m / 50 * 50 + 75;
}

// Allocates the six vectors with elementi_per(n) elements each and sets them
// to zero. A size whose bytes do not fit in 32 bits, or memory that cannot be
// had, ends the run with the allocation diagnostic.
void imposta(std::int32_t n);

[[nodiscard]] bool valezero(std::span<const std::int32_t> v);
void cambiosegno(std::span<std::int32_t> destinazione, std::span<const std::int32_t> sorgente);
void sommo(std::span<std::int32_t> destinazione, std::span<const std::int32_t> primo,
           std::span<const std::int32_t> secondo);
void divido(std::span<std::int32_t> destinazione, std::span<const std::int32_t> sorgente,
            std::int32_t divisore);

// ---- The series ----------------------------------------------------------

// Called with j and s for each progress line, before term j is summed.
using Avanzamento = std::function<void(std::int32_t j, std::int32_t s)>;

// The progress step e (in units of the counter k = 8j) for s elements: a line
// every e/8 terms.
[[nodiscard]] constexpr std::int32_t passo_avanzamento(std::int32_t s) {
  const std::int32_t per_size = s / 23 < 100 ? s / 23 : 100;
  return 8 * per_size > 64 ? 8 * per_size : 64;
}

// True when term j (k = 8j) begins with a progress line.
[[nodiscard]] constexpr bool riga_avanzamento(std::int64_t j, std::int32_t e) {
  return (8 * j) % e + 8 == e;
}

// The six vectors the series works on, all of the same size.
struct Vettori {
  std::span<std::int32_t> pi, vp, vpm, vpq, rs1, rs2;
};

// The series term by term with the module's operations, fourteen steps a
// term: the reference every faster way of summing must match element for
// element. Returns the number of terms summed.
std::int32_t serie_riferimento(const Vettori& v, const Avanzamento& avanza);

// `fa_pi`: the series on the module's vectors, with its progress lines on the
// console. It runs the fastest kernel this CPU has (see kernels/table.h), which
// leaves `pi` and `vp` exactly as serie_riferimento does. Every kernel works
// inside the six vectors: the series takes no memory of its own.
void fa_pi();
// The same with the progress lines handed to `avanza` instead: a run that
// must show nothing but the digits passes one that writes nothing.
void fa_pi(const Avanzamento& avanza);

// ---- Printing --------------------------------------------------------------

// The digits `stampa` prints, in one text without its line breaks.
[[nodiscard]] std::string digits_as_printed(std::span<const std::int32_t> v);

// Five characters per element, each element as exactly five digits.
[[nodiscard]] std::string stri(std::span<const std::int32_t> v);

// Prints the vector as lines of fifty digits (whole groups of ten elements
// only), after the heading if one is given, to the unit (the console, 6, when
// none is given); on the console it then waits for Enter.
void stampa(std::span<const std::int32_t> v,
            std::optional<std::string_view> intestazione = std::nullopt,
            support::Unit unita = support::kConsoleOutput);

}  // namespace decimale
