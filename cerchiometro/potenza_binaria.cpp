// P_0 = 4 * 10^(5s-1) = 5^(5s-1) * 2^(5s+1) in binary: the power of five by
// repeated multiplication, the power of two as a shift into place.
#include "cerchiometro/potenza_binaria.h"

#include <algorithm>
#include <bit>

#include "cerchiometro/decimale.h"
#include "cerchiometro/serie_comune.h"

namespace decimale::veloce {
namespace {

// 5^27, the largest power of five below 2^63.
constexpr std::uint64_t kCinqueAllaVentisette = 7450580596923828125u;

// 5^n into the low words of `w` (little-endian 32-bit words, taken two at a
// time as one 64-bit word); returns the 32-bit words used.
std::size_t potenza_di_cinque(std::int64_t n, std::span<std::uint32_t> w) {
  const auto get = [&w](std::size_t i) { return w[2 * i] | std::uint64_t{w[2 * i + 1]} << 32; };
  const auto put = [&w](std::size_t i, std::uint64_t x) {
    w[2 * i] = static_cast<std::uint32_t>(x);
    w[2 * i + 1] = static_cast<std::uint32_t>(x >> 32);
  };
  put(0, 1);
  std::size_t used = 1;  // 64-bit words
  for (; n > 0; n -= 27) {
    std::uint64_t factor = kCinqueAllaVentisette;
    if (n < 27) {
      factor = 1;
      for (std::int64_t i = 0; i < n; ++i) factor *= 5;
    }
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used; ++i) {
      const ProdottoLargo t = prodotto_largo(get(i), factor);
      const std::uint64_t low = t.basso + carry;
      carry = t.alto + (low < carry ? 1 : 0);
      put(i, low);
    }
    if (carry != 0) put(used++, carry);
  }
  return w[2 * used - 1] != 0 ? 2 * used : 2 * used - 1;
}

}  // namespace

bool binaria_copre(std::size_t s) {
  // From 16 elements up P_0 and its margin fit in a vector's bytes.
  return s >= 16 && reciproci_esatti(s, std::uint64_t{1} << kBitCifra, 52);
}

PotenzaBinaria potenza_binaria(std::size_t s, std::span<std::int32_t> appunti,
                               std::span<std::int32_t> ottetti) {
  const auto n = static_cast<std::int64_t>(5 * s - 1);
  // The vectors hold signed words; their bytes are the storage here.
  const std::span<std::uint32_t> cinque(reinterpret_cast<std::uint32_t*>(appunti.data()),
                                        appunti.size());
  const std::size_t used = potenza_di_cinque(n, cinque);
  const std::int64_t spostamento = n + 2;

  auto* bytes = reinterpret_cast<unsigned char*>(ottetti.data());
  const std::size_t capienza = ottetti.size() * sizeof(std::int32_t);
  std::fill_n(bytes, capienza, static_cast<unsigned char>(0));
  // Each word lands across five bytes: shifted by the bits below a byte, then
  // or-ed in byte by byte.
  for (std::size_t i = 0; i < used; ++i) {
    const std::int64_t at = 32 * static_cast<std::int64_t>(i) + spostamento;
    const std::uint64_t value = std::uint64_t{cinque[i]} << (at % 8);
    for (int b = 0; b < 5; ++b) bytes[at / 8 + b] |= static_cast<unsigned char>(value >> (8 * b));
  }

  PotenzaBinaria p;
  p.bit = 32 * static_cast<std::int64_t>(used - 1) + std::bit_width(cinque[used - 1]) + spostamento;
  p.cifre = (p.bit + kBitCifra - 1) / kBitCifra;
  p.altezza = p.cifre * kBitCifra;
  p.ottetti = std::span<const unsigned char>(
      bytes, static_cast<std::size_t>((p.bit + 7) / 8) + kMargineOttetti);
  return p;
}
}  // namespace decimale::veloce
