// The fault seam of test builds: makes one chosen platform call fail with a
// chosen error number, or move only part of its bytes, so that tests can see
// what the layers above do with faults that cannot be staged from outside.
//
// Only the platform libraries built with QF_FAULT_SEAM (support_os_faults,
// support_os_memory, and the programs and tests linked with them) have the
// seam; every other platform library holds no trace of it, not even a
// branch, and these functions are not defined there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/os/fault_point.h"

namespace support::os::fault {

[[nodiscard]] std::string_view name(Call);
[[nodiscard]] std::optional<Call> call_named(std::string_view);

// What the armed fault does.
struct Plan {
  std::optional<Call> kind;  // the calls that count; none: calls of every kind
  std::uint64_t nth = 0;     // the counted call that fails, from 1; 0: none
  int error = 0;             // the error number it fails with
  // Reads and writes: part of the bytes, then success; with `error` too, a
  // write moves part of its bytes and then fails (a disk filling up).
  bool shorten = false;
  bool onward = false;  // every counted call from the nth on fails, not only the nth
};

// Arms the plan and starts counting again from zero.
void arm(const Plan&);
void disarm();
// Reads a plan from its text: "KIND:N:ERRNO", "KIND:N:short" or
// "KIND:N:short:ERRNO" (part of the bytes, then the error), KIND being a
// call's name or "any"; "N+" instead of "N" makes every call from the nth on
// fail. False for a text that is not a plan.
[[nodiscard]] bool parse(std::string_view text, Plan& plan);

// Calls counted since the last arm: of one kind, and of every kind.
[[nodiscard]] std::uint64_t calls(Call);
[[nodiscard]] std::uint64_t calls();
// Whether the armed fault has happened.
[[nodiscard]] bool fired();

// Counts the call and gives the armed fault's verdict on it: what the
// platform body must do (fault_point.h).
[[nodiscard]] Verdict check(Call);

// Programs built with the seam: at the start, arms the plan that the
// environment variable QF_FAULT holds, if any; at the exit, writes the counts
// of every kind to the file that QF_FAULT_COUNTS names, if any ("kind count"
// lines, then "fired 0" or "fired 1").
void arm_from_environment();
void report_counts();

}  // namespace support::os::fault
