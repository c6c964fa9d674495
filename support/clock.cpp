// The clock count: 10000 ticks a second from the run's first query.
#include "support/os/os.h"
#include "support/run.h"

namespace support {

std::int32_t clock_ticks(std::int64_t now_100ns, std::int64_t base_100ns) {
  // One tick is 1000 intervals of 100 ns; truncate, then keep the low 31 bits.
  const std::int64_t elapsed = now_100ns - base_100ns;
  const std::uint64_t ticks = static_cast<std::uint64_t>(elapsed / 1000);
  return static_cast<std::int32_t>(ticks & 0x7FFFFFFFu);
}

std::int32_t Clock::count() {
  const std::int64_t now = source_();
  if (!has_base_) {
    has_base_ = true;
    base_ = now;
  }
  return clock_ticks(now, base_);
}

std::int32_t clock_count() {
  // A monotonic source: a change of the wall clock during the run cannot
  // make the elapsed count wrong.
  static Clock clock(&os::now_100ns);
  return clock.count();
}

}  // namespace support
