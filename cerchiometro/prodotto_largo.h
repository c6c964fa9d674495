// The 128-bit arithmetic the kernels' reciprocals need, as pairs of 64-bit
// words: the full product of two 64-bit numbers, its high word and bit
// count, and ceil(2^k / d).
//
// 64-bit targets have a 128-bit integer type and use it; 32-bit targets have
// none, and use the portable versions, written with 64-bit words and 32x32-bit
// partial products only. Both are always compiled where the 128-bit type
// exists, so that the tests can hold one against the other.
#pragma once

#include <bit>
#include <cstdint>

namespace decimale::veloce {

// A 128-bit number as its high and low 64-bit words.
struct ProdottoLargo {
  std::uint64_t alto = 0;
  std::uint64_t basso = 0;
  friend constexpr bool operator==(const ProdottoLargo&, const ProdottoLargo&) = default;
};

// The number of significant bits of x (0 for 0).
[[nodiscard]] constexpr int bit_di(ProdottoLargo x) {
  return static_cast<int>(x.alto != 0 ? 64 + std::bit_width(x.alto) : std::bit_width(x.basso));
}

// x - 1, for x > 0.
[[nodiscard]] constexpr ProdottoLargo meno_uno(ProdottoLargo x) {
  return x.basso != 0 ? ProdottoLargo{x.alto, x.basso - 1} : ProdottoLargo{x.alto - 1, ~x.basso};
}

namespace portatile {

// a * b from four 32x32-bit partial products. The middle column gathers the
// carry of the low product and the low halves of the two cross products:
// three numbers below 2^32 each, so it cannot overflow 64 bits.
[[nodiscard]] constexpr ProdottoLargo prodotto_largo(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kMezzo = 0xFFFFFFFF;
  const std::uint64_t a_basso = a & kMezzo, a_alto = a >> 32;
  const std::uint64_t b_basso = b & kMezzo, b_alto = b >> 32;
  const std::uint64_t bb = a_basso * b_basso;
  const std::uint64_t ba = a_basso * b_alto;
  const std::uint64_t ab = a_alto * b_basso;
  const std::uint64_t aa = a_alto * b_alto;
  const std::uint64_t medio = (bb >> 32) + (ba & kMezzo) + (ab & kMezzo);
  return {aa + (ba >> 32) + (ab >> 32) + (medio >> 32), (medio << 32) | (bb & kMezzo)};
}

// ceil(2^k / d) for d >= 1, 0 <= k < 128, when the result fits in 64 bits:
// long division of 2^k, one bit at a time from the top. The remainder stays
// below d; doubling it may carry out of 64 bits, and then it is at least d
// and the subtraction, taken modulo 2^64, gives the true remainder.
[[nodiscard]] constexpr std::uint64_t potenza_su(int k, std::uint64_t d) {
  std::uint64_t q = 0;
  std::uint64_t r = 0;
  for (int bit = k; bit >= 0; --bit) {
    const bool riporto = (r >> 63) != 0;
    r = (r << 1) | (bit == k ? 1 : 0);
    q <<= 1;
    if (riporto || r >= d) {
      r -= d;
      q |= 1;
    }
  }
  return q + (r != 0 ? 1 : 0);
}

}  // namespace portatile

#if defined(__SIZEOF_INT128__)

namespace nativo {

__extension__ typedef unsigned __int128 Doppio;

[[nodiscard]] constexpr ProdottoLargo prodotto_largo(std::uint64_t a, std::uint64_t b) {
  const Doppio p = static_cast<Doppio>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

[[nodiscard]] constexpr std::uint64_t potenza_su(int k, std::uint64_t d) {
  const Doppio power = static_cast<Doppio>(1) << k;
  return static_cast<std::uint64_t>((power + d - 1) / d);
}

}  // namespace nativo

using nativo::potenza_su;
using nativo::prodotto_largo;

#else

using portatile::potenza_su;
using portatile::prodotto_largo;

#endif

// The high word of a * b: the quotient step of a 64-bit reciprocal.
[[nodiscard]] constexpr std::uint64_t parte_alta(std::uint64_t a, std::uint64_t b) {
  return prodotto_largo(a, b).alto;
}

}  // namespace decimale::veloce
