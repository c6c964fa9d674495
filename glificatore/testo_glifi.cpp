#include "glificatore/testo_glifi.h"

namespace glificatore {
namespace {

// The number of glyph digits at the start of `testo`.
std::size_t cifre_iniziali(std::string_view testo) {
  std::size_t cifre = 0;
  while (cifre < testo.size() && static_cast<unsigned char>(testo[cifre]) >= kPrimaCifra &&
         static_cast<unsigned char>(testo[cifre]) < kSeparatore)
    ++cifre;
  return cifre;
}

}  // namespace

bool apre_come_testo_glifi(std::string_view inizio) {
  constexpr std::string_view kApertura = "<!--\r\n";
  constexpr std::string_view kChiusura = "\r\n--> ";
  if (!inizio.starts_with(kApertura)) return false;
  const std::string_view dopo = inizio.substr(kApertura.size());
  const std::size_t cifre = cifre_iniziali(dopo);
  if (cifre >= 2 * kCoppieRiga) return dopo.substr(2 * kCoppieRiga).starts_with("\r\n");
  // A short source: its whole text, and nothing after it.
  return cifre % 2 == 0 && dopo.substr(cifre) == kChiusura;
}

}  // namespace glificatore
