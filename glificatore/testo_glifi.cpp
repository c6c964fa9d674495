#include "glificatore/testo_glifi.h"

#include "glificatore/glifi.h"

namespace glificatore {

bool apre_come_testo_glifi(std::string_view inizio) {
  constexpr std::string_view kApertura = "<!--\r\n";
  if (inizio == "<!--\r\n\r\n--> ") return true;
  if (!inizio.starts_with(kApertura)) return false;
  const std::string_view dopo = inizio.substr(kApertura.size());
  std::size_t cifre = 0;
  while (cifre < dopo.size() && static_cast<unsigned char>(dopo[cifre]) >= kPrimaCifra &&
         static_cast<unsigned char>(dopo[cifre]) < kSeparatore)
    ++cifre;
  return cifre >= 2 && cifre <= 2 * kCoppieRiga && cifre % 2 == 0 &&
         dopo.substr(cifre).starts_with("\r\n");
}

}  // namespace glificatore
