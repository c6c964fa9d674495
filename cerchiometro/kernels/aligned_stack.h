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
// returns at once, before touching anything; with_aligned_stack
// then calls it again below 16 more bytes of stack, until the frame lands
// aligned. Were no offset to help, the last call runs the kernel as it lands.
// The build turns this on (QF_ALIGN_KERNEL_STACK) only for Windows; elsewhere
// with_aligned_stack calls the kernel once, as it lands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace decimale::kernels {

// Whether the kernel may run on a frame that is not aligned.
enum class Misaligned : std::uint8_t { refuse, accept };

// Whether the calling kernel's stack pointer, from which its frame's vectors
// lie at multiples of their width, is a multiple of `alignment`. It is
// read where the kernel's body starts: the kernel makes no room on the stack
// after its entry, so the pointer stays there for the whole body. (The
// address of an aligned local would tell nothing: the compiler aligns those
// by hand, only the vectors it keeps in the frame on its own are left where
// the frame lands.)
[[gnu::always_inline]] inline bool stack_aligned(std::size_t alignment) {
  std::uintptr_t pointer;
  asm volatile("mov %%rsp, %0" : "=r"(pointer));
  return pointer % alignment == 0;
}

namespace detail {

// Calls `body` with `room` more bytes of this frame below it. Neither
// this function nor the kernel it calls may be inlined: the offset only
// moves the kernel's frame when the two frames are apart.
template <class Body>
[[gnu::noinline]] std::optional<std::int32_t> below(std::size_t room, Misaligned d,
                                                    const Body& body) {
  void* reserve = __builtin_alloca(room);
  asm volatile("" : : "r"(reserve) : "memory");  // the space stays, though unused
  return body(d);
}

}  // namespace detail

// Runs `body(Misaligned)`, which returns the terms it summed, or nothing
// when it refused a frame that is not aligned to `kAlignment` bytes.
template <std::size_t kAlignment, class Body>
std::int32_t with_aligned_stack(const Body& body) {
#if !defined(QF_ALIGN_KERNEL_STACK)
  return *body(Misaligned::accept);
#else
  for (std::size_t room = 0; room < kAlignment; room += 16)
    if (const std::optional<std::int32_t> terms = detail::below(room, Misaligned::refuse, body))
      return *terms;
  return *detail::below(0, Misaligned::accept, body);
#endif
}

}  // namespace decimale::kernels
