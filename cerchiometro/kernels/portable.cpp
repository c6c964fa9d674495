// The portable kernel: plain 64-bit integers, two five-digit elements to a
// limb of 10^10, a block of kTerms terms per pass over the limbs. It works
// in `vp` (the power term) and `pi` (the sums), each limb's 64-bit numbers
// in the limb's own two elements, and nothing else.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "cerchiometro/kernels/driver.h"
#include "cerchiometro/kernels/table.h"

namespace decimale::kernels {
namespace {

constexpr std::uint64_t kLimb = std::uint64_t{base} * base;  // two elements

// Terms summed in one pass. Their 4 * kTerms division chains are
// independent, so the processor overlaps their multiplications. The power
// terms of the block come from the first one by shifts of up to 4 * kTerms
// bits, whose numerators (remainder * 10^10 + limb) stay below 2^64.
constexpr int kTerms = 4;

struct Chain {
  Reciprocal rec;
  std::uint64_t r = 0;  // running remainder, below rec.d
};

inline std::uint64_t quotient(std::uint64_t n, const Reciprocal& rec) {
  return high_word(n, rec.m) >> rec.shift;
}

// One digit position of the block: `radix` is 10^10 for a limb and 10^5 for
// the single element an odd size leaves at the end. Returns P_(j0+kTerms)'s
// digit and adds the block's quotients into `sum`.
template <std::uint64_t radix>
inline std::uint64_t position(std::uint64_t x, std::array<std::uint64_t, kTerms>& p_rest,
                              std::array<std::array<Chain, 4>, kTerms>& chains, std::int64_t& sum) {
  std::array<std::uint64_t, kTerms + 1> p{};
  p[0] = x;
  for (int l = 1; l <= kTerms; ++l) {
    const std::uint64_t n = p_rest[l - 1] * radix + x;  // P_j0 / 16^l
    p[l] = n >> (4 * l);
    p_rest[l - 1] = n & ((std::uint64_t{1} << (4 * l)) - 1);
  }
  std::int64_t delta = 0;
  for (int l = 0; l < kTerms; ++l) {
    for (int t = 0; t < 4; ++t) {
      Chain& c = chains[l][t];
      const std::uint64_t n = c.r * radix + p[l];
      const std::uint64_t q = quotient(n, c.rec);
      c.r = n - q * c.rec.d;
      delta += t == 0 ? static_cast<std::int64_t>(q) : -static_cast<std::int64_t>(q);
    }
  }
  sum += delta;
  return p[kTerms];
}

// P_j0 limb by limb, as Passes reads its digits.
template <class DigitAt, class RadixAt>
struct Limbs {
  DigitAt digit_at;
  RadixAt radix_at;
  std::size_t count;
  std::size_t s;
  [[nodiscard]] std::size_t size() const { return count; }
  [[nodiscard]] std::size_t elements() const { return s; }
  [[nodiscard]] std::uint64_t digit(std::size_t i) const { return digit_at(i); }
  [[nodiscard]] std::uint64_t radix(std::size_t i) const { return radix_at(i); }
};
// Written out for the compilers that do not yet deduce an aggregate's
// template arguments from its members (Clang before 17).
template <class DigitAt, class RadixAt>
Limbs(DigitAt, RadixAt, std::size_t, std::size_t) -> Limbs<DigitAt, RadixAt>;

}  // namespace

std::int32_t sum_portable(const Vettori& v, const Avanzamento& avanza) {
  const std::span<std::int32_t> pi = v.pi;
  const std::span<std::int32_t> vp = v.vp;
  const std::size_t s = pi.size();
  const std::size_t limbs = s / 2;
  const bool half = s % 2 != 0;  // a last element alone
  const std::size_t digits = limbs + (half ? 1 : 0);
  const auto radix_of = [limbs](std::size_t i) { return i < limbs ? kLimb : std::uint64_t{base}; };

  // P_j0's digit i: limb i is one 64-bit integer held in vp's elements 2i
  // and 2i+1; an odd size's last element is a digit of its own. Once the
  // series is done every digit is zero, as the reference leaves vp.
  const auto p_of = [vp, limbs](std::size_t i) -> std::uint64_t {
    if (i < limbs) {
      std::uint64_t x = 0;
      std::memcpy(&x, &vp[2 * i], sizeof x);
      return x;
    }
    return static_cast<std::uint64_t>(vp[2 * i]);
  };
  const auto set_p = [vp](std::size_t i, std::uint64_t x) {
    std::memcpy(&vp[2 * i], &x, sizeof x);
  };
  // Limb i's sum, in units of its low element, is one 64-bit integer held in
  // pi's elements 2i and 2i+1. Every quotient is below 10^10 and a pass adds
  // at most 3 kTerms of them to a limb, so the sum stays below
  // 1.2 * 10^11 * (passes); the reciprocals are exact only while
  // 32 J + 24 < 2^63 / 10^10, so passes stay below 7.2 * 10^6 and the sum
  // below 8.7 * 10^17, inside 63 bits: no settling is needed until the end.
  const auto sum_of = [pi](std::size_t i) {
    std::int64_t x = 0;
    std::memcpy(&x, &pi[2 * i], sizeof x);
    return x;
  };
  const auto set_sum = [pi](std::size_t i, std::int64_t x) {
    std::memcpy(&pi[2 * i], &x, sizeof x);
  };
  std::int64_t half_sum = 0;  // the lone last element's sum

  // P_0 = 4: 40000 in element 1. The first term's part P_0 / 1 is P_0 itself.
  std::fill(vp.begin(), vp.end(), 0);
  if (limbs > 0)
    set_p(0, std::uint64_t{40000} * base);
  else
    vp[0] = 40000;
  for (std::size_t i = 0; i < limbs; ++i) set_sum(i, 0);
  if (limbs > 0)
    set_sum(0, std::int64_t{40000} * base);
  else
    half_sum = 40000;

  // P_j0 limb by limb, the lone last element a digit of its own. The sums
  // need no settling until the series is done (see sum_of).
  Passes passes(Limbs{p_of, radix_of, digits, s}, kTerms, std::numeric_limits<std::int64_t>::max(),
                [] {});
  while (passes.start(avanza)) {
    const std::int64_t j0 = passes.j0();
    std::array<std::array<Chain, 4>, kTerms> chains{};
    for (int l = 0; l < kTerms; ++l)
      for (int t = 0; t < 4; ++t) chains[l][t].rec = reciprocal(divisor(j0 + l, t), kLimb, 64);
    std::array<std::uint64_t, kTerms> p_rest{};
    for (std::size_t i = passes.lo(); i < limbs; ++i) {
      std::int64_t sum = sum_of(i);
      set_p(i, position<kLimb>(p_of(i), p_rest, chains, sum));
      set_sum(i, sum);
    }
    if (half)
      vp[s - 1] = static_cast<std::int32_t>(position<base>(p_of(limbs), p_rest, chains, half_sum));
  }

  // The sums settled into elements in place, from the last one, modulo
  // base^s: a limb's sum is read before its two elements are written.
  const std::int64_t carry = settle<base>(
      half ? 1 : 0, 0, [half_sum](std::size_t) { return half_sum; },
      [pi, s](std::size_t, std::int64_t digit) { pi[s - 1] = static_cast<std::int32_t>(digit); });
  (void)settle<static_cast<std::int64_t>(kLimb)>(
      limbs, carry, sum_of, [pi](std::size_t i, std::int64_t digit) {
        pi[2 * i] = static_cast<std::int32_t>(digit / base);
        pi[2 * i + 1] = static_cast<std::int32_t>(digit % base);
      });
  return passes.terms_summed();
}

}  // namespace decimale::kernels
