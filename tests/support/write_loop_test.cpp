// How the POSIX body's write_all and write_all_at loop over what the system's
// write and pwrite give back: short writes are completed, an interrupted call
// is made again, a full non-blocking output is waited on, a refusal ends the
// loop with its error, and a call that takes no byte and gives no reason ends
// it too, with an error, instead of asking again for ever. No real file system
// gives those answers on demand, so this executable puts its own write and
// pwrite in front of the C library's: for one made-up descriptor they follow a
// script and keep the bytes they take; every other descriptor goes to the
// system as usual.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/os/os.h"

namespace {

// A descriptor nothing opens: the scripted calls answer for it.
constexpr int kScriptedFd = 987;

// One answer of the scripted call: take up to `take` bytes (kAll: all it is
// given), or fail with `error`.
struct Answer {
  long take = 0;
  int error = 0;
};
constexpr long kAll = -1;

// More calls than any case needs (one byte a call over 16 KB): a loop that
// gets this far would never end.
constexpr std::size_t kCallLimit = 100000;

struct Script {
  std::vector<Answer> answers;  // in order
  Answer then{kAll, 0};         // every call past the answers
  std::size_t calls = 0;
  std::string taken;  // the bytes the calls took, in the order taken
  // For each pwrite: where it was asked to write, and how many bytes the
  // calls before it had taken.
  std::vector<std::pair<off_t, std::size_t>> positions;
} script;

ssize_t scripted(const void* data, std::size_t size) {
  const Answer answer =
      script.calls < script.answers.size() ? script.answers[script.calls] : script.then;
  if (++script.calls > kCallLimit) {  // stop it here, and fail below
    errno = E2BIG;
    return -1;
  }
  if (answer.error != 0) {
    errno = answer.error;
    return -1;
  }
  const std::size_t n = answer.take == kAll || static_cast<std::size_t>(answer.take) > size
                            ? size
                            : static_cast<std::size_t>(answer.take);
  script.taken.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  if (fd == kScriptedFd) return scripted(data, size);
  return syscall(SYS_write, fd, data, size);
}

extern "C" ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) {
  if (fd != kScriptedFd) {
    errno = EBADF;  // nothing else in this executable writes at a position
    return -1;
  }
  script.positions.emplace_back(offset, script.taken.size());
  return scripted(data, size);
}

namespace {

namespace os = support::os;

constexpr std::size_t kEvery = static_cast<std::size_t>(-1);

struct LoopCase {
  const char* why;
  std::vector<Answer> answers;
  Answer then;
  int write_error;     // what write_all gives back
  int write_at_error;  // what write_all_at gives back
  std::size_t landed;  // how many of the bytes the system took (kEvery: all)
};

const LoopCase kLoopCases[] = {
    {"every byte at once", {}, {kAll}, 0, 0, kEvery},
    {"one byte a call: the loop completes it", {}, {1}, 0, 0, kEvery},
    {"short, then the rest", {{3}}, {kAll}, 0, 0, kEvery},
    {"interrupted before any byte, then everything", {{0, EINTR}}, {kAll}, 0, 0, kEvery},
    {"interrupted after a part, then the rest", {{5}, {0, EINTR}}, {kAll}, 0, 0, kEvery},
    {"a part, then full for the moment: waits, then the rest",
     {{4}, {0, EAGAIN}},
     {kAll},
     0,
     0,
     kEvery},
    {"refused at once", {{0, ENOSPC}}, {kAll}, ENOSPC, ENOSPC, 0},
    {"a part, then refused: the part stays written", {{2}, {0, EIO}}, {kAll}, EIO, EIO, 2},
    {"no byte taken and no reason given", {}, {0}, EIO, ENOSPC, 0},
    {"a part, then no byte taken and no reason given", {{6}}, {0}, EIO, ENOSPC, 6},
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.why; }

// What the callers hand over: a short line, and the file buffer's 16 KB
// (the record blocks, the line writer's flush) with one byte less and more.
constexpr std::size_t kSizes[] = {8, 16383, 16384, 16385};

class WriteLoop : public testing::TestWithParam<std::tuple<LoopCase, std::size_t>> {
 protected:
  void SetUp() override {
    const LoopCase& c = loop_case();
    script = Script{};
    script.answers = c.answers;
    script.then = c.then;
    for (std::size_t i = 0; i < std::get<1>(GetParam()); ++i)
      bytes_ += static_cast<char>('a' + i % 26);
  }
  const LoopCase& loop_case() const { return std::get<0>(GetParam()); }
  // The bytes the system should have taken.
  std::string landed() const { return bytes_.substr(0, loop_case().landed); }
  std::string bytes_;
};

TEST_P(WriteLoop, SequentialWrite) {
  const int error = os::write_all(os::Handle{kScriptedFd}, bytes_.data(), bytes_.size());
  ASSERT_LT(script.calls, kCallLimit) << "the loop did not end";
  EXPECT_EQ(error, loop_case().write_error);
  EXPECT_EQ(script.taken, landed());
}

TEST_P(WriteLoop, PositionedWrite) {
  constexpr std::int64_t kStart = std::int64_t{1} << 32;  // every offset past 2^32
  const int error = os::write_all_at(os::Handle{kScriptedFd}, bytes_.data(), bytes_.size(), kStart);
  ASSERT_LT(script.calls, kCallLimit) << "the loop did not end";
  EXPECT_EQ(error, loop_case().write_at_error);
  EXPECT_EQ(script.taken, landed());
  // Each call continues where the bytes taken before it end.
  for (const auto& [offset, taken_before] : script.positions)
    ASSERT_EQ(offset, kStart + static_cast<off_t>(taken_before));
}

INSTANTIATE_TEST_SUITE_P(Answers, WriteLoop,
                         testing::Combine(testing::ValuesIn(kLoopCases), testing::ValuesIn(kSizes)),
                         [](const testing::TestParamInfo<WriteLoop::ParamType>& info) {
                           return "case" + std::to_string(info.index / std::size(kSizes)) +
                                  "_size" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
