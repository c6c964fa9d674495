// Binary digits into five-digit elements, 96 long divisions by 100000 at a
// time (see to_elements.h). Built for AVX-512F and IFMA through the target
// attribute of its one function; runs only where the binary kernel runs.
#include <immintrin.h>

#include <algorithm>
#include <array>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/avx512_division.h"
#include "cerchiometro/kernels/binary_power.h"
#include "cerchiometro/kernels/to_elements.h"

namespace decimale::kernels {
namespace {

// Vectors of divisions in flight: twelve keep enough of them to cover the
// latency of a step's two multiplies (a fifth faster than eight; sixteen no
// longer fit in the registers and are slower again).
constexpr int kVectors = 12;
constexpr int kInFlight = kLanes * kVectors;

// One vector of divisions: their remainders and their last quotient digits.
struct Divisions {
  __m512i r, q;
};

}  // namespace

__attribute__((target("avx512f,avx512ifma"))) void to_elements_avx512(
    std::span<std::int32_t> digits, int digit_bits, std::span<std::int32_t> elements) {
  const auto n = static_cast<std::int64_t>(digits.size());
  const auto s = static_cast<std::int64_t>(elements.size());
  // Numerators below 100000 * 2^digit_bits <= 2^45.
  const Reciprocal rec = reciprocal(base, std::uint64_t{1} << digit_bits, 52);
  // Shifts by a vector of counts: on the cores this runs on they go two a
  // cycle, where a shift by one count for every lane goes about one.
  const __m512i digit_shift = _mm512_set1_epi64(digit_bits);
  const __m512i m = _mm512_set1_epi64(static_cast<std::int64_t>(rec.m));
  const __m512i minus_d_up =
      _mm512_sllv_epi64(_mm512_set1_epi64(static_cast<std::int64_t>(rec.minus_d)), digit_shift);
  const __m512i shift = _mm512_set1_epi64(static_cast<std::int64_t>(rec.shift));

  std::int64_t lo = 0;  // the number's first non-zero digit
  for (std::int64_t done = 0; done < s; done += kInFlight) {
    while (lo < n && digits[lo] == 0) ++lo;
    if (lo == n) {
      // What is left is zero, and so are the elements still to come.
      std::fill_n(elements.begin(), s - done, 0);
      return;
    }
    // Division p of this block (vector p % kVectors, lane p / kVectors)
    // works on digit t - p at step t, taking the digit the division before
    // it gave at step t - 1 (the first takes the number's own digit): the
    // digit a vector's lanes take is the vector before's quotient, lane for
    // lane, and the first vector's is the last one's moved up a lane.
    std::array<Divisions, kVectors> d{};
    for (std::int64_t t = lo; t < n + kInFlight - 1; ++t) {
      const __m512i number = _mm512_set1_epi64(t < n ? digits[t] : 0);
      const __m512i last_before = d[kVectors - 1].q;
      // From the last vector down, so that each takes its digit from a
      // quotient of the step before.
#pragma GCC unroll 12
      for (int v = kVectors - 1; v >= 0; --v) {
        __m512i& r = d[v].r;
        __m512i& q = d[v].q;
        const __m512i digit = v > 0 ? d[v - 1].q : _mm512_alignr_epi64(last_before, number, 7);
        // r holds the remainder shifted up by a digit (modulo 2^52), so that
        // the shift works on the numerator beside the quotient's multiply,
        // off the chain from one remainder to the next; its junk above bit
        // 52 IFMA does not read.
        const __m512i num = _mm512_or_si512(r, digit);
        q = _mm512_srlv_epi64(_mm512_madd52hi_epu64(_mm512_setzero_si512(), num, m), shift);
        r = _mm512_madd52lo_epu64(_mm512_sllv_epi64(num, digit_shift), q, minus_d_up);
      }
      // The last division's digit replaces one the first has already read.
      if (const std::int64_t k = t - (kInFlight - 1); k >= lo) {
        const __m512i last = _mm512_alignr_epi64(d[kVectors - 1].q, d[kVectors - 1].q, 7);
        digits[k] = static_cast<std::int32_t>(_mm_cvtsi128_si64(_mm512_castsi512_si128(last)));
      }
      // Division p is done after the number's last digit, at step n - 1 + p:
      // its remainder is element s - 1 - (done + p).
      if (const std::int64_t p = t - (n - 1); p >= 0) {
        alignas(64) std::array<std::uint64_t, kLanes> remainders;
        // Each vector by its own index, so that the divisions stay in
        // registers.
#pragma GCC unroll 12
        for (int v = 0; v < kVectors; ++v)
          if (v == p % kVectors) _mm512_store_si512(remainders.data(), d[v].r);
        if (const std::int64_t e = s - 1 - (done + p); e >= 0)
          elements[e] =
              static_cast<std::int32_t>((remainders[p / kVectors] & kMask52) >> digit_bits);
      }
    }
  }
}

}  // namespace decimale::kernels
