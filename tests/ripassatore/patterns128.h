// Binary128 test patterns drawn from the regions where the shortest digits
// are hardest: every exponent, subnormals, powers of two, values next to
// powers of ten and next to short decimals, and short binary significands.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace patterns128 {

struct Case {
  std::uint64_t hi;
  std::uint64_t lo;
  const char* kind;
};

// `count` patterns, the same for the same seed, spread over the kinds.
[[nodiscard]] std::vector<Case> draw(std::uint64_t seed, std::size_t count);

}  // namespace patterns128
