// A file named when whole, on the in-memory platform: written under its
// temporary, it takes its name only at a close that finds it whole, in one
// step, and every other end leaves neither name behind. The fault seam of
// the in-memory platform refuses the write or the rename.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/os/fault_seam.h"
#include "support/os/memory_fs.h"

namespace {

namespace memory = support::os::memory;
namespace fault = support::os::fault;
using support::Status;
using support::Unit;

constexpr support::SourceUnit at{"prova"};
constexpr Unit kOut{13};

// Only the status differs between tests. With records of one byte, a record's number is its byte's
// position counted from 1.
support::OpenOptions whole_file(support::OpenStatus status) {
  return {.status = status,
          .action = support::Action::write,
          .direct = true,
          .record_length = 1,
          .named_when_whole = true};
}

// Every name on the platform, temporaries included, sorted so that a comparison does not hang on
// the order in which the files are listed.
std::vector<std::string> names() {
  std::vector<std::string> all;
  for (const memory::FileView& f : memory::files()) all.emplace_back(f.name);
  std::sort(all.begin(), all.end());
  return all;
}

class NamedWhenWhole : public ::testing::Test {
 protected:
  void SetUp() override { memory::reset(); }
  // Runs after a failed assertion too, so a unit left open or a plan still armed does not reach
  // the next test, which uses the same unit. After a test that closed the unit, the discard finds
  // nothing open.
  void TearDown() override {
    support::discard(kOut);
    fault::disarm();
  }
  // Opens "out" and writes `bytes` in it, one record each.
  static void open_and_write(support::OpenStatus status, const std::string& bytes) {
    Status st;
    support::open(at(1), kOut, "out", whole_file(status), st);
    // A failed ASSERT here leaves only this helper: the calling test is marked failed but goes on.
    ASSERT_TRUE(st.ok()) << st.code;
    // Records count from 1: "abc" goes out as record 1 "a", record 2 "b" and record 3 "c".
    for (std::size_t i = 0; i < bytes.size(); ++i)
      support::write_record(at(2), kOut, static_cast<support::RecordNumber>(i + 1),
                            bytes.substr(i, 1), st);
    ASSERT_TRUE(st.ok()) << st.code;
  }
};

TEST_F(NamedWhenWhole, TheNameComesAtTheClose) {
  open_and_write(support::OpenStatus::new_file, "abc");
  EXPECT_EQ(memory::file("out"), nullptr) << "not under its name while written";
  const std::vector<std::string> while_written = names();
  // Has to stop the test, since the next line indexes the first name.
  ASSERT_EQ(while_written.size(), 1u);
  EXPECT_TRUE(while_written[0].ends_with(".incompleto")) << while_written[0];
  Status st;
  support::close(at(3), kOut, st);
  EXPECT_TRUE(st.ok()) << st.code;
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
  EXPECT_EQ(*memory::file("out"), "abc");
}

TEST_F(NamedWhenWhole, ADiscardOrTheRunsEndLeavesNothing) {
  memory::put_file("out", "old");
  open_and_write(support::OpenStatus::replace, "abc");
  support::discard(kOut);
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
  EXPECT_EQ(*memory::file("out"), "old") << "replaced only when the new one is whole";
}

TEST_F(NamedWhenWhole, WithoutLeaveToReplaceAFileOfTheNameStays) {
  memory::put_file("out", "old");
  Status st;
  support::open(at(1), kOut, "out", whole_file(support::OpenStatus::new_file), st);
  EXPECT_TRUE(support::already_exists(st)) << st.code;
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));

  // One that appears while the file is written.
  memory::reset();
  open_and_write(support::OpenStatus::new_file, "abc");
  // The open found the name free, so only a check made at the close itself can notice this file.
  memory::put_file("out", "theirs");
  support::close(at(3), kOut, st);
  EXPECT_TRUE(support::already_exists(st)) << st.code;
  EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
  EXPECT_EQ(*memory::file("out"), "theirs");
}

TEST_F(NamedWhenWhole, ARefusalAtTheCloseLeavesTheOldFile) {
  for (const char* plan : {"write_at:1:28", "rename:1:13"}) {
    SCOPED_TRACE(plan);
    // SetUp runs once for the whole test, so each plan has to clear the files of the one before.
    memory::reset();
    memory::put_file("out", "old");
    fault::Plan p;
    ASSERT_TRUE(fault::parse(plan, p));
    open_and_write(support::OpenStatus::replace, "abc");
    // Armed after the records are written, so the call refused is one the close makes: its write
    // in the first plan, its rename in the second.
    fault::arm(p);
    Status st;
    support::close(at(3), kOut, st);
    EXPECT_EQ(st.code, p.error);
    EXPECT_EQ(names(), (std::vector<std::string>{"out"}));
    EXPECT_EQ(*memory::file("out"), "old");
    // Otherwise the plan would still be armed while the next pass opens and writes.
    fault::disarm();
  }
}

}  // namespace
