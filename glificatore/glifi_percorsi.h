// The entries of each path of the codec's inner loops, as the table of
// percorsi.cpp lists them: the portable path and the SSE2 one in glifi.cpp,
// the AVX-512 one in a file of its own built for its instructions. Each
// does what codifica_righe and decodifica_tratto (glifi.h) promise.
#pragma once

#include <cstddef>

#include "glificatore/glifi.h"

#if defined(__SSE2__)
#define QF_GLIFI_SSE2 1
#endif

namespace glificatore {

void codifica_righe_portabile(char* dest, const unsigned char* src, std::size_t righe);
[[nodiscard]] Tratto decodifica_tratto_portabile(char* dest, const unsigned char* src,
                                                 std::size_t n, Coppia& coppia);

#if defined(QF_GLIFI_SSE2)
void codifica_righe_sse2(char* dest, const unsigned char* src, std::size_t righe);
[[nodiscard]] Tratto decodifica_tratto_sse2(char* dest, const unsigned char* src, std::size_t n,
                                            Coppia& coppia);
#endif

#if defined(QF_GLIFI_AVX)
void codifica_righe_avx512(char* dest, const unsigned char* src, std::size_t righe);
[[nodiscard]] Tratto decodifica_tratto_avx512(char* dest, const unsigned char* src, std::size_t n,
                                              Coppia& coppia);
#endif

}  // namespace glificatore
