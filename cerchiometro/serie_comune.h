// Pieces the fast kernels share: exact reciprocals, the progress lines of a
// block of terms, and the settling of per-position sums into digits.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "cerchiometro/decimale.h"
#include "cerchiometro/prodotto_largo.h"

namespace decimale::veloce {

// Division by an invariant d through one multiplication: for every numerator
// 0 <= n < d * radix, floor(n / d) = floor(n * m / 2^width) >> shift, where
// the product's high part is taken at bit `width` (64 for a 64x64-bit
// multiply, 52 for IFMA). m = ceil(2^k / d) with k = N + ceil(log2 d) and
// 2^N above every numerator: then m * d - 2^k < d <= 2^ceil(log2 d), which
// keeps the error of n * m / 2^k below the gap to the next integer. `minus_d`
// is 2^width - d, so that n + lo(q * minus_d) is the remainder modulo 2^width.
//
// A divisor of 1 (only the first term's first part) gets m = 0 and d = 0: its
// quotients come out zero and the caller adds P_0 itself.
struct Reciproco {
  std::uint64_t m = 0;
  std::uint64_t shift = 0;
  std::uint64_t d = 0;
  std::uint64_t minus_d = 0;
};

// The largest numerator bit count N for which m fits in `width` bits.
[[nodiscard]] constexpr int bit_massimi(int width) { return width == 64 ? 63 : width - 2; }

[[nodiscard]] inline Reciproco reciproco(std::uint64_t d, std::uint64_t radix, int width) {
  if (d == 1) return {};
  const int log_d = std::bit_width(d - 1);                        // ceil(log2 d), at least 1
  const int n_bits = bit_di(meno_uno(prodotto_largo(d, radix)));  // of the largest numerator
  // At least width - log_d bits, so that k >= width and the shift is >= 0.
  const int n = n_bits > width - log_d ? n_bits : width - log_d;
  const int k = n + log_d;
  const std::uint64_t m = potenza_su(k, d);
  const std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  return {m, static_cast<std::uint64_t>(k - width), d, (mask - d + 1) & mask};
}

// The divisors of a series on s elements stay below this bound: the last
// term J = floor(log16(4 * 10^(5s-1))) <= (2 + 5s * log2(10)) / 4 < 4.16 s + 1,
// and its largest divisor is 32 J + 24.
[[nodiscard]] inline double divisore_massimo(std::size_t s) {
  return 32 * (4.16 * static_cast<double>(s) + 2) + 24;
}

// Whether every divisor of a series on s elements gets an exact reciprocal:
// the numerators stay below divisore_massimo(s) * radix.
[[nodiscard]] inline bool reciproci_esatti(std::size_t s, std::uint64_t radix, int width) {
  return divisore_massimo(s) * static_cast<double>(radix) < std::ldexp(1.0, bit_massimi(width));
}

// Division by d in double precision, as the AVX2 kernel divides: `inv` is
// 1/d rounded up to a double, and for every integer numerator
// 0 <= n < d * base, with d * base <= 2^51,
//   floor(n * inv) = floor(n / d) = q,
// the product rounded to nearest as the processor rounds it:
//  - n * inv >= n / d >= q, and q is a double, so the rounded product is not
//    below q;
//  - inv <= (1/d)(1 + 2^-52), so n * inv < q + 1 - 1/d + base * 2^-52, which
//    is at most q + 1 - 1/(2d); the product lies below base < 2^17, where
//    rounding moves a value by at most 2^-37 < 1/(2d) (d < 2^35), so it stays
//    below q + 1.
// Every numerator, every product q * d and the remainder n - q * d are then
// integers below 2^51, exact in a double.
struct ReciprocoDoppio {
  double inv = 1;
  double d = 1;
};

[[nodiscard]] inline ReciprocoDoppio reciproco_doppio(std::uint64_t d) {
  // The doubles between 2^-L and 2^(1-L), where 1/d lies (2^(L-1) <= d < 2^L),
  // are the multiples of 2^-(52+L); the first one not below 1/d is
  // ceil(2^(52+L) / d) of them, a count from 2^52 to 2^53.
  const int e = 52 + std::bit_width(d);
  const std::uint64_t m = potenza_su(e, d);
  return {std::ldexp(static_cast<double>(m), -e), static_cast<double>(d)};
}

// Whether every divisor of a series on s elements gets an exact double
// reciprocal: d * base <= 2^51.
[[nodiscard]] inline bool reciproci_doppi_esatti(std::size_t s) {
  return divisore_massimo(s) * base <= std::ldexp(1.0, 51);
}

// Whether reciproco_doppio is exact for every divisor up to d: d * base <= 2^51.
[[nodiscard]] constexpr bool reciproco_doppio_esatto(std::uint64_t d) {
  return d <= (std::uint64_t{1} << 51) / base;
}

// The four divisors of term j: 8j+1, 2(8j+4), 4(8j+5), 4(8j+6).
[[nodiscard]] constexpr std::uint64_t divisore(std::int64_t j, int parte) {
  const auto k = static_cast<std::uint64_t>(8 * j);
  switch (parte) {
    case 0:
      return k + 1;
    case 1:
      return 2 * (k + 4);
    case 2:
      return 4 * (k + 5);
    default:
      return 4 * (k + 6);
  }
}

// Two parts of term j from one long division. For two divisors a and b of
// one multiple L = a * alpha = b * beta, and P = Q * L + R with 0 <= R < L:
//   floor(P / a) = alpha * Q + floor(R / a),  floor(P / b) = beta * Q + floor(R / b).
// The first part, P/(8j+1), added, and the third, P/(4(8j+5)), taken away,
// have the common multiple L = 4(8j+1)(8j+5) (8j+1 is odd and 8j+5 - (8j+1)
// = 4), and together are (24j+19) Q + floor(R/(8j+1)) - floor(R/(4(8j+5))).
// The second, P/(8(2j+1)), and the fourth, P/(8(4j+3)), both taken away,
// have L = 8(2j+1)(4j+3) (2j+1 and 4j+3 are coprime), and together are
// (6j+4) Q + floor(R/(8(2j+1))) + floor(R/(8(4j+3))). A kernel divides P by
// L element by element as by any divisor, adds each quotient times the
// factor into the sums, and after the last element adds the correction from
// the final remainder: exactly the two parts, with half the divisions.
struct Coppia {
  std::uint64_t multiplo = 0;  // L
  std::uint64_t fattore = 0;   // 24j+19, or 6j+4
  std::uint64_t a = 0, b = 0;  // the two parts' divisors
  bool sottratta = false;      // both parts are taken away

  // The two parts' sum (with their signs) less (+ or -) fattore * Q, from
  // the final remainder.
  [[nodiscard]] constexpr std::int64_t correzione(std::uint64_t resto) const {
    const auto primo = static_cast<std::int64_t>(resto / a);
    const auto secondo = static_cast<std::int64_t>(resto / b);
    return sottratta ? -primo - secondo : primo - secondo;
  }
};

// The pair 0 (first and third parts) or 1 (second and fourth) of term j.
[[nodiscard]] constexpr Coppia coppia(std::int64_t j, int quale) {
  const auto u = static_cast<std::uint64_t>(j);
  if (quale == 0)
    return {4 * (8 * u + 1) * (8 * u + 5), 24 * u + 19, 8 * u + 1, 4 * (8 * u + 5), false};
  return {8 * (2 * u + 1) * (4 * u + 3), 6 * u + 4, 8 * (2 * u + 1), 8 * (4 * u + 3), true};
}

// Whether the pairs of terms up to j_last keep the sums of a kernel that
// sums `termini` terms a pass within what Passate allows a pass: a pair's
// quotients times their factors, split into a digit added at its element and
// a carry added at the element before, add at most base + termini (24j+19)
// to an element, and the final corrections less than 2 base more at the last
// two elements.
[[nodiscard]] constexpr bool coppie_nei_limiti(std::int64_t j_last, int termini) {
  return 2 * std::int64_t{base} + termini * (24 * j_last + 19) <=
         std::int64_t{3} * termini * (base - 1);
}

// Whether a reciprocal of `width` bits is exact for every divisor up to d.
[[nodiscard]] inline bool reciproco_esatto(std::uint64_t d, std::uint64_t radix, int width) {
  return bit_di(meno_uno(prodotto_largo(d, radix))) <= bit_massimi(width);
}

// The progress lines of terms j0 .. j0+count-1, each written before the
// block that sums it.
inline void righe_blocco(std::int64_t j0, std::int64_t count, std::int32_t s,
                         const Avanzamento& avanza) {
  const std::int32_t e = passo_avanzamento(s);
  for (std::int64_t j = j0; j < j0 + count; ++j)
    if (riga_avanzamento(j, e)) avanza(static_cast<std::int32_t>(j), s);
}

// The value of a non-negative number given as digits in `radix` from its
// most significant one, or `cap` if it is not below cap.
template <class Digit>
[[nodiscard]] std::uint64_t valore_limitato(std::span<const Digit> digits, std::uint64_t radix,
                                            std::uint64_t cap) {
  std::uint64_t value = 0;
  for (const Digit digit : digits) {
    if (value > (cap - static_cast<std::uint64_t>(digit)) / radix) return cap;
    value = value * radix + static_cast<std::uint64_t>(digit);
  }
  return value < cap ? value : cap;
}

// How many of the terms j0, j0+1, ... (at most `count`) have a non-zero power
// term, given P_j0's value (or a cap above 16^count): P_(j0+l) = P_j0 / 16^l.
[[nodiscard]] inline std::int64_t termini_vivi(std::uint64_t p_value, int count) {
  std::int64_t live = 0;
  for (int l = 0; l < count && (p_value >> (4 * l)) != 0; ++l) ++live;
  return live;
}

// t split as riporto * radix + cifra with 0 <= cifra < radix (the quotient
// rounded down, whatever the sign of t).
struct Ripartito {
  std::int64_t cifra;
  std::int64_t riporto;
};

[[nodiscard]] constexpr Ripartito ripartisci(std::int64_t t, std::int64_t radix) {
  Ripartito r{t % radix, t / radix};
  if (r.cifra < 0) {
    r.cifra += radix;
    --r.riporto;
  }
  return r;
}

// Settles per-element sums (each in units of its own element, any sign) held
// in the vector itself into digits from 0 to 99999, modulo base^s: the carry
// out of element 1 is dropped, as every addition of the reference drops it.
// The value modulo base^s is unchanged, so sums may be settled any number of
// times while they grow.
inline void normalizza(std::span<std::int32_t> somme) {
  std::int64_t carry = 0;
  for (std::size_t i = somme.size(); i-- > 0;) {
    const Ripartito r = ripartisci(somme[i] + carry, base);
    somme[i] = static_cast<std::int32_t>(r.cifra);
    carry = r.riporto;
  }
}

// The passes of a kernel that holds P_j0 in `vp`, one element a digit, sums
// `termini` terms a pass, and keeps its sums in `pi` as one 32-bit integer
// per element, of any sign. A pass adds to an element at most `termini`
// quotients and takes away at most 3 `termini`, each below base; settled
// sums lie from 0 to base - 1. So after n passes a sum lies within
// [-3 n termini (base-1), base - 1 + n termini (base-1)], which stays inside
// 32 bits for n up to passi_sicuri(termini): the sums are settled before.
class Passate {
 public:
  [[nodiscard]] static constexpr std::int32_t passi_sicuri(int termini) {
    return static_cast<std::int32_t>(
        (std::int64_t{std::numeric_limits<std::int32_t>::max()} - base) /
        (std::int64_t{3} * termini * (base - 1)));
  }

  // `passi_tra_riporti` as serie_con takes it: at most, and by default,
  // passi_sicuri(termini). At most 16 terms a pass: P_j0's value is taken up
  // to 2^62, which still tells whether P_j0 / 16^15 is zero.
  Passate(const Vettori& v, int termini, std::int32_t passi_tra_riporti)
      : pi_(v.pi),
        p_(v.vp),
        termini_(termini),
        passi_(passi_tra_riporti <= 0 ? passi_sicuri(termini)
                                      : std::min(passi_tra_riporti, passi_sicuri(termini))) {}

  // Starts the next pass, terms j0() to j0() + termini - 1: skips P_j0's
  // leading zero elements, writes the progress lines of the pass's live
  // terms and settles the sums when they are due. Once the series is done it
  // settles the sums into digits and returns false.
  [[nodiscard]] bool inizia(const Avanzamento& avanza) {
    if (iniziate_ > 0) {
      if (vivi_ < termini_) return finisci();
      j0_ += termini_;
    }
    while (lo_ < p_.size() && p_[lo_] == 0) ++lo_;
    if (lo_ == p_.size()) return finisci();
    const std::uint64_t value =
        valore_limitato(std::span<const std::int32_t>(p_).subspan(lo_), base, kCap);
    vivi_ = termini_vivi(value, termini_);
    sommati_ = j0_ + vivi_;
    righe_blocco(j0_, vivi_, static_cast<std::int32_t>(p_.size()), avanza);
    if (iniziate_ > 0 && iniziate_ % passi_ == 0) normalizza(pi_);
    ++iniziate_;
    return true;
  }

  // The current pass's first term, and P_j0's first non-zero element.
  [[nodiscard]] std::int64_t j0() const { return j0_; }
  [[nodiscard]] std::size_t lo() const { return lo_; }

  // The number of terms summed, once the series is done.
  [[nodiscard]] std::int32_t termini_sommati() const { return static_cast<std::int32_t>(sommati_); }

 private:
  static constexpr std::uint64_t kCap = std::uint64_t{1} << 62;

  bool finisci() {
    normalizza(pi_);
    return false;
  }

  std::span<std::int32_t> pi_;
  std::span<const std::int32_t> p_;
  int termini_;
  std::int32_t passi_;
  std::int64_t iniziate_ = 0;  // passes started
  std::int64_t j0_ = 0;
  std::size_t lo_ = 0;
  std::int64_t vivi_ = 0;     // the current pass's live terms
  std::int64_t sommati_ = 0;  // the terms up to the current pass's last live one
};

}  // namespace decimale::veloce
