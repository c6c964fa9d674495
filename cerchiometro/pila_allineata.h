// Runs a vector kernel on a stack frame aligned to its vectors' width.
//
// GCC for 64-bit Windows keeps the stack aligned to 16 bytes only and cannot
// realign it for a function that keeps 32- or 64-byte vectors in its frame
// (the build turns its aligned vector moves into unaligned ones, so nothing
// faults). Where such a frame lands then depends on the callers, and a frame
// off by 16 bytes makes every other vector the kernel keeps there straddle
// two cache lines: the AVX2 kernel ran a third slower. Elsewhere the
// compiler realigns the frame itself.
//
// So a kernel first looks at where its frame landed, and when it is off it
// returns at once, before touching anything; con_pila_allineata
// then calls it again below 16 more bytes of stack, until the frame lands
// aligned. Were no offset to help, the last call runs the kernel as it lands.
// The build turns this on (QF_ALIGN_KERNEL_STACK) only for Windows; elsewhere
// con_pila_allineata calls the kernel once, as it lands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace decimale::veloce {

// Whether the kernel may run on a frame that is not aligned.
enum class Disallineata : std::uint8_t { rifiuta, accetta };

// Whether the calling kernel's stack pointer, from which its frame's vectors
// lie at multiples of their width, is a multiple of `allineamento`. It is
// read where the kernel's body starts: the kernel makes no room on the stack
// after its entry, so the pointer stays there for the whole body. (The
// address of an aligned local would tell nothing: the compiler aligns those
// by hand, only the vectors it keeps in the frame on its own are left where
// the frame lands.)
[[gnu::always_inline]] inline bool pila_allineata(std::size_t allineamento) {
  std::uintptr_t puntatore;
  asm volatile("mov %%rsp, %0" : "=r"(puntatore));
  return puntatore % allineamento == 0;
}

namespace dettaglio {

// Calls `nucleo` with `spazio` more bytes of this frame below it. Neither
// this function nor the kernel it calls may be inlined: the offset only
// moves the kernel's frame when the two frames are apart.
template <class Nucleo>
[[gnu::noinline]] std::optional<std::int32_t> sotto(std::size_t spazio, Disallineata d,
                                                    const Nucleo& nucleo) {
  void* riserva = __builtin_alloca(spazio);
  asm volatile("" : : "r"(riserva) : "memory");  // the space stays, though unused
  return nucleo(d);
}

}  // namespace dettaglio

// Runs `nucleo(Disallineata)`, which returns the terms it summed, or nothing
// when it refused a frame that is not aligned to `kAllineamento` bytes.
template <std::size_t kAllineamento, class Nucleo>
std::int32_t con_pila_allineata(const Nucleo& nucleo) {
#if !defined(QF_ALIGN_KERNEL_STACK)
  return *nucleo(Disallineata::accetta);
#else
  for (std::size_t spazio = 0; spazio < kAllineamento; spazio += 16)
    if (const std::optional<std::int32_t> termini =
            dettaglio::sotto(spazio, Disallineata::rifiuta, nucleo))
      return *termini;
  return *dettaglio::sotto(0, Disallineata::accetta, nucleo);
#endif
}

}  // namespace decimale::veloce
