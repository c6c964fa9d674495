// The byte total of the size message.
#pragma once

#include <cstdint>
#include <string>

#include "support/line_out.h"

namespace cerchiometro {

// The six vectors' byte total, 24 * size, as an item of the size message.
// Up to 2147483647 it is an integer item. Above that (more than 89478485
// elements) a 32-bit integer cannot hold it, so the true total is given as a
// text item laid out exactly as an integer item between two texts would be:
// the separator blank before the digits and the one after them are part of
// the text, which lives in `testo`.
[[nodiscard]] support::Item totale_ottetti(std::int32_t size, std::string& testo);

}  // namespace cerchiometro
