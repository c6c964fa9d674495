// The seed of a test that draws random cases. QF_TEST_SEED, when set, gives
// it (to repeat a run that failed); otherwise each run draws a fresh one.
// Either way the seed is shown with every failure of the test, as the
// setting that repeats it, and recorded in the test's report.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

namespace test_seed {

inline constexpr const char* kVariable = "QF_TEST_SEED";

// Hold one in the test body for as long as its random cases run:
//   const test_seed::Seed seed;
//   std::mt19937_64 random(seed.value());
class Seed {
 public:
  Seed()
      : value_(chosen()),
        trace_(__FILE__, __LINE__, std::string(kVariable) + "=" + std::to_string(value_)) {
    ::testing::Test::RecordProperty("seed", std::to_string(value_));
  }
  Seed(const Seed&) = delete;
  Seed& operator=(const Seed&) = delete;

  [[nodiscard]] std::uint64_t value() const { return value_; }

 private:
  static std::uint64_t chosen() {
    const char* given = std::getenv(kVariable);
    if (given == nullptr || *given == '\0') {
      std::random_device device;
      return (std::uint64_t{device()} << 32) | device();
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(given, &end, 0);
    if (*end != '\0' || errno != 0 || *given == '-')
      ADD_FAILURE() << kVariable << " must be a number from 0 to 2^64 - 1, not \"" << given << '"';
    return value;
  }

  std::uint64_t value_;
  ::testing::ScopedTrace trace_;
};

}  // namespace test_seed
