/*
 * Draws reproducible binary128 bit patterns for checking number texts. Each round takes a sign
 * and, by its number modulo eight, one way of making patterns; some ways also add neighbours a
 * unit or two away. Zeros, infinities and NaNs are dropped before they are stored, so rounds
 * continue until enough patterns are kept, and the surplus is cut off. One generator serves all
 * the draws, so adding or reordering a draw changes the patterns after it.
 */
#include "patterns128.h"

#include <algorithm>

#include "oracle.h"

namespace patterns128 {
namespace {

constexpr std::uint64_t kFractionHi = 0xFFFFFFFFFFFFull;
constexpr std::uint64_t kSign = std::uint64_t{1} << 63;

// Magnitude pattern plus or minus one unit, within the finite range.
Case step(Case c, int delta) {
  for (; delta > 0; --delta) {
    if (++c.lo == 0) ++c.hi;
  }
  for (; delta < 0; ++delta) {
    // The old low word is tested: 0 wraps to all ones, so one is borrowed from hi.
    if (c.lo-- == 0) --c.hi;
  }
  return c;
}

bool finite_nonzero(const Case& c) {
  const std::uint64_t hi = c.hi & ~kSign;
  return (hi >> 48) < 0x7FFF && (hi != 0 || c.lo != 0);
}

}  // namespace

std::vector<Case> draw(std::uint64_t seed, std::size_t count) {
  std::mt19937_64 rng(seed);
  auto field = [&](std::uint64_t lo, std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng);
  };
  std::vector<Case> cases;
  cases.reserve(count + 8);
  auto push = [&](const Case& c) {
    if (finite_nonzero(c)) cases.push_back(c);
  };
  for (std::size_t round = 0; cases.size() < count; ++round) {
    const std::uint64_t sign = (rng() & 1) ? kSign : 0;
    switch (round % 8) {
      case 0:
      case 1: {  // any finite pattern: every exponent equally likely
        const std::uint64_t exponent = field(0, 0x7FFE);
        push({sign | (exponent << 48) | (rng() & kFractionHi), rng(), "uniform"});
        break;
      }
      case 2: {  // subnormal with a fraction of random length
        const unsigned bits = static_cast<unsigned>(field(1, 112));
        std::uint64_t hi = rng() & kFractionHi, lo = rng();
        if (bits <= 64) {
          hi = 0;
          // Shifting a 64-bit one by 64 is undefined; with 64 bits the whole low word stays
          // anyway.
          if (bits < 64) lo &= (std::uint64_t{1} << bits) - 1;
        } else {
          hi &= (std::uint64_t{1} << (bits - 64)) - 1;
        }
        push({sign | hi, lo, "subnormal"});
        break;
      }
      case 3: {  // power of two, and its neighbours
        const std::uint64_t exponent = field(1, 0x7FFE);
        const Case c{sign | (exponent << 48), 0, "power of two"};
        for (int d : {-1, 0, 1}) push(step(c, d));
        break;
      }
      case 4: {  // short binary significand near 1: short decimal texts in both forms
        const std::uint64_t exponent = field(0x3FFF - 40, 0x3FFF + 40);
        const unsigned keep = static_cast<unsigned>(field(0, 30));
        // Leaves the top keep bits of the 48: with keep = 3 the shifts by 45 clear all but bits 47
        // to 45, with 0 a power of two remains.
        const std::uint64_t top = (rng() & kFractionHi) >> (48 - keep);
        push({sign | (exponent << 48) | (top << (48 - keep)), 0, "short significand"});
        break;
      }
      case 5:
      case 6: {  // next to a power of ten, or to a short decimal c x 10^t
        const bool power = round % 8 == 5;
        const std::uint64_t c = power ? 1 : field(1, 999999);
        const auto t = static_cast<std::int32_t>(field(0, 4932 + 4965)) - 4965;
        const oracle::Pattern p = oracle::floor_pattern(oracle::from_int(c), t);
        const Case below{sign | p.hi, p.lo, power ? "next to 10^t" : "next to c x 10^t"};
        // The pattern below is the largest not above c x 10^t, so steps 0 and 1 enclose the
        // target. For 10^-4965 it is the smallest subnormal, and its step down, zero, is dropped
        // by push.
        for (int d : {-1, 0, 1, 2}) push(step(below, d));
        break;
      }
      default: {  // the ends of the range
        const Case ends[] = {{sign | 0x7FFEFFFFFFFFFFFFull, ~0ull, "largest"},
                             {sign | (std::uint64_t{1} << 48), 0, "smallest normal"},
                             {sign, 1, "smallest subnormal"},
                             {sign | kFractionHi, ~0ull, "largest subnormal"},
                             {sign | (std::uint64_t{2} << 48), 0, "second power of two"}};
        const Case c = ends[field(0, 4)];
        // Stepping up from the largest value gives infinity or a NaN, which push drops.
        push(step(c, static_cast<int>(field(0, 2))));
        break;
      }
    }
  }
  cases.resize(count);
  return cases;
}

}  // namespace patterns128
