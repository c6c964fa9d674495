// The digit-vector operations of `decimale`: set-up, zero test, negation,
// addition and division by a small integer.
#include "cerchiometro/decimale.h"

#include <algorithm>
#include <cstddef>

#include "support/run.h"

namespace decimale {
namespace {

constexpr support::SourceUnit at{"cerchiometro"};

std::size_t common_length(std::initializer_list<std::size_t> sizes) { return std::min(sizes); }

}  // namespace

void imposta(std::int32_t n) {
  const std::int64_t size = elementi_per(n);
  // The six allocations share one statement; a size whose bytes exceed 32
  // bits fails at the first of them, before any memory is taken.
  for (support::Array<std::int32_t>* v : {&pi, &vp, &vpm, &vpq, &rs1, &rs2})
    v->allocate(at(53), static_cast<std::uint64_t>(size));
  const std::span<std::int32_t> zeri = pi.span();
  std::fill(zeri.begin(), zeri.end(), 0);
  for (support::Array<std::int32_t>* v : {&vp, &vpm, &vpq, &rs1, &rs2})
    std::copy(zeri.begin(), zeri.end(), v->span().begin());
}

bool valezero(std::span<const std::int32_t> v) {
  return std::all_of(v.begin(), v.end(), [](std::int32_t x) { return x == 0; });
}

void cambiosegno(std::span<std::int32_t> destinazione, std::span<const std::int32_t> sorgente) {
  std::size_t i = common_length({destinazione.size(), sorgente.size()});
  // Trailing zeros stay zero; the lowest non-zero element takes base - x and
  // every element above it base - 1 - x.
  while (i > 0 && sorgente[i - 1] == 0) {
    destinazione[i - 1] = 0;
    --i;
  }
  if (i == 0) return;
  destinazione[i - 1] = base - sorgente[i - 1];
  for (--i; i > 0; --i) destinazione[i - 1] = base - 1 - sorgente[i - 1];
}

void sommo(std::span<std::int32_t> destinazione, std::span<const std::int32_t> primo,
           std::span<const std::int32_t> secondo) {
  std::int32_t carry = 0;
  for (std::size_t i = common_length({destinazione.size(), primo.size(), secondo.size()}); i > 0;
       --i) {
    const std::int32_t t = primo[i - 1] + carry + secondo[i - 1];
    destinazione[i - 1] = t % base;
    carry = t / base;
  }
  // The carry out of element 1 is dropped: arithmetic modulo base^s.
}

void divido(std::span<std::int32_t> destinazione, std::span<const std::int32_t> sorgente,
            std::int32_t divisore) {
  const std::size_t s = common_length({destinazione.size(), sorgente.size()});
  std::size_t i = 0;
  // Leading zero elements only get zeros: the power terms of the series grow
  // more of them every term, and skipping them is what makes late terms cheap.
  while (i < s && sorgente[i] == 0) destinazione[i++] = 0;
  // The running remainder in double precision: every value here is an
  // integer below base * divisor, far below 2^53, so each step is exact.
  const double d = divisore;
  double r = 0;
  for (; i < s; ++i) {
    r = base * r + sorgente[i];
    const double q = static_cast<double>(static_cast<std::int64_t>(r / d));
    destinazione[i] = static_cast<std::int32_t>(q);
    r -= q * d;
  }
}

}  // namespace decimale
