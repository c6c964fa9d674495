/*
 * Forms the byte total in 64 bits, then picks the item's form by its size.
 */
#include "cerchiometro/ottetti.h"

#include <limits>

namespace cerchiometro {

support::Item totale_ottetti(std::int32_t size, std::string& testo) {
  // Widened before multiplying: 24 * 89478486 = 2147483664 exceeds 32 bits signed.
  const std::int64_t totale = std::int64_t{24} * size;
  if (totale <= std::numeric_limits<std::int32_t>::max())
    return support::Item::integer(static_cast<std::int32_t>(totale));
  testo.assign(1, ' ');
  testo += std::to_string(totale);
  testo += ' ';
  return support::Item::text(testo);
}

}  // namespace cerchiometro
