// How the POSIX body's write_all and write_all_at loop over what the system's
// write and pwrite give back: short writes are completed, an interrupted call
// is made again, a refusal ends the loop with its error, and a call that
// takes no byte and gives no reason ends it too, with an error, instead of
// asking again for ever. No real file system gives those answers on demand,
// so this executable puts its own write and pwrite in front of the C
// library's: for one made-up descriptor they follow a script and keep the
// bytes they take; every other descriptor goes to the system as usual.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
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

struct Script {
  std::vector<Answer> answers;  // in order; past the end, every call takes all
  std::size_t calls = 0;
  std::string taken;           // the bytes the calls took, in the order taken
  std::vector<off_t> offsets;  // where each pwrite was asked to write
} script;

ssize_t scripted(const void* data, std::size_t size) {
  const Answer answer =
      script.calls < script.answers.size() ? script.answers[script.calls] : Answer{kAll, 0};
  ++script.calls;
  if (script.calls > 1000) {  // a loop that never ends: stop it here, and fail below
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
  script.offsets.push_back(offset);
  return scripted(data, size);
}

namespace {

namespace os = support::os;

struct LoopCase {
  const char* why;
  std::vector<Answer> answers;
  int write_error;     // what write_all gives back
  int write_at_error;  // what write_all_at gives back
  const char* landed;  // the bytes the system took, of "abcdefgh"
};

const LoopCase kLoopCases[] = {
    {"every byte at once", {}, 0, 0, "abcdefgh"},
    {"one byte a call: the loop completes it",
     {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}},
     0,
     0,
     "abcdefgh"},
    {"short, then the rest", {{3}}, 0, 0, "abcdefgh"},
    {"interrupted before any byte, then everything", {{0, EINTR}}, 0, 0, "abcdefgh"},
    {"interrupted after a part, then the rest", {{5}, {0, EINTR}}, 0, 0, "abcdefgh"},
    {"refused at once", {{0, ENOSPC}}, ENOSPC, ENOSPC, ""},
    {"a part, then refused: the part stays written", {{2}, {0, EIO}}, EIO, EIO, "ab"},
    {"no byte taken and no reason given", {{0}}, EIO, ENOSPC, ""},
    {"a part, then no byte taken and no reason given", {{6}, {0}}, EIO, ENOSPC, "abcdef"},
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.why; }

class WriteLoop : public testing::TestWithParam<LoopCase> {
 protected:
  void SetUp() override {
    script = Script{};
    script.answers = GetParam().answers;
  }
  static constexpr char kBytes[] = "abcdefgh";
  static constexpr std::size_t kSize = sizeof kBytes - 1;
};

TEST_P(WriteLoop, SequentialWrite) {
  const int error = os::write_all(os::Handle{kScriptedFd}, kBytes, kSize);
  ASSERT_LT(script.calls, 1000u) << "the loop did not end";
  EXPECT_EQ(error, GetParam().write_error);
  EXPECT_EQ(script.taken, GetParam().landed);
}

TEST_P(WriteLoop, PositionedWrite) {
  constexpr std::int64_t kStart = std::int64_t{1} << 32;  // every offset past 2^32
  const int error = os::write_all_at(os::Handle{kScriptedFd}, kBytes, kSize, kStart);
  ASSERT_LT(script.calls, 1000u) << "the loop did not end";
  EXPECT_EQ(error, GetParam().write_at_error);
  EXPECT_EQ(script.taken, GetParam().landed);
  // Each call continues where the bytes taken before it end.
  std::size_t taken_before = 0;
  for (std::size_t i = 0; i < script.offsets.size(); ++i) {
    EXPECT_EQ(script.offsets[i], kStart + static_cast<off_t>(taken_before)) << "call " << i + 1;
    const Answer a = i < script.answers.size() ? script.answers[i] : Answer{kAll, 0};
    if (a.error == 0)
      taken_before += a.take == kAll ? kSize - taken_before : static_cast<std::size_t>(a.take);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, WriteLoop, testing::ValuesIn(kLoopCases));

}  // namespace
