// The demo's transcript as both of its builds print it, shared by the tests
// that run the demo.
#pragma once

#include <string>

namespace trascrizione {

// Lines 1 to 8 of the transcript: everything before the size is read.
inline const std::string kOpening =
    " RIPASSO LE ISTRUZIONI QUERNAL\r\n"
    " Usa la subroutine ciaos\r\n"
    " Esempio di uso della quadruplice precisione\r\n"
    " preciso imposto   =  3.1415926535897932384626433832795\r\n"
    " preciso calcolato =  3.1415926535897932384626433832795028\r\n"
    " exp(1)            =  2.7182818284590452353602874713526623\r\n"
    " ciao 20110821\r\n"
    " Digita per il test, il size del vettore va(:) (...almeno 10)\r\n";

}  // namespace trascrizione
