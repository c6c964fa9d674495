// Binary128 texts judged by the exact oracle over many patterns of every
// kind. Too slow for the normal test run; run by hand:
//   <build>/bin/real128_oracle_sweep [count [seed]]
// Prints the count per kind and of failures; exit status 1 on any failure.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "oracle.h"
#include "patterns128.h"
#include "ripassatore/real128.h"

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 0) : 1000000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 0) : 1;
  const auto start = std::chrono::steady_clock::now();
  std::map<std::string, std::size_t> per_kind;
  std::size_t failures = 0, done = 0;
  // In batches, so that progress shows and memory stays small.
  constexpr std::size_t kBatch = 10000;
  for (std::size_t batch = 0; done < count; ++batch) {
    const std::size_t n = std::min(kBatch, count - done);
    for (const patterns128::Case& c : patterns128::draw(seed * 1000003 + batch, n)) {
      const std::string text = real128_text(c.hi, c.lo);
      const std::string problem = oracle::check_text128(c.hi, c.lo, text);
      ++per_kind[c.kind];
      if (!problem.empty() && ++failures <= 20)
        std::printf("%s %016llx%016llx: %s\n", c.kind, static_cast<unsigned long long>(c.hi),
                    static_cast<unsigned long long>(c.lo), problem.c_str());
    }
    done += n;
    std::printf("... %zu\n", done);
    std::fflush(stdout);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& [kind, n] : per_kind) std::printf("%-20s %zu\n", kind.c_str(), n);
  std::printf("%zu checked, %zu failed, %.1f s\n", done, failures, seconds);
  return failures == 0 ? 0 : 1;
}
