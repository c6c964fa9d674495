// What every kernel does around its vector step, once: P_0, the progress
// lines, the passes over blocks of terms, the settling of per-position sums
// into digits of any radix, the corrections a pass by pairs leaves, and the
// reciprocals of a vector of terms laid out lane by lane.
//
// A kernel sums `terms` terms a pass over the digits of P_j0, the power term
// of the pass's first term: each term's power term comes from P_j0 by a
// shift, P_(j0+l) = floor(P_j0 / 16^l), and each part's quotient is added
// into per-position sums, settled into digits before they could overflow
// and at the end. A kernel takes one of two shapes, as its digits are held:
//  - on five-digit elements (sum_on_elements): P_j0 in `vp`, one element a
//    digit, divided by 16^kTerms after each pass, the sums in `pi`;
//  - on binary digits (sum_on_binary): P_0 once in binary, every term
//    reading its digits from it by a shift (no power term is divided), the
//    sums in binary digits turned into elements at the end.
// The binary digits carry 1.7 times the information of an element for the
// same division step, but need P_0 in binary, the conversion, and a lane's
// shifted read of its digit: the two shapes share the progress lines and
// the settling, and differ in P_0 and in where the power terms and the sums
// live.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/binary_power.h"
#include "cerchiometro/kernels/division.h"

namespace decimale::kernels {

// ---- Progress lines --------------------------------------------------------

// The progress lines of terms j0 .. j0+count-1, each written before the
// block that sums it.
inline void write_progress(std::int64_t j0, std::int64_t count, std::int32_t s,
                           const Avanzamento& avanza) {
  const std::int32_t e = passo_avanzamento(s);
  for (std::int64_t j = j0; j < j0 + count; ++j)
    if (riga_avanzamento(j, e)) avanza(static_cast<std::int32_t>(j), s);
}

// ---- Settling sums into digits ---------------------------------------------

// t split as carry * radix + digit with 0 <= digit < radix (the quotient
// rounded down, whatever the sign of t).
struct Split {
  std::int64_t digit;
  std::int64_t carry;
};

template <std::int64_t kRadix>
[[nodiscard]] constexpr Split split_digit(std::int64_t t) {
  if constexpr (std::has_single_bit(static_cast<std::uint64_t>(kRadix))) {
    // A power of two: the low bits, and an arithmetic shift that rounds down.
    return {t & (kRadix - 1), t >> std::countr_zero(static_cast<std::uint64_t>(kRadix))};
  } else {
    Split r{t % kRadix, t / kRadix};
    if (r.digit < 0) {
      r.digit += kRadix;
      --r.carry;
    }
    return r;
  }
}

// Adds t to sum i as a digit there and a carry into the sum before (dropped
// before the first sum, as every sum modulo radix^s drops it).
template <std::int64_t kRadix>
inline void add_digit_and_carry(std::span<std::int32_t> sums, std::size_t i, std::int64_t t) {
  const Split r = split_digit<kRadix>(t);
  sums[i] += static_cast<std::int32_t>(r.digit);
  if (i > 0) sums[i - 1] += static_cast<std::int32_t>(r.carry);
}

// Settles `count` sums (any sign) into digits in kRadix from the last one:
// `sum_at(i)` reads sum i, `put(i, digit)` writes its digit. Starts with
// `carry` into the last sum and returns the carry out of the first, which a
// caller working modulo radix^count drops. The value is unchanged, so sums
// may be settled any number of times while they grow.
template <std::int64_t kRadix, class SumAt, class Put>
std::int64_t settle(std::size_t count, std::int64_t carry, SumAt sum_at, Put put) {
  for (std::size_t i = count; i-- > 0;) {
    const Split r = split_digit<kRadix>(sum_at(i) + carry);
    put(i, r.digit);
    carry = r.carry;
  }
  return carry;
}

// Settles sums held one a 32-bit word, in place, modulo kRadix^size.
template <std::int64_t kRadix>
inline void settle(std::span<std::int32_t> sums) {
  (void)settle<kRadix>(
      sums.size(), 0, [sums](std::size_t i) { return std::int64_t{sums[i]}; },
      [sums](std::size_t i, std::int64_t digit) { sums[i] = static_cast<std::int32_t>(digit); });
}

// ---- Passes over blocks of terms -------------------------------------------

// How many of the terms j0, j0+1, ... (at most `count`) have a non-zero power
// term, given P_j0's value (or a cap above 16^count): P_(j0+l) = P_j0 / 16^l.
[[nodiscard]] inline std::int64_t live_terms(std::uint64_t p_value, int count) {
  std::int64_t live = 0;
  for (int l = 0; l < count && (p_value >> (4 * l)) != 0; ++l) ++live;
  return live;
}

// The value of P_j0 from its digit `from` on (`p` gives size(), digit(i)
// and radix(i), the most significant digit first), or `cap` if it is not
// below cap.
template <class Digits>
[[nodiscard]] std::uint64_t capped_value(const Digits& p, std::size_t from, std::uint64_t cap) {
  std::uint64_t value = 0;
  for (std::size_t i = from; i < p.size(); ++i) {
    const std::uint64_t digit = p.digit(i);
    if (value > (cap - digit) / p.radix(i)) return cap;
    value = value * p.radix(i) + digit;
  }
  return value < cap ? value : cap;
}

// P_j0 held one five-digit element a digit, as the element kernels keep it
// in `vp`.
struct ElementDigits {
  std::span<const std::int32_t> p;
  [[nodiscard]] std::size_t size() const { return p.size(); }
  [[nodiscard]] std::size_t elements() const { return p.size(); }
  [[nodiscard]] std::uint64_t digit(std::size_t i) const {
    return static_cast<std::uint64_t>(p[i]);
  }
  [[nodiscard]] static constexpr std::uint64_t radix(std::size_t) { return base; }
};

// The passes of a kernel that sums `terms` terms a pass over P_j0's digits
// (`Digits` as capped_value reads them, and elements(), the series' size).
// Each pass skips P_j0's leading zero digits, writes the progress lines of
// its live terms and, every `settle_every` passes, settles the sums
// (`settle()`), which it does once more when the series is done. At most 16
// terms a pass: P_j0's value is taken up to 2^62, which still tells whether
// P_j0 / 16^15 is zero.
template <class Digits, class Settle>
class Passes {
 public:
  Passes(Digits p, int terms, std::int64_t settle_every, Settle settle)
      : p_(p), terms_(terms), settle_every_(settle_every), settle_(settle) {}

  // Starts the next pass, terms j0() to j0() + terms - 1; once the series is
  // done it settles the sums and returns false.
  [[nodiscard]] bool start(const Avanzamento& avanza) {
    if (started_ > 0) {
      if (live_ < terms_) return finish();
      j0_ += terms_;
    }
    while (lo_ < p_.size() && p_.digit(lo_) == 0) ++lo_;
    if (lo_ == p_.size()) return finish();
    live_ = live_terms(capped_value(p_, lo_, kCap), terms_);
    summed_ = j0_ + live_;
    write_progress(j0_, live_, static_cast<std::int32_t>(p_.elements()), avanza);
    if (started_ > 0 && started_ % settle_every_ == 0) settle_();
    ++started_;
    return true;
  }

  // The current pass's first term, and P_j0's first non-zero digit.
  [[nodiscard]] std::int64_t j0() const { return j0_; }
  [[nodiscard]] std::size_t lo() const { return lo_; }

  // The number of terms summed, once the series is done.
  [[nodiscard]] std::int32_t terms_summed() const { return static_cast<std::int32_t>(summed_); }

 private:
  static constexpr std::uint64_t kCap = std::uint64_t{1} << 62;

  bool finish() {
    settle_();
    return false;
  }

  Digits p_;
  int terms_;
  std::int64_t settle_every_;
  Settle settle_;
  std::int64_t started_ = 0;  // passes started
  std::int64_t j0_ = 0;
  std::size_t lo_ = 0;
  std::int64_t live_ = 0;    // the current pass's live terms
  std::int64_t summed_ = 0;  // the terms up to the current pass's last live one
};

// ---- Settings only tests make --------------------------------------------

// What the program leaves to each kernel (every setting 0), and tests set to
// reach, at the small sizes the reference can check, what only large sizes
// reach otherwise.
struct TestSettings {
  // The passes between two settlings of the sums of a kernel that settles
  // them as it goes; 0: the kernel's own interval, the largest that cannot
  // overflow.
  std::atomic<std::int32_t> settle_every{0};
  // The bits of the narrow binary kernel's digits, where the size allows
  // them; 0: the widest the size allows.
  std::atomic<int> binary_digit_bits{0};
  // Whether the binary step keeps each lane's own quotient shift, where it
  // would share one among each part's lanes.
  std::atomic<bool> binary_lane_shifts{false};
};
inline TestSettings settings_for_tests;

// ---- The series on five-digit elements ---------------------------------------

// The element kernels keep their sums in `pi` as one 32-bit integer per
// element, of any sign. A pass adds to an element at most `terms` quotients
// and takes away at most 3 `terms`, each below base; settled sums lie from 0
// to base - 1. So after n passes a sum lies within
// [-3 n terms (base-1), base - 1 + n terms (base-1)], which stays inside 32
// bits for n up to safe_passes(terms): the sums are settled before.
[[nodiscard]] constexpr std::int32_t safe_passes(int terms) {
  return static_cast<std::int32_t>((std::int64_t{std::numeric_limits<std::int32_t>::max()} - base) /
                                   (std::int64_t{3} * terms * (base - 1)));
}

// The series for a kernel on five-digit elements that holds P_j0 in `vp`
// and its sums in `pi`, and whose `Step` gives
//  - kTerms, the terms of a pass;
//  - pass<kPairs>(pi, p, lo, j0): one pass over the elements from lo, with
//    one division a pair of parts (kPairs: it adds the quotients times their
//    factors as a digit and a carry, and the corrections from the final
//    remainders) or one a part (it adds the quotients as they are);
//  - pairs_exact(d): whether its reciprocal of d, a pair's multiple, is exact.
// The sums are settled every safe_passes(kTerms) passes, or as often as the
// tests ask (settings_for_tests). Built into the kernel's own function, for
// its instruction set.
template <class Step>
[[gnu::always_inline]] inline std::int32_t sum_on_elements(const Vettori& v,
                                                           const Avanzamento& avanza) {
  const std::span<std::int32_t> pi = v.pi;
  const std::span<std::int32_t> p = v.vp;  // P_j0, element by element

  // P_0 = 4: 40000 in element 1.
  std::fill(p.begin(), p.end(), 0);
  p[0] = 40000;
  std::fill(pi.begin(), pi.end(), 0);

  constexpr std::int32_t kSafe = safe_passes(Step::kTerms);
  const std::int32_t asked = settings_for_tests.settle_every.load(std::memory_order_relaxed);
  const std::int32_t every = asked <= 0 ? kSafe : std::min(asked, kSafe);
  Passes passes(ElementDigits{p}, Step::kTerms, every, [pi] { settle<base>(pi); });
  while (passes.start(avanza)) {
    const std::int64_t j_last = passes.j0() + Step::kTerms - 1;
    if (Step::pairs_exact(pair_of(j_last, 0).multiple) && pairs_within_bounds(j_last, Step::kTerms))
      Step::template pass<true>(pi, p, passes.lo(), passes.j0());
    else
      Step::template pass<false>(pi, p, passes.lo(), passes.j0());
  }
  return passes.terms_summed();
}

// After a pass by pairs: the pairs' corrections from their final remainders
// (see Pair), remainders[c][l] for term j0+l's pair c, into the last two
// elements.
template <std::size_t kTerms>
inline void add_pair_corrections(
    std::span<std::int32_t> pi, std::int64_t j0,
    const std::array<std::array<std::uint64_t, kTerms>, 2>& remainders) {
  std::int64_t correction = 0;
  for (int c = 0; c < 2; ++c)
    for (std::size_t l = 0; l < kTerms; ++l)
      correction += pair_of(j0 + static_cast<std::int64_t>(l), c).correction(remainders[c][l]);
  add_digit_and_carry<base>(pi, pi.size() - 1, correction);
}

// ---- The series on binary digits --------------------------------------------

// The series for a kernel on binary digits (see binary_power.h): P_0 once in
// binary in `vpm` (5^(5s-1) first in `vpq`), the sums one binary digit a
// 32-bit word in `rs1`, then turned into five-digit elements in `pi`; `vp`
// ends as zero, as the reference leaves it. Its `Step` gives
//  - kDigitBits, the bits of a digit, and kTerms, the terms of a pass;
//  - pass(p, sums, j0): adds the quotients of terms j0 .. j0+kTerms-1 into
//    the sums, settling each sum it reaches into a digit and a carry into
//    the sum before (so the sums never need settling between passes);
//  - to_elements(sums, pi): settled sums into elements.
// Built into the kernel's own function, for its instruction set.
template <class Step>
[[gnu::always_inline]] inline std::int32_t sum_on_binary(const Vettori& v,
                                                         const Avanzamento& avanza) {
  const auto s = static_cast<std::int32_t>(v.pi.size());
  const BinaryPower p = binary_power(v.pi.size(), v.vpq, v.vpm, Step::kDigitBits);
  const std::span<std::int32_t> sums = v.rs1.first(static_cast<std::size_t>(p.digits));

  // The first term's first part is P_0 itself (its divisor 1 gets a zero
  // reciprocal).
  for (std::int64_t k = 0; k < p.digits; ++k) sums[k] = static_cast<std::int32_t>(digit_of(p, k));
  // P_j is not zero while 4j is below P_0's bit count.
  const std::int64_t terms = (p.bits + 3) / 4;
  for (std::int64_t j0 = 0; j0 < terms; j0 += Step::kTerms) {
    write_progress(j0, std::min<std::int64_t>(Step::kTerms, terms - j0), s, avanza);
    Step::pass(p, sums, j0);
  }
  settle<std::int64_t{1} << Step::kDigitBits>(sums);
  Step::to_elements(sums, v.pi);
  std::fill(v.vp.begin(), v.vp.end(), 0);
  return static_cast<std::int32_t>(terms);
}

// ---- Reciprocals lane by lane ----------------------------------------------

// The reciprocals of a vector of terms' divisors, laid out to be loaded as
// vectors of 64-bit lanes.
template <int kLanes>
struct LaneReciprocals {
  alignas(64) std::array<std::uint64_t, kLanes> m;
  alignas(64) std::array<std::uint64_t, kLanes> shift;
  alignas(64) std::array<std::uint64_t, kLanes> minus_d;
};

// Lane l's reciprocal of divisor_of(l), for numerators below it times radix.
template <int kLanes, class DivisorOf>
[[nodiscard]] LaneReciprocals<kLanes> lane_reciprocals(DivisorOf divisor_of, std::uint64_t radix,
                                                       int width) {
  LaneReciprocals<kLanes> lanes;
  for (int l = 0; l < kLanes; ++l) {
    const Reciprocal rec = reciprocal(divisor_of(l), radix, width);
    lanes.m[l] = rec.m;
    lanes.shift[l] = rec.shift;
    lanes.minus_d[l] = rec.minus_d;
  }
  return lanes;
}

}  // namespace decimale::kernels
