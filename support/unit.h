// Small distinct types for unit numbers and status results, so that an
// overload can never take either of them for an integer item.
#pragma once

#include <cstdint>

namespace support {

struct Unit {
  std::int32_t number;
};

constexpr Unit kConsoleInput{5};
constexpr Unit kConsoleOutput{6};

// The status result an operation sets: 0 success, -1 end of input, a
// positive code for an error.
struct Status {
  std::int32_t code = 0;
  [[nodiscard]] bool ok() const { return code == 0; }
};

}  // namespace support
