// A binary number into five-digit elements.
#pragma once

#include <cstdint>
#include <span>

namespace decimale::kernels {

// Writes the number held in `digits` (binary digits of `digit_bits` bits, at
// most kWidestDigitBits, the most significant first, each from 0 to
// 2^digit_bits - 1) into `elements` as
// base-100000 elements, the most significant first, modulo base^s; `digits` is
// used up (it ends holding the number's quotient by base^s). Runs 96 of the
// s long divisions by 100000 at once, one a lane: each division divides the
// quotient the one before it produced one step earlier, so the 96 divisions
// move down the number together. Needs AVX-512F and IFMA.
void to_elements_avx512(std::span<std::int32_t> digits, int digit_bits,
                        std::span<std::int32_t> elements);

}  // namespace decimale::kernels
