// Every positive finite binary32 value through the generic shortest digits,
// against std::to_chars. Too slow for the normal test run; run by hand:
//   <build>/bin/shortest_binary32_all [first_pattern last_pattern]
// Prints the number of values checked and of failures; exit status 1 on any.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "to_chars_check.h"

int main(int argc, char** argv) {
  std::uint32_t first = 1, last = 0x7F7FFFFF;  // up to the largest finite value
  if (argc == 3) {
    first = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 0));
    last = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0));
  }
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t checked = 0, failures = 0;
  for (std::uint32_t bits = first;; ++bits) {
    const std::string problem = to_chars_check::check_binary32(bits);
    ++checked;
    if (!problem.empty() && ++failures <= 20) std::printf("%s\n", problem.c_str());
    if ((bits & 0x00FFFFFF) == 0) {
      std::printf("... %08x\n", bits);
      std::fflush(stdout);
    }
    if (bits == last) break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu checked, %llu failed, %.1f s\n", static_cast<unsigned long long>(checked),
              static_cast<unsigned long long>(failures), seconds);
  return failures == 0 ? 0 : 1;
}
