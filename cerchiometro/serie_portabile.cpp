// The portable kernel: plain 64-bit integers, two five-digit elements to a
// limb of 10^10, a block of kTermini terms per pass over the limbs. It works
// in `vp` (the power term) and `pi` (the sums), each limb's 64-bit numbers
// in the limb's own two elements, and nothing else.
#include <algorithm>
#include <array>
#include <cstring>

#include "cerchiometro/serie_comune.h"
#include "cerchiometro/serie_veloce.h"

namespace decimale::veloce {
namespace {

constexpr std::uint64_t kLimb = std::uint64_t{base} * base;  // two elements

// Terms summed in one pass. Their 4 * kTermini division chains are
// independent, so the processor overlaps their multiplications. The power
// terms of the block come from the first one by shifts of up to 4 * kTermini
// bits, whose numerators (remainder * 10^10 + limb) stay below 2^64.
constexpr int kTermini = 4;

struct Catena {
  Reciproco rec;
  std::uint64_t r = 0;  // running remainder, below rec.d
};

inline std::uint64_t quoziente(std::uint64_t n, const Reciproco& rec) {
  return parte_alta(n, rec.m) >> rec.shift;
}

// One digit position of the block: `radix` is 10^10 for a limb and 10^5 for
// the single element an odd size leaves at the end. Returns P_(j0+kTermini)'s
// digit and adds the block's quotients into `somma`.
template <std::uint64_t radix>
inline std::uint64_t posizione(std::uint64_t x, std::array<std::uint64_t, kTermini>& p_rest,
                               std::array<std::array<Catena, 4>, kTermini>& catene,
                               std::int64_t& somma) {
  std::array<std::uint64_t, kTermini + 1> p{};
  p[0] = x;
  for (int l = 1; l <= kTermini; ++l) {
    const std::uint64_t n = p_rest[l - 1] * radix + x;  // P_j0 / 16^l
    p[l] = n >> (4 * l);
    p_rest[l - 1] = n & ((std::uint64_t{1} << (4 * l)) - 1);
  }
  std::int64_t delta = 0;
  for (int l = 0; l < kTermini; ++l) {
    for (int t = 0; t < 4; ++t) {
      Catena& c = catene[l][t];
      const std::uint64_t n = c.r * radix + p[l];
      const std::uint64_t q = quoziente(n, c.rec);
      c.r = n - q * c.rec.d;
      delta += t == 0 ? static_cast<std::int64_t>(q) : -static_cast<std::int64_t>(q);
    }
  }
  somma += delta;
  return p[kTermini];
}

}  // namespace

std::int32_t serie_portabile(const Vettori& v, const Avanzamento& avanza) {
  const std::span<std::int32_t> pi = v.pi;
  const std::span<std::int32_t> vp = v.vp;
  const std::size_t s = pi.size();
  const std::size_t limbs = s / 2;
  const bool half = s % 2 != 0;  // a last element alone
  const std::size_t digits = limbs + (half ? 1 : 0);
  const auto radix_of = [&](std::size_t i) { return i < limbs ? kLimb : std::uint64_t{base}; };

  // P_j0's digit i: limb i is one 64-bit integer held in vp's elements 2i
  // and 2i+1; an odd size's last element is a digit of its own. Once the
  // series is done every digit is zero, as the reference leaves vp.
  const auto p_of = [&](std::size_t i) -> std::uint64_t {
    if (i < limbs) {
      std::uint64_t x = 0;
      std::memcpy(&x, &vp[2 * i], sizeof x);
      return x;
    }
    return static_cast<std::uint64_t>(vp[2 * i]);
  };
  const auto set_p = [&](std::size_t i, std::uint64_t x) { std::memcpy(&vp[2 * i], &x, sizeof x); };
  // Limb i's sum, in units of its low element, is one 64-bit integer held in
  // pi's elements 2i and 2i+1. Every quotient is below 10^10 and a pass adds
  // at most 3 kTermini of them to a limb, so the sum stays below
  // 1.2 * 10^11 * (passes); the reciprocals are exact only while
  // 32 J + 24 < 2^63 / 10^10, so passes stay below 7.2 * 10^6 and the sum
  // below 8.7 * 10^17, inside 63 bits: no settling is needed until the end.
  const auto sum_of = [&](std::size_t i) {
    std::int64_t x = 0;
    std::memcpy(&x, &pi[2 * i], sizeof x);
    return x;
  };
  const auto set_sum = [&](std::size_t i, std::int64_t x) {
    std::memcpy(&pi[2 * i], &x, sizeof x);
  };
  std::int64_t half_sum = 0;  // the lone last element's sum

  // P_0 = 4: 40000 in element 1. The first term's part P_0 / 1 is P_0 itself.
  std::ranges::fill(vp, 0);
  if (limbs > 0)
    set_p(0, std::uint64_t{40000} * base);
  else
    vp[0] = 40000;
  for (std::size_t i = 0; i < limbs; ++i) set_sum(i, 0);
  if (limbs > 0)
    set_sum(0, std::int64_t{40000} * base);
  else
    half_sum = 40000;

  std::size_t lo = 0;  // P_j0's leading zero digits are skipped
  std::int64_t j0 = 0;
  std::int64_t terms = 0;
  for (;;) {
    while (lo < digits && p_of(lo) == 0) ++lo;
    if (lo == digits) break;
    // Value of P_j0 when it is small: the block's last terms may be past J.
    constexpr std::uint64_t kCap = std::uint64_t{1} << 62;
    std::uint64_t value = 0;
    for (std::size_t i = lo; i < digits; ++i) {
      const std::uint64_t digit = p_of(i);
      if (value > (kCap - digit) / radix_of(i)) {
        value = kCap;
        break;
      }
      value = value * radix_of(i) + digit;
    }
    const std::int64_t live = termini_vivi(value, kTermini);
    righe_blocco(j0, live, static_cast<std::int32_t>(s), avanza);
    terms = j0 + live;

    std::array<std::array<Catena, 4>, kTermini> catene{};
    for (int l = 0; l < kTermini; ++l)
      for (int t = 0; t < 4; ++t) catene[l][t].rec = reciproco(divisore(j0 + l, t), kLimb, 64);
    std::array<std::uint64_t, kTermini> p_rest{};
    for (std::size_t i = lo; i < limbs; ++i) {
      std::int64_t sum = sum_of(i);
      set_p(i, posizione<kLimb>(p_of(i), p_rest, catene, sum));
      set_sum(i, sum);
    }
    if (half)
      vp[s - 1] = static_cast<std::int32_t>(posizione<base>(p_of(limbs), p_rest, catene, half_sum));
    if (live < kTermini) break;
    j0 += kTermini;
  }

  // Settles the sums into digits in place, from the last one, modulo base^s:
  // a limb's sum is read before its two elements are written.
  std::int64_t carry = 0;
  if (half) {
    const Ripartito r = ripartisci(half_sum, base);
    pi[s - 1] = static_cast<std::int32_t>(r.cifra);
    carry = r.riporto;
  }
  for (std::size_t i = limbs; i-- > 0;) {
    const Ripartito r = ripartisci(sum_of(i) + carry, static_cast<std::int64_t>(kLimb));
    pi[2 * i] = static_cast<std::int32_t>(r.cifra / base);
    pi[2 * i + 1] = static_cast<std::int32_t>(r.cifra % base);
    carry = r.riporto;
  }
  return static_cast<std::int32_t>(terms);
}

}  // namespace decimale::veloce
