// Replaces the global operator new of the test executable to note the
// largest allocation.
#include "allocation_watch.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t largest = 0;
}

namespace testing_support {
void reset_largest_allocation() { largest = 0; }
std::size_t largest_allocation() { return largest; }
}  // namespace testing_support

void* operator new(std::size_t size) {
  if (size > largest) largest = size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
