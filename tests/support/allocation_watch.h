// Watches the sizes of heap allocations made through operator new in the
// test executable, so a test can show that a reader keeps no large copy.
#pragma once

#include <cstddef>

namespace testing_support {

// Starts watching anew; returns nothing.
void reset_largest_allocation();
// The largest single allocation since the last reset, in bytes.
std::size_t largest_allocation();

}  // namespace testing_support
