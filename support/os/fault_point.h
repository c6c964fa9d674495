// For the platform bodies only: the point at the top of each call where the
// fault seam of test builds may fail it or shorten it. Without QF_FAULT_SEAM
// the point is empty.
#pragma once

#ifdef QF_FAULT_SEAM
#include "support/os/fault_seam.h"

// `on_error` runs with `qf_fault.error` set to the chosen error number;
// `on_short` runs when the call is to move only part of its bytes, with
// `qf_fault.error` set when it is to fail after them.
#define QF_FAULT_POINT(call, on_error, on_short)                         \
  if (const ::support::os::fault::Verdict qf_fault =                     \
          ::support::os::fault::check(::support::os::fault::Call::call); \
      qf_fault.shorten) {                                                \
    on_short;                                                            \
  } else if (qf_fault.error != 0) {                                      \
    on_error;                                                            \
  }
#define QF_FAULT_AT_START() ::support::os::fault::arm_from_environment()
#define QF_FAULT_AT_EXIT() ::support::os::fault::report_counts()
#else
#define QF_FAULT_POINT(call, on_error, on_short)
#define QF_FAULT_AT_START()
#define QF_FAULT_AT_EXIT()
#endif
