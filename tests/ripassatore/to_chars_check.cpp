/*
 * Checks a bit pattern by converting it twice, once with std::to_chars and once with the generic
 * shortest digits, and comparing digits and exponent. On a difference it accepts one case, which
 * it must prove: our digits are exactly one unit above theirs, and integer arithmetic from the
 * oracle shows the value halfway between the two. Each refused difference comes back as a report
 * with the pattern and both results.
 */
#include "to_chars_check.h"

#include <bit>
#include <charconv>
#include <string_view>

#include "oracle.h"
#include "ripassatore/shortest.h"

namespace to_chars_check {
namespace {

struct Parsed {
  std::string digits;
  std::int32_t exponent = 0;
};

// "d.ddde+XX" or "de-XX" from std::to_chars in scientific form.
Parsed parse_scientific(std::string_view text) {
  // The digits lose their point, so "1.25e+01" becomes digits "125" and exponent 1.
  Parsed p;
  const std::size_t e = text.find('e');
  for (char c : text.substr(0, e))
    if (c != '.') p.digits += c;
  // std::from_chars takes a minus but not a plus, so a plus is stepped over with the 'e'.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  p.exponent);
  return p;
}

// The pattern must be positive and finite: a sign bit would put a minus among their digits, and
// "inf" or "nan" has no exponent to parse.
template <class Float, class Word>
std::string check(Word bits, real128::FloatFormat format) {
  const Float x = std::bit_cast<Float>(bits);
  char buffer[64];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
  const Parsed theirs = parse_scientific({buffer, static_cast<std::size_t>(end - buffer)});
  const real128::Decimal ours = real128::shortest(format, {0, static_cast<std::uint64_t>(bits)});
  if (ours.digits == theirs.digits && ours.exponent == theirs.exponent) return {};

  const std::string report = "pattern " + std::to_string(bits) + ": ours " + ours.digits + "e" +
                             std::to_string(ours.exponent) + ", to_chars " +
                             std::string(buffer, end);
  if (ours.exponent != theirs.exponent || ours.digits.size() != theirs.digits.size()) return report;
  // Only an exact tie may differ: ours one unit larger in the last place and
  // the value exactly halfway, 2v = (2 theirs + 1) x 10^q.
  const std::int32_t q = ours.exponent - static_cast<std::int32_t>(ours.digits.size()) + 1;
  const int fb = format.fraction_bits;
  const auto field = static_cast<std::int32_t>(static_cast<std::uint64_t>(bits) >> fb);
  const std::uint64_t fraction = static_cast<std::uint64_t>(bits) & ((std::uint64_t{1} << fb) - 1);
  const std::int32_t bias = (1 << (format.exponent_bits - 1)) - 1;
  const std::uint64_t m = field == 0 ? fraction : fraction | (std::uint64_t{1} << fb);
  // The value is m x 2^e; for 1.0 in binary32 the field is 127, m is 2^23 and e is 127 - 127 - 23
  // = -23. Field 0 has no hidden bit and shares the exponent of field 1.
  const std::int32_t e = (field == 0 ? 1 : field) - bias - fb;
  // theirs + 1 == ours, as numbers
  std::string next = theirs.digits;
  for (std::size_t i = next.size(); i-- > 0;) {
    if (next[i] != '9') {
      ++next[i];
      break;
    }
    next[i] = '0';
  }
  if (next != ours.digits) return report + " (not neighbours)";
  std::string doubled_plus_one;  // 2 theirs + 1, in decimal
  {
    // The carry starts at 1 to add the one while doubling: "67" gives 15, then 13, then the last
    // carry, so "135".
    int carry = 1;
    for (std::size_t i = theirs.digits.size(); i-- > 0;) {
      const int t = 2 * (theirs.digits[i] - '0') + carry;
      doubled_plus_one.insert(doubled_plus_one.begin(), static_cast<char>('0' + t % 10));
      carry = t / 10;
    }
    if (carry) doubled_plus_one.insert(doubled_plus_one.begin(), '1');
  }
  if (oracle::compare_scaled(oracle::from_decimal(doubled_plus_one), q, oracle::from_int(m),
                             e + 1) != 0)
    return report + " (not a tie)";
  return {};
}

}  // namespace

std::string check_binary32(std::uint32_t bits) { return check<float>(bits, real128::kBinary32); }

std::string check_binary64(std::uint64_t bits) { return check<double>(bits, real128::kBinary64); }

}  // namespace to_chars_check
