// The text of a decimal number: fixed-point form for decimal exponents from
// -6 to 6, exponent form otherwise; the decimal point is always written.
#pragma once

#include <string>

#include "ripassatore/shortest.h"

namespace real128 {

// Exponents from -kThreshold to kThreshold are written in fixed-point form.
inline constexpr std::int32_t kThreshold = 6;

// Appends the text of (negative ? -1 : 1) x d1.d2...dk x 10^exponent. The
// zero is the digit string "0" with exponent 0 and is written "0.".
void layout(std::string& out, bool negative, const Decimal& number);

}  // namespace real128
