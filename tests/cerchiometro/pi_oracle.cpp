#include "pi_oracle.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace oracle {
namespace {

constexpr std::uint64_t kLimb = 1000000000;  // nine digits a limb

// A non-negative fixed-point number: limb 0 is the integer part, the others
// nine fraction digits each.
using Fixed = std::vector<std::uint64_t>;

bool is_zero(const Fixed& x) {
  for (std::uint64_t limb : x)
    if (limb != 0) return false;
  return true;
}

void divide(Fixed& x, std::uint64_t d) {
  std::uint64_t r = 0;
  for (std::uint64_t& limb : x) {
    const std::uint64_t n = r * kLimb + limb;
    limb = n / d;
    r = n % d;
  }
}

void add(Fixed& x, const Fixed& y) {
  std::uint64_t carry = 0;
  for (std::size_t i = x.size(); i-- > 0;) {
    const std::uint64_t t = x[i] + y[i] + carry;
    x[i] = t % kLimb;
    carry = t / kLimb;
  }
}

void subtract(Fixed& x, const Fixed& y) {  // requires x >= y
  std::uint64_t borrow = 0;
  for (std::size_t i = x.size(); i-- > 0;) {
    const std::uint64_t sub = y[i] + borrow;
    if (x[i] >= sub) {
      x[i] -= sub;
      borrow = 0;
    } else {
      x[i] = x[i] + kLimb - sub;
      borrow = 1;
    }
  }
}

// factor * atan(1/n) = factor * sum (-1)^i / ((2i+1) n^(2i+1)).
Fixed arctan_inverse(std::uint64_t factor, std::uint64_t n, std::size_t limbs) {
  Fixed sum(limbs, 0);
  Fixed power(limbs, 0);
  power[0] = factor;
  divide(power, n);  // factor / n
  for (std::uint64_t i = 0; !is_zero(power); ++i) {
    Fixed term = power;
    divide(term, 2 * i + 1);
    if (i % 2 == 0) {
      add(sum, term);
    } else {
      subtract(sum, term);
    }
    divide(power, n * n);
  }
  return sum;
}

}  // namespace

std::string pi_digits(int count) {
  // Four guard limbs hold the truncation errors far below the digits asked.
  const std::size_t limbs = static_cast<std::size_t>(count) / 9 + 6;
  Fixed pi = arctan_inverse(16, 5, limbs);
  subtract(pi, arctan_inverse(4, 239, limbs));
  std::string digits = std::to_string(pi[0]);
  char buffer[16];
  for (std::size_t i = 1; i < limbs; ++i) {
    std::snprintf(buffer, sizeof buffer, "%09llu", static_cast<unsigned long long>(pi[i]));
    digits += buffer;
  }
  digits.resize(static_cast<std::size_t>(count));
  return digits;
}

}  // namespace oracle
