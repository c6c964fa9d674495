#include "oracle.h"

#include <algorithm>
#include <cstddef>

namespace oracle {
namespace {

constexpr std::uint64_t kBase = 1000000000;

void normalize(Nat& a) {
  while (!a.groups.empty() && a.groups.back() == 0) a.groups.pop_back();
}

// a x factor, for factor < 2^32.
Nat times_small(const Nat& a, std::uint64_t factor) {
  Nat r;
  std::uint64_t carry = 0;
  for (std::uint32_t g : a.groups) {
    const std::uint64_t t = g * factor + carry;
    r.groups.push_back(static_cast<std::uint32_t>(t % kBase));
    carry = t / kBase;
  }
  while (carry != 0) {
    r.groups.push_back(static_cast<std::uint32_t>(carry % kBase));
    carry /= kBase;
  }
  normalize(r);
  return r;
}

Nat plus_small(const Nat& a, std::uint64_t addend) {
  Nat r = a;
  std::uint64_t carry = addend;
  for (std::size_t i = 0; carry != 0; ++i) {
    if (i == r.groups.size()) r.groups.push_back(0);
    const std::uint64_t t = r.groups[i] + carry;
    r.groups[i] = static_cast<std::uint32_t>(t % kBase);
    carry = t / kBase;
  }
  return r;
}

Nat times(const Nat& a, const Nat& b) {
  if (a.groups.empty() || b.groups.empty()) return {};
  std::vector<std::uint64_t> acc(a.groups.size() + b.groups.size() + 1, 0);
  for (std::size_t i = 0; i < a.groups.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.groups.size(); ++j) {
      const std::uint64_t t = acc[i + j] + std::uint64_t{a.groups[i]} * b.groups[j] + carry;
      acc[i + j] = t % kBase;
      carry = t / kBase;
    }
    for (std::size_t k = i + b.groups.size(); carry != 0; ++k) {
      const std::uint64_t t = acc[k] + carry;
      acc[k] = t % kBase;
      carry = t / kBase;
    }
  }
  Nat r;
  for (std::uint64_t g : acc) r.groups.push_back(static_cast<std::uint32_t>(g));
  normalize(r);
  return r;
}

// 2^n and 5^n, kept once computed: each is the previous one times 2 or 5.
const Nat& power(std::vector<Nat>& table, std::uint64_t base, std::int32_t n) {
  if (table.empty()) table.push_back(from_int(1));
  while (static_cast<std::int32_t>(table.size()) <= n)
    table.push_back(times_small(table.back(), base));
  return table[static_cast<std::size_t>(n)];
}

const Nat& pow2(std::int32_t n) {
  static std::vector<Nat> table;
  return power(table, 2, n);
}

const Nat& pow5(std::int32_t n) {
  static std::vector<Nat> table;
  return power(table, 5, n);
}

// The two scale factors that turn x 10^q and x 2^p into integers of one
// common unit: a x 10^q : b x 2^p = a x left : b x right.
struct Scales {
  Nat left;
  Nat right;
};

Scales scales(std::int32_t q, std::int32_t p) {
  const std::int32_t t = std::min(q, p);
  return {times(pow5(std::max(q, 0)), pow2(q - t)), times(pow5(std::max(-q, 0)), pow2(p - t))};
}

std::string describe(std::string_view what, std::string_view digits, std::int32_t q) {
  return std::string(what) + " (digits " + std::string(digits) + ", last digit at 10^" +
         std::to_string(q) + ")";
}

}  // namespace

Nat from_int(std::uint64_t value) {
  Nat r;
  for (; value != 0; value /= kBase) r.groups.push_back(static_cast<std::uint32_t>(value % kBase));
  return r;
}

Nat from_decimal(std::string_view digits) {
  Nat r;
  for (char c : digits) r = plus_small(times_small(r, 10), static_cast<std::uint64_t>(c - '0'));
  normalize(r);
  return r;
}

Nat from_words(std::uint64_t hi, std::uint64_t lo) {
  Nat r;
  for (int bit = 127; bit >= 0; --bit) {
    const std::uint64_t word = bit >= 64 ? hi : lo;
    r = plus_small(times_small(r, 2), (word >> (bit % 64)) & 1);
  }
  normalize(r);
  return r;
}

int compare(const Nat& a, const Nat& b) {
  if (a.groups.size() != b.groups.size()) return a.groups.size() < b.groups.size() ? -1 : 1;
  for (std::size_t i = a.groups.size(); i-- > 0;)
    if (a.groups[i] != b.groups[i]) return a.groups[i] < b.groups[i] ? -1 : 1;
  return 0;
}

int compare_scaled(const Nat& a, std::int32_t q, const Nat& b, std::int32_t p) {
  const Scales s = scales(q, p);
  return compare(times(a, s.left), times(b, s.right));
}

BinaryValue decode128(std::uint64_t hi, std::uint64_t lo) {
  const auto field = static_cast<std::int32_t>((hi >> 48) & 0x7FFF);
  const std::uint64_t fraction_hi = hi & 0xFFFFFFFFFFFFull;
  BinaryValue v;
  if (field == 0) {
    v.m = from_words(fraction_hi, lo);
    v.e = -16494;
  } else {
    v.m = from_words(fraction_hi | (std::uint64_t{1} << 48), lo);
    v.e = field - 16495;
    v.halved_lower_gap = fraction_hi == 0 && lo == 0 && field > 1;
  }
  v.m_even = (lo & 1) == 0;
  return v;
}

std::string check_digits(const BinaryValue& v, std::string_view digits, std::int32_t q) {
  if (digits.empty() || digits.front() == '0' || digits.back() == '0')
    return describe("digit string empty or with a leading or trailing zero", digits, q);
  // Everything is measured in units of 2^(e-2): v = 4m, the interval ends are
  // 4m + 2 above and 4m - 2 (4m - 1 for a halved gap) below.
  const std::int32_t p = v.e - 2;
  const Scales s = scales(q, p);
  const Nat four_m = times_small(v.m, 4);
  const Nat high = plus_small(four_m, 2);
  // low = 4m - 2 or 4m - 1, computed as 4(m - 1) + 2 or + 3 to stay natural.
  Nat m_minus_1 = v.m;
  for (std::size_t i = 0;; ++i) {
    if (m_minus_1.groups[i] > 0) {
      --m_minus_1.groups[i];
      break;
    }
    m_minus_1.groups[i] = kBase - 1;
  }
  normalize(m_minus_1);
  const Nat low = plus_small(times_small(m_minus_1, 4), v.halved_lower_gap ? 3 : 2);
  const Nat scaled_high = times(high, s.right);
  const Nat scaled_low = times(low, s.right);
  // A number a x 10^q, compared through its scaled form.
  auto inside = [&](const Nat& a) {
    const Nat x = times(a, s.left);
    const int above_low = compare(x, scaled_low);
    const int below_high = compare(x, scaled_high);
    return v.m_even ? (above_low >= 0 && below_high <= 0) : (above_low > 0 && below_high < 0);
  };

  const Nat d = from_decimal(digits);
  if (!inside(d)) return describe("does not read back as the value", digits, q);

  // Shorter: the neighbours of w on the grid 10^(q+1) must lie outside (a
  // shorter number inside would make one of them lie inside).
  if (digits.size() > 1) {
    const std::string_view head = digits.substr(0, digits.size() - 1);
    const Nat below = times_small(from_decimal(head), 10);
    const Nat above = times_small(plus_small(from_decimal(head), 1), 10);
    if (inside(below) || inside(above)) return describe("a shorter number reads back", digits, q);
  }

  // Nearest: a neighbour w - 10^q or w + 10^q inside the interval must not be
  // nearer to v, and a tie must go to the larger. Doubled, in the units above:
  // 2v = 8m x 2^(e-2) and the midpoints are (2d + 1) and (2d - 1) x 10^q.
  const Nat eight_m_scaled = times(times_small(v.m, 8), s.right);
  const Nat up = plus_small(d, 1);
  if (inside(up)) {
    // need v < (w + w+) / 2
    const Nat mid = times(plus_small(times_small(d, 2), 1), s.left);
    if (compare(eight_m_scaled, mid) >= 0)
      return describe("the next larger number is nearer", digits, q);
  }
  if (digits.size() > 1 || digits.front() > '1') {
    Nat down = d;  // d - 1, d has no trailing zero so its lowest group is > 0
    --down.groups[0];
    normalize(down);
    if (inside(down)) {
      // need v >= (w- + w) / 2, that is 8m >= 2d - 1
      Nat two_d_minus_1 = times_small(down, 2);
      two_d_minus_1 = plus_small(two_d_minus_1, 1);
      const Nat mid = times(two_d_minus_1, s.left);
      if (compare(eight_m_scaled, mid) < 0)
        return describe("the next smaller number is nearer", digits, q);
    }
  }
  return {};
}

namespace {

bool all_digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string check_text128(std::uint64_t hi, std::uint64_t lo, std::string_view text) {
  const bool negative = (hi >> 63) != 0;
  const std::uint64_t mag_hi = hi & ~(std::uint64_t{1} << 63);
  const std::string got(text);
  if ((mag_hi >> 48) == 0x7FFF) {
    const bool inf = (mag_hi & 0xFFFFFFFFFFFFull) == 0 && lo == 0;
    const std::string want = inf ? (negative ? "-Inf" : "+Inf") : "NaN";
    return got == want ? "" : "special value written as " + got;
  }
  std::string_view rest = text;
  if (negative) {
    if (rest.empty() || rest.front() != '-') return "missing minus sign: " + got;
    rest.remove_prefix(1);
  }
  if (mag_hi == 0 && lo == 0) return rest == "0." ? "" : "zero written as " + got;

  const std::size_t point = rest.find('.');
  if (point == std::string_view::npos) return "no decimal point: " + got;
  const std::size_t e_pos = rest.find('E');
  const std::string_view integer = rest.substr(0, point);
  const std::string_view fraction = rest.substr(
      point + 1, e_pos == std::string_view::npos ? std::string_view::npos : e_pos - point - 1);
  if (!all_digits(integer) || !all_digits(fraction) || integer.empty())
    return "malformed number: " + got;
  if (!fraction.empty() && fraction.back() == '0') return "trailing zero after the point: " + got;

  std::string digits;
  std::int32_t n = 0;
  if (e_pos != std::string_view::npos) {
    std::string_view exponent = rest.substr(e_pos + 1);
    if (integer.size() != 1 || integer == "0")
      return "exponent form needs one nonzero digit: " + got;
    if (exponent.size() < 2 || (exponent[0] != '+' && exponent[0] != '-'))
      return "exponent without its sign: " + got;
    const bool minus = exponent[0] == '-';
    exponent.remove_prefix(1);
    if (!all_digits(exponent) || exponent.front() == '0' || exponent.size() > 5)
      return "malformed exponent: " + got;
    n = std::stoi(std::string(exponent)) * (minus ? -1 : 1);
    if (n >= -6 && n <= 6) return "exponent form for a decimal exponent in -6..6: " + got;
    digits = std::string(integer) + std::string(fraction);
  } else {
    if (integer.size() > 1 && integer.front() == '0') return "leading zero: " + got;
    const std::string all = std::string(integer) + std::string(fraction);
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return "zero digits for a nonzero value: " + got;
    n = static_cast<std::int32_t>(integer.size()) - 1 - static_cast<std::int32_t>(first);
    digits = all.substr(first);
    while (digits.back() == '0') digits.pop_back();  // the zeros before the point
    if (n < -6 || n > 6) return "fixed-point form for a decimal exponent outside -6..6: " + got;
  }
  if (digits.size() > 36) return "more than 36 digits: " + got;
  const std::int32_t q = n - static_cast<std::int32_t>(digits.size()) + 1;
  const std::string problem = check_digits(decode128(mag_hi, lo), digits, q);
  return problem.empty() ? "" : problem + " in " + got;
}

Pattern floor_pattern(const Nat& c, std::int32_t t) {
  // Patterns of positive values are ordered like the values: build the
  // largest one with value <= c x 10^t from the top bit down.
  constexpr std::uint64_t kInfinityHi = std::uint64_t{0x7FFF} << 48;
  Pattern p{0, 0};
  for (int bit = 126; bit >= 0; --bit) {
    Pattern candidate = p;
    if (bit >= 64)
      candidate.hi |= std::uint64_t{1} << (bit - 64);
    else
      candidate.lo |= std::uint64_t{1} << bit;
    if (candidate.hi >= kInfinityHi) continue;
    const BinaryValue v = decode128(candidate.hi, candidate.lo);
    if (compare_scaled(c, t, v.m, v.e) >= 0) p = candidate;
  }
  return p;
}

}  // namespace oracle
