// An independent judge of a binary128 item text. It does not generate
// digits: it parses the text back and checks, with exact rational
// comparisons on its own decimal-based big numbers, that the number read
// back lies in the value's rounding interval, that no shorter number does,
// and that no other number of the same length inside it is nearer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

// A natural number in base 10^9, least significant group first, no leading
// zero groups (zero is the empty vector).
struct Nat {
  std::vector<std::uint32_t> groups;
};

[[nodiscard]] Nat from_decimal(std::string_view digits);
[[nodiscard]] Nat from_words(std::uint64_t hi, std::uint64_t lo);
[[nodiscard]] Nat from_int(std::uint64_t value);
[[nodiscard]] int compare(const Nat& a, const Nat& b);

// Compares a x 10^q with b x 2^p exactly: -1, 0 or 1.
[[nodiscard]] int compare_scaled(const Nat& a, std::int32_t q, const Nat& b, std::int32_t p);

// A finite binary float as m x 2^e, with the gap facts that decide its
// rounding interval.
struct BinaryValue {
  Nat m;
  std::int32_t e = 0;
  bool m_even = true;
  bool halved_lower_gap = false;
};

// Decodes a finite nonzero magnitude of a binary128 pattern (sign ignored).
[[nodiscard]] BinaryValue decode128(std::uint64_t hi, std::uint64_t lo);

// Checks that digits (no leading or trailing zero) x 10^q is the shortest,
// nearest number that reads back as v. Returns "" or what is wrong.
[[nodiscard]] std::string check_digits(const BinaryValue& v, std::string_view digits,
                                       std::int32_t q);

// Checks the whole item text of the binary128 pattern hi:lo: special values,
// sign, form (fixed point for decimal exponents -6 to 6, exponent form
// otherwise, canonical with no superfluous zeros), and the digits as above.
// Returns "" or what is wrong.
[[nodiscard]] std::string check_text128(std::uint64_t hi, std::uint64_t lo, std::string_view text);

// The largest finite binary128 magnitude pattern whose value is <= c x 10^t
// (found by bisection over the ordered patterns with exact comparisons).
struct Pattern {
  std::uint64_t hi;
  std::uint64_t lo;
};
[[nodiscard]] Pattern floor_pattern(const Nat& c, std::int32_t t);

}  // namespace oracle
