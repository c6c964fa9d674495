// The long division the AVX-512 kernel on elements runs, eight terms in the
// eight 64-bit lanes of a vector, with IFMA's 52-bit multiplies: a chain of
// one vector of terms for one divisor each, its reciprocals and its running
// remainder (the binary step holds its chains by their next numerator
// instead, see avx512_binary_step.h); and the lanes and the 52 bits that all
// the AVX-512 code shares. Included only by the files built for AVX-512F and
// IFMA.
#pragma once

#include <immintrin.h>

// The intrinsics fill their unused pass-through operand with a deliberately
// undefined value, which GCC 12 reports as possibly (or, for the shifts by
// an immediate count, surely) uninitialized, in the files that include this
// one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <cstdint>

#include "cerchiometro/kernels/driver.h"

namespace decimale::kernels {

inline constexpr int kLanes = 8;  // 64-bit lanes of a vector

// The bits IFMA reads of a factor: remainders keep junk above them.
inline constexpr std::uint64_t kMask52 = (std::uint64_t{1} << 52) - 1;

struct Chain {
  __m512i m, shift, minus_d;
  __m512i r;
};

// A chain with the given reciprocals lane by lane, from a zero remainder.
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) inline Chain chain_of(
    const LaneReciprocals<kLanes>& rec) {
  return {_mm512_load_si512(rec.m.data()), _mm512_load_si512(rec.shift.data()),
          _mm512_load_si512(rec.minus_d.data()), _mm512_setzero_si512()};
}

// One long-division step on the numerator `num` (the remainder and the next
// digit): the quotient q, and the new remainder num - q d (modulo 2^52: IFMA
// reads only 52 bits of it).
[[gnu::always_inline]] __attribute__((target("avx512f,avx512ifma"))) inline __m512i divide(
    Chain& c, __m512i num) {
  const __m512i q =
      _mm512_srlv_epi64(_mm512_madd52hi_epu64(_mm512_setzero_si512(), num, c.m), c.shift);
  c.r = _mm512_madd52lo_epu64(num, q, c.minus_d);
  return q;
}

}  // namespace decimale::kernels
