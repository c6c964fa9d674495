// An independent source of the decimal digits of pi for the tests: Machin's
// formula pi = 16 atan(1/5) - 4 atan(1/239) on a plain fixed-point number of
// nine-digit limbs, with guard digits. It shares nothing with the program's
// series: another formula, another radix, other code.
#pragma once

#include <string>

namespace oracle {

// The first `count` digits of pi, "31415926535...", count >= 1.
[[nodiscard]] std::string pi_digits(int count);

}  // namespace oracle
