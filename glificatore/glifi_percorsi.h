// The vector paths of the codec's inner loops, each in a file of its own
// built for its instructions; glifi.cpp lists them in percorsi() and runs one
// only on a processor that has its instructions.
#pragma once

#include <cstddef>

#include "glificatore/glifi.h"

namespace glificatore {

#if defined(QF_GLIFI_AVX)
void codifica_righe_avx512(char* dest, const unsigned char* src, std::size_t righe);
[[nodiscard]] Tratto decodifica_tratto_avx512(char* dest, const unsigned char* src, std::size_t n,
                                              Coppia& coppia);
#endif

}  // namespace glificatore
