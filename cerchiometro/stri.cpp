// `stri`: the text of digit-vector elements, five digits each.
#include "cerchiometro/decimale.h"

namespace decimale {

std::string stri(std::span<const std::int32_t> v) {
  std::string testo;
  testo.reserve(5 * v.size());
  for (const std::int32_t x : v) {
    testo += static_cast<char>('0' + x / 10000);
    testo += static_cast<char>('0' + x % 10000 / 1000);
    testo += static_cast<char>('0' + x % 1000 / 100);
    testo += static_cast<char>('0' + x % 100 / 10);
    testo += static_cast<char>('0' + x % 10);
  }
  return testo;
}

}  // namespace decimale
