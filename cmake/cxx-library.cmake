# Which C++ library the compiler links. QF_LIBCXX is true for libc++ (LLVM's,
# as with clang++ -stdlib=libc++; the C++ library of macOS and FreeBSD) and
# false for libstdc++ (GCC's). The system's GoogleTest and Google Benchmark
# are built for libstdc++ and do not link with libc++.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles(
  [[
#include <version>
#ifndef _LIBCPP_VERSION
#error not libc++
#endif
int main() { return 0; }
]]
  QF_LIBCXX)
