// The seed of random tests (test_seed.h): taken from QF_TEST_SEED when it is
// set, so that a failed run can be repeated; a fresh one otherwise; shown
// with every failure as the setting that repeats it, and kept in the report.
#include "test_seed.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using test_seed::kVariable;

// Sets QF_TEST_SEED (removes it, for nullptr) while it lives, and puts back
// what was there before.
class SeedVariable {
 public:
  explicit SeedVariable(const char* value) {
    if (const char* before = std::getenv(kVariable)) before_ = before;
    put(value);
  }
  SeedVariable(const SeedVariable&) = delete;
  SeedVariable& operator=(const SeedVariable&) = delete;
  ~SeedVariable() { put(before_ ? before_->c_str() : nullptr); }

 private:
  static void put(const char* value) {
#ifdef _WIN32
    _putenv_s(kVariable, value ? value : "");  // "" removes it
#else
    if (value)
      setenv(kVariable, value, 1);
    else
      unsetenv(kVariable);
#endif
  }

  std::optional<std::string> before_;
};

// What a test that holds a Seed meets: the seed, and the messages of the
// failures reported while the seed was held (the one `fail_with` reports
// among them, when given).
struct Held {
  std::uint64_t value = 0;
  std::vector<std::string> failures;
};

Held hold_seed(const char* fail_with = nullptr) {
  Held held;
  ::testing::TestPartResultArray results;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    const test_seed::Seed seed;
    held.value = seed.value();
    if (fail_with) ADD_FAILURE() << fail_with;
  }
  for (int i = 0; i < results.size(); ++i)
    held.failures.push_back(results.GetTestPartResult(i).message());
  return held;
}

// The value of the current test's property `key` in its report, if any.
std::optional<std::string> reported(const std::string& key) {
  const ::testing::TestResult& result =
      *::testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result.test_property_count(); ++i)
    if (result.GetTestProperty(i).key() == key) return result.GetTestProperty(i).value();
  return std::nullopt;
}

TEST(TestSeed, IsTakenFromTheVariable) {
  struct Case {
    const char* text;
    std::uint64_t value;
  };
  const Case cases[] = {
      {"12345", 12345},
      {"0", 0},
      {"1", 1},
      {"9876543210987654321", 9876543210987654321u},
      {"18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SeedVariable variable(c.text);
    const Held held = hold_seed();
    EXPECT_EQ(held.value, c.value);
    EXPECT_EQ(held.failures, std::vector<std::string>{});
    EXPECT_EQ(reported("seed"), std::to_string(c.value));
  }
}

// Unset or empty: each test run draws its own, and says which without a
// failure of its own.
TEST(TestSeed, IsFreshEachRunWhenTheVariableIsUnsetOrEmpty) {
  for (const char* text : {static_cast<const char*>(nullptr), ""}) {
    SCOPED_TRACE(text ? "empty" : "unset");
    const SeedVariable variable(text);
    const Held first = hold_seed();
    EXPECT_EQ(reported("seed"), std::to_string(first.value));
    const Held second = hold_seed();
    EXPECT_EQ(reported("seed"), std::to_string(second.value));
    EXPECT_NE(first.value, second.value);
    EXPECT_EQ(first.failures, std::vector<std::string>{});
    EXPECT_EQ(second.failures, std::vector<std::string>{});
  }
}

// A failure of a random test names the setting that repeats it, and that
// setting gives the same seed again, so the same cases.
TEST(TestSeed, FailureShowsTheSettingThatRepeatsIt) {
  for (const char* text : {static_cast<const char*>(nullptr), "4242"}) {
    SCOPED_TRACE(text ? text : "unset");
    std::uint64_t failed_with = 0;
    std::string shown;
    {
      const SeedVariable variable(text);
      const Held held = hold_seed("a drawn case failed");
      failed_with = held.value;
      ASSERT_EQ(held.failures.size(), 1u);
      const std::string& message = held.failures[0];
      const std::size_t at = message.find(std::string(kVariable) + "=");
      ASSERT_NE(at, std::string::npos) << message;
      shown = message.substr(at + std::string(kVariable).size() + 1);
      shown = shown.substr(0, shown.find_first_not_of("0123456789"));
      EXPECT_EQ(shown, std::to_string(failed_with)) << message;
    }
    const SeedVariable repeat(shown.c_str());
    EXPECT_EQ(hold_seed().value, failed_with);
  }
}

TEST(TestSeed, AVariableThatIsNotANumberIsAFailure) {
  for (const char* text : {"12x", "seed", "-1", "18446744073709551616", "0x"}) {
    SCOPED_TRACE(text);
    const SeedVariable variable(text);
    const Held held = hold_seed();
    ASSERT_EQ(held.failures.size(), 1u);
    const std::string said =
        std::string(kVariable) + " must be a number from 0 to 2^64 - 1, not \"" + text + '"';
    EXPECT_NE(held.failures[0].find(said), std::string::npos) << held.failures[0];
  }
}

}  // namespace
