#include "ripassatore/layout.h"

#include <cstddef>

namespace real128 {

void layout(std::string& out, bool negative, const Decimal& number) {
  const std::string& digits = number.digits;
  const std::int32_t n = number.exponent;
  const auto k = static_cast<std::int32_t>(digits.size());
  if (negative) out += '-';
  if (n < -kThreshold || n > kThreshold) {
    // d1.d2...dkE+n
    out += digits[0];
    out += '.';
    out.append(digits, 1);
    out += n >= 0 ? "E+" : "E";
    out += std::to_string(n);
  } else if (n < 0) {
    // 0.00ddd: -n - 1 zeros between the point and the digits
    out += "0.";
    out.append(static_cast<std::size_t>(-n - 1), '0');
    out += digits;
  } else if (n < k) {
    // ddd.ddd: the point after the first n + 1 digits
    out.append(digits, 0, static_cast<std::size_t>(n + 1));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n + 1));
  } else {
    // ddd00.: the digits, then zeros up to the units place
    out += digits;
    out.append(static_cast<std::size_t>(n - k + 1), '0');
    out += '.';
  }
}

}  // namespace real128
