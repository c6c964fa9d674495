// Feeds any 16-byte pattern to the text of a 128-bit real and reads the text
// back with exact integer arithmetic written here, apart from the formatter:
// the decimal must lie in the pattern's rounding interval (so it reads back to
// the same pattern), no number of one digit less may lie there (shortest), of
// its two neighbours of the same length neither may be nearer (nearest, ties
// to the larger), and the text must have the layout its exponent asks for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ripassatore/real128.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Unsigned integer of any size, 32-bit limbs, least significant first.
struct Big {
  std::vector<std::uint32_t> limbs;

  static Big of(std::uint64_t v) {
    Big b;
    while (v) {
      b.limbs.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
    return b;
  }
  void trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  }
  Big& mul(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (auto& l : limbs) {
      const std::uint64_t p = std::uint64_t{l} * f + carry;
      l = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry) limbs.push_back(static_cast<std::uint32_t>(carry));
    trim();
    return *this;
  }
  Big& add(std::uint32_t a) {
    std::uint64_t carry = a;
    for (std::size_t i = 0; carry; ++i) {
      if (i == limbs.size()) limbs.push_back(0);
      const std::uint64_t s = std::uint64_t{limbs[i]} + carry;
      limbs[i] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
    return *this;
  }
  Big& shl(std::int64_t bits) {
    if (limbs.empty() || bits == 0) return *this;
    const auto words = static_cast<std::size_t>(bits / 32);
    const int rest = static_cast<int>(bits % 32);
    limbs.insert(limbs.begin(), words, 0);
    if (rest) {
      std::uint32_t carry = 0;
      for (std::size_t i = words; i < limbs.size(); ++i) {
        const std::uint32_t next = limbs[i] >> (32 - rest);
        limbs[i] = (limbs[i] << rest) | carry;
        carry = next;
      }
      if (carry) limbs.push_back(carry);
    }
    return *this;
  }
  Big& pow10(std::int64_t n) {
    for (; n >= 9; n -= 9) mul(1000000000u);
    for (; n > 0; --n) mul(10);
    return *this;
  }
};

Big times(const Big& a, const Big& b) {
  Big p;
  p.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs.size(); ++j) {
      const std::uint64_t t = std::uint64_t{a.limbs[i]} * b.limbs[j] + p.limbs[i + j] + carry;
      p.limbs[i + j] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    p.limbs[i + b.limbs.size()] = static_cast<std::uint32_t>(carry);
  }
  p.trim();
  return p;
}

int compare(const Big& a, const Big& b) {
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (std::size_t i = a.limbs.size(); i-- > 0;) {
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  }
  return 0;
}

Big plus(const Big& a, const Big& b) {
  Big s;
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < std::max(a.limbs.size(), b.limbs.size()) || carry; ++i) {
    std::uint64_t t = carry;
    if (i < a.limbs.size()) t += a.limbs[i];
    if (i < b.limbs.size()) t += b.limbs[i];
    s.limbs.push_back(static_cast<std::uint32_t>(t));
    carry = t >> 32;
  }
  s.trim();
  return s;
}

// a - b for a >= b.
Big minus(const Big& a, const Big& b) {
  Big d = a;
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < d.limbs.size(); ++i) {
    std::int64_t t = std::int64_t{d.limbs[i]} - borrow - (i < b.limbs.size() ? b.limbs[i] : 0);
    borrow = t < 0;
    if (t < 0) t += std::int64_t{1} << 32;
    d.limbs[i] = static_cast<std::uint32_t>(t);
  }
  d.trim();
  return d;
}

Big distance(const Big& a, const Big& b) { return compare(a, b) >= 0 ? minus(a, b) : minus(b, a); }

// The decimal text's digits without leading or trailing zeros, and the
// decimal exponent n of its first digit: the number is d1.d2...dk x 10^n.
struct Decimal {
  std::string digits;
  std::int64_t n = 0;
};

// Reads "[-]ddd.ddd[E(+|-)ddd]" strictly; false for anything else.
bool parse(const std::string& text, bool& negative, Decimal& d) {
  std::size_t i = 0;
  negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  std::string all;
  std::int64_t point = -1;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      if (point >= 0) return false;
      point = static_cast<std::int64_t>(all.size());
    } else if (text[i] >= '0' && text[i] <= '9') {
      all += text[i];
    } else {
      return false;
    }
  }
  if (point < 0 || all.empty()) return false;
  std::int64_t exponent = 0;
  if (i < text.size()) {
    ++i;
    if (i >= text.size() || (text[i] != '+' && text[i] != '-')) return false;
    const bool minus_sign = text[i++] == '-';
    if (i >= text.size() || i + 6 < text.size()) return false;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      exponent = exponent * 10 + (text[i] - '0');
    }
    if (minus_sign) exponent = -exponent;
  }
  const std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) {
    d.digits.clear();
    return true;
  }
  const std::size_t last = all.find_last_not_of('0');
  d.digits = all.substr(first, last - first + 1);
  d.n = point - static_cast<std::int64_t>(first) - 1 + exponent;
  return true;
}

// The layout the text must have: fixed-point for -6 <= n <= 6, else exponent form.
std::string layout(bool negative, const Decimal& d) {
  std::string t = negative ? "-" : "";
  const auto k = static_cast<std::int64_t>(d.digits.size());
  if (d.n >= -6 && d.n <= -1) {
    t += "0." + std::string(static_cast<std::size_t>(-d.n - 1), '0') + d.digits;
  } else if (d.n >= 0 && d.n <= 6 && d.n < k) {
    t += d.digits.substr(0, static_cast<std::size_t>(d.n + 1)) + "." +
         d.digits.substr(static_cast<std::size_t>(d.n + 1));
  } else if (d.n >= 0 && d.n <= 6) {
    t += d.digits + std::string(static_cast<std::size_t>(d.n - k + 1), '0') + ".";
  } else {
    t += d.digits.substr(0, 1) + "." + d.digits.substr(1) + "E" + (d.n >= 0 ? "+" : "") +
         std::to_string(d.n);
  }
  return t;
}

// A finite nonzero value m x 2^e with the half-gaps 2^(e-1) above and
// 2^(e-1) or 2^(e-2) below, and decimal candidates D x 10^p, all scaled by one
// power of two and one power of ten so that every quantity is an integer.
class Interval {
 public:
  Interval(std::uint64_t m_hi, std::uint64_t m_lo, std::int64_t e, bool halved_below,
           std::int64_t lowest_p)
      : shift_(std::max<std::int64_t>(0, 2 - e)),
        ten_(std::max<std::int64_t>(0, -lowest_p)),
        lowest_(lowest_p + ten_) {
    Big m = Big::of(m_hi);
    m.shl(64);
    m = plus(m, Big::of(m_lo));
    even_ = (m_lo & 1) == 0;
    const Big scale = Big::of(1).pow10(ten_);
    value_ = times(m.shl(e + shift_), scale);
    const Big above = times(Big::of(1).shl(e - 1 + shift_), scale);
    const Big below = times(Big::of(1).shl(e - (halved_below ? 2 : 1) + shift_), scale);
    high_ = plus(value_, above);
    low_ = minus(value_, below);
    // The powers of ten the candidates need, lowest_p to lowest_p + 2.
    powers_[0] = Big::of(1).pow10(lowest_);
    powers_[1] = Big(powers_[0]).mul(10);
    powers_[2] = Big(powers_[1]).mul(10);
  }

  // D x 10^p, scaled; p must lie from lowest_p to lowest_p + 2.
  Big scaled(const Big& digits, std::int64_t p) const {
    Big x = times(digits, powers_[static_cast<std::size_t>(p + ten_ - lowest_)]);
    x.shl(shift_);
    return x;
  }

  bool inside(const Big& x) const {
    const int lo = compare(x, low_);
    const int hi = compare(x, high_);
    return even_ ? (lo >= 0 && hi <= 0) : (lo > 0 && hi < 0);
  }

  const Big& value() const { return value_; }

 private:
  std::int64_t shift_;
  std::int64_t ten_;
  std::int64_t lowest_;
  bool even_ = false;
  Big value_, high_, low_;
  Big powers_[3];
};

Big digits_of(const std::string& s) {
  Big b;
  for (const char c : s) b.mul(10).add(static_cast<std::uint32_t>(c - '0'));
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  std::uint64_t hi;
  std::uint64_t lo;
  std::memcpy(&hi, data, 8);
  std::memcpy(&lo, data + 8, 8);
  // A ninth byte pushes the pattern to the ends of the exponent range, where
  // the integers are largest: its value picks a field near 0 or near 32766.
  if (size > 16 && (data[16] & 1)) {
    const std::uint64_t field = (data[16] & 2) ? 32766 - (data[16] >> 2) : (data[16] >> 2);
    hi = (hi & ~(std::uint64_t{0x7FFF} << 48)) | (field << 48);
  }
  const std::string text = real128_text(hi, lo);

  const bool sign = (hi >> 63) != 0;
  const auto field = static_cast<std::int64_t>((hi >> 48) & 0x7FFF);
  const std::uint64_t fraction_hi = hi & ((std::uint64_t{1} << 48) - 1);
  const bool fraction_zero = fraction_hi == 0 && lo == 0;
  if (field == 32767) {
    check(text == (fraction_zero ? (sign ? "-Inf" : "+Inf") : "NaN"));
    return 0;
  }
  bool negative = false;
  Decimal d;
  check(parse(text, negative, d));
  check(negative == sign);
  if (field == 0 && fraction_zero) {
    check(text == (sign ? "-0." : "0."));
    return 0;
  }
  check(!d.digits.empty() && d.digits.size() <= 36);
  check(text == layout(negative, d));

  const std::uint64_t m_hi = field ? fraction_hi | (std::uint64_t{1} << 48) : fraction_hi;
  const std::int64_t e = field ? field - 16495 : -16494;
  const bool halved_below = field > 1 && fraction_zero;
  const auto k = static_cast<std::int64_t>(d.digits.size());
  const std::int64_t p = d.n - k + 1;  // the number is D x 10^p
  const Interval interval(m_hi, lo, e, halved_below, p - 1);

  // Reads back to the same pattern.
  const Big digits = digits_of(d.digits);
  const Big x = interval.scaled(digits, p);
  check(interval.inside(x));

  // Nearest of its length, ties to the larger: the neighbours one unit in the
  // last digit away are not nearer, or as near and larger.
  const Big dx = distance(x, interval.value());
  const Big up = interval.scaled(plus(digits, Big::of(1)), p);
  if (interval.inside(up)) check(compare(dx, distance(up, interval.value())) < 0);
  if (compare(digits, Big::of(1)) > 0) {
    const Big down = interval.scaled(minus(digits, Big::of(1)), p);
    if (interval.inside(down)) check(compare(dx, distance(down, interval.value())) <= 0);
  }

  // Shortest: with one digit less (one power of ten coarser) neither number
  // next to the value lies inside. A shorter string inside would give one of
  // these when padded with zeros.
  if (k > 1) {
    Big coarse = digits_of(d.digits.substr(0, static_cast<std::size_t>(k - 1)));
    check(!interval.inside(interval.scaled(coarse, p + 1)));
    check(!interval.inside(interval.scaled(coarse.add(1), p + 1)));
  }
  return 0;
}
