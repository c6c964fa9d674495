// The portable kernel: plain 64-bit integers, two five-digit elements to a
// limb of 10^10, a block of kTermini terms per pass over the limbs.
#include <array>
#include <vector>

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
  return static_cast<std::uint64_t>((static_cast<Doppio>(n) * rec.m) >> 64) >> rec.shift;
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

std::int32_t serie_portabile(std::span<std::int32_t> pi, const Avanzamento& avanza) {
  const std::size_t s = pi.size();
  const std::size_t limbs = s / 2;
  const bool half = s % 2 != 0;  // a last element alone
  const std::size_t digits = limbs + (half ? 1 : 0);
  const auto radix_of = [&](std::size_t i) { return i < limbs ? kLimb : std::uint64_t{base}; };

  // P_0 = 4: 40000 in element 1. The first term's part P_0 / 1 is P_0 itself.
  std::vector<std::uint64_t> p(digits, 0);
  p[0] = limbs > 0 ? std::uint64_t{40000} * base : 40000;
  std::vector<std::int64_t> somme(digits, 0);
  somme[0] = static_cast<std::int64_t>(p[0]);

  std::size_t lo = 0;  // P_j0's leading zero digits are skipped
  std::int64_t j0 = 0;
  std::int64_t terms = 0;
  for (;;) {
    while (lo < digits && p[lo] == 0) ++lo;
    if (lo == digits) break;
    // Value of P_j0 when it is small: the block's last terms may be past J.
    constexpr std::uint64_t kCap = std::uint64_t{1} << 62;
    std::uint64_t value = 0;
    for (std::size_t i = lo; i < digits; ++i) {
      if (value > (kCap - p[i]) / radix_of(i)) {
        value = kCap;
        break;
      }
      value = value * radix_of(i) + p[i];
    }
    const std::int64_t live = termini_vivi(value, kTermini);
    righe_blocco(j0, live, static_cast<std::int32_t>(s), avanza);
    terms = j0 + live;

    std::array<std::array<Catena, 4>, kTermini> catene{};
    for (int l = 0; l < kTermini; ++l)
      for (int t = 0; t < 4; ++t) catene[l][t].rec = reciproco(divisore(j0 + l, t), kLimb, 64);
    std::array<std::uint64_t, kTermini> p_rest{};
    for (std::size_t i = lo; i < limbs; ++i)
      p[i] = posizione<kLimb>(p[i], p_rest, catene, somme[i]);
    if (half) p[limbs] = posizione<base>(p[limbs], p_rest, catene, somme[limbs]);
    if (live < kTermini) break;
    j0 += kTermini;
  }

  // Each limb's sum is in units of its low element.
  std::vector<std::int64_t> per_element(s, 0);
  for (std::size_t i = 0; i < limbs; ++i) per_element[2 * i + 1] = somme[i];
  if (half) per_element[s - 1] = somme[limbs];
  normalizza(pi, per_element);
  return static_cast<std::int32_t>(terms);
}

}  // namespace decimale::veloce
