// For the platform bodies only: the point at the top of each call where the
// fault seam of test builds may fail it or shorten it. Ordinary code, used by
// ordinary `if`s:
//
//   if (const fault::Verdict v = fault::point(fault::Call::size); v.error)
//     return {-1, v.error};
//
// Without QF_FAULT_SEAM the point is a constant "no fault", and the branches
// on it compile to nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace support::os::fault {

// The kinds of platform call the seam counts.
enum class Call : std::uint8_t {
  open,
  close,
  read,      // sequential read (standard input, text files)
  read_at,   // positioned read
  write,     // sequential write (standard output, standard error)
  write_at,  // positioned write
  size,
  truncate,
  exists,
  identify,
  allocate,
  rename,
  remove,
  after_last,  // not a kind: one past the last, so that the count follows the list
};
inline constexpr std::size_t kCallKinds = static_cast<std::size_t>(Call::after_last);

// What the platform body must do with the call it is making: fail with
// `error`, move only part of its bytes (and then fail with `error`, if set),
// or go ahead.
struct Verdict {
  int error = 0;
  bool shorten = false;
};

#ifdef QF_FAULT_SEAM
// Counts the call and gives the armed fault's verdict on it (fault_seam.cpp).
[[nodiscard]] Verdict check(Call);
void arm_from_environment();
void report_counts();

[[nodiscard]] inline Verdict point(Call call) { return check(call); }
// At the start of a program: arms the plan its environment holds, if any.
inline void at_start() { arm_from_environment(); }
// At its exit: writes the counts of its calls where the environment asks.
inline void at_exit() { report_counts(); }
#else
[[nodiscard]] constexpr Verdict point(Call) { return {}; }
constexpr void at_start() {}
constexpr void at_exit() {}
#endif

// The bytes of a transfer that the seam shortens: about half, at least one.
[[nodiscard]] constexpr std::size_t shortened(std::size_t size) { return size - size / 2; }

}  // namespace support::os::fault
