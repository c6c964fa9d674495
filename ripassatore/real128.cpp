/*
 * Turns the two words of a binary128 pattern into text. Infinities, NaN and zero are settled here;
 * other values pass through shortest for their digits and then layout for sign, point and
 * exponent.
 */
#include "ripassatore/real128.h"

#include "ripassatore/layout.h"
#include "ripassatore/shortest.h"

namespace {

constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kExponentField = std::uint64_t{0x7FFF} << 48;

}  // namespace

void append_real128_text(std::uint64_t hi, std::uint64_t lo, std::string& out) {
  const bool negative = (hi & kSignBit) != 0;
  const std::uint64_t magnitude_hi = hi & ~kSignBit;
  // Exponent field all ones: infinity for a zero fraction, otherwise NaN
  // whatever the sign.
  if ((magnitude_hi & kExponentField) == kExponentField) {
    const bool zero_fraction = (magnitude_hi & ~kExponentField) == 0 && lo == 0;
    out += zero_fraction ? (negative ? "-Inf" : "+Inf") : "NaN";
    return;
  }
  // shortest must not be given zero, so zero skips it. The sign was read beforehand, so a negative
  // zero comes out as "-0.".
  if (magnitude_hi == 0 && lo == 0) {
    real128::layout(out, negative, real128::Decimal{"0", 0});
    return;
  }
  real128::layout(out, negative, real128::shortest(real128::kBinary128, {magnitude_hi, lo}));
}

std::string real128_text(std::uint64_t hi, std::uint64_t lo) {
  std::string text;
  append_real128_text(hi, lo, text);
  return text;
}
