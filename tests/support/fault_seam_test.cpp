// The fault seam of test builds: its plans, its counting, and what the file
// layer makes of a failed or shortened platform call.
#include "support/os/fault_seam.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "support/files.h"
#include "support/os/os.h"

namespace {

namespace fault = support::os::fault;
using fault::Call;
using support::Action;
using support::OpenStatus;
using support::Status;
using support::Text;
using support::Unit;

constexpr support::SourceUnit at{"prova"};
constexpr Unit kOut{13};
constexpr Unit kIn{12};

TEST(FaultPlan, ParsesItsText) {
  const struct {
    const char* text;
    bool ok;
    fault::Plan plan;
  } cases[] = {
      {"write_at:3:5", true, {Call::write_at, 3, 5, false}},
      {"any:17:28", true, {std::nullopt, 17, 28, false}},
      {"read:2:short", true, {Call::read, 2, 0, true}},
      {"allocate:1:12", true, {Call::allocate, 1, 12, false}},
      {"write_at:4+:28", true, {Call::write_at, 4, 28, false, true}},
      {"write:2:short:28", true, {Call::write, 2, 28, true, false}},
      {"write:2:short:0", false, {}},  // no error number after the part
      {"write:+:5", false, {}},        // no count
      {"writes:1:5", false, {}},       // no such call
      {"write:x:5", false, {}},        // not a number
      {"write:1:0", false, {}},        // no error number
      {"write:1", false, {}},          // no effect
      {"write:1:5:6", false, {}},      // trailing field
      {"", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    fault::Plan plan;
    ASSERT_EQ(fault::parse(c.text, plan), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(plan.kind, c.plan.kind);
    EXPECT_EQ(plan.nth, c.plan.nth);
    EXPECT_EQ(plan.error, c.plan.error);
    EXPECT_EQ(plan.shorten, c.plan.shorten);
    EXPECT_EQ(plan.onward, c.plan.onward);
  }
}

class Seam : public testing_support::InFolder {
 protected:
  void TearDown() override {
    fault::disarm();
    InFolder::TearDown();
  }

  // Writes `records` two-byte records to "uscita" and returns the status of
  // each write, then the file's bytes after close.
  static std::vector<std::int32_t> write_pairs(std::int32_t records) {
    support::open(at(1), kOut, "uscita", {OpenStatus::replace, Action::write, true, 2});
    std::vector<std::int32_t> codes;
    Status status;
    for (std::int32_t r = 1; r <= records; ++r) {
      const char pair[2] = {static_cast<char>('a' + r % 26), static_cast<char>('0' + r % 10)};
      support::write_record(at(2), kOut, r, {pair, 2}, status);
      codes.push_back(status.code);
    }
    return codes;
  }
  static std::string expected_pairs(std::int32_t records) {
    std::string bytes;
    for (std::int32_t r = 1; r <= records; ++r) {
      bytes += static_cast<char>('a' + r % 26);
      bytes += static_cast<char>('0' + r % 10);
    }
    return bytes;
  }
};

// The refused buffer is reported by the record write that hands it over: the
// first record of the next buffer.
TEST_F(Seam, ARefusedBufferIsReportedByTheWriteThatHandsItOver) {
  fault::arm({Call::write_at, 1, EIO, false});
  constexpr std::int32_t kPerBuffer = support::kFileBuffer / 2;
  const auto codes = write_pairs(kPerBuffer + 3);
  EXPECT_TRUE(fault::fired());
  for (std::int32_t r = 1; r <= kPerBuffer + 3; ++r)
    EXPECT_EQ(codes[r - 1], r == kPerBuffer + 1 ? EIO : 0) << "record " << r;
  support::close(at(3), kOut);
  // The first buffer and the record whose write failed are lost; the records
  // after them are on disk at their places.
  const std::string written = bytes_of("uscita");
  ASSERT_EQ(written.size(), 2u * (kPerBuffer + 3));
  EXPECT_EQ(written.substr(0, 2 * kPerBuffer + 2), std::string(2 * kPerBuffer + 2, '\0'));
  EXPECT_EQ(written.substr(2 * kPerBuffer + 2),
            expected_pairs(kPerBuffer + 3).substr(2 * kPerBuffer + 2));
}

// A disk that stays full: every write from the second buffer on is refused.
// Each record write that hands a buffer over reports it (the refused record
// is dropped with its buffer, so the next window starts one record later),
// and the close adds nothing since the refusal was reported.
TEST_F(Seam, AFaultFromTheNthCallOnKeepsFailing) {
  fault::arm({Call::write_at, 2, ENOSPC, false, true});
  constexpr std::int32_t kPerBuffer = support::kFileBuffer / 2;
  const auto codes = write_pairs(3 * kPerBuffer + 10);
  std::vector<std::int32_t> refused;
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] != 0) {
      EXPECT_EQ(codes[i], ENOSPC);
      refused.push_back(static_cast<std::int32_t>(i + 1));
    }
  EXPECT_EQ(refused, (std::vector<std::int32_t>{2 * kPerBuffer + 1, 3 * kPerBuffer + 2}));
  support::close(at(3), kOut);
  EXPECT_EQ(fault::calls(Call::write_at), 4u);
  EXPECT_EQ(bytes_of("uscita").substr(0, 2 * kPerBuffer), expected_pairs(kPerBuffer));
}

// A write that stores part of its bytes and then fails, as on a disk that
// fills up during the call: the part is on disk, the failure is reported.
TEST_F(Seam, APartialWriteThenFails) {
  fault::arm({Call::write_at, 1, ENOSPC, true, false});
  constexpr std::int32_t kPerBuffer = support::kFileBuffer / 2;
  const auto codes = write_pairs(kPerBuffer + 1);
  EXPECT_EQ(codes.back(), ENOSPC);
  support::close(at(3), kOut);
  const std::string written = bytes_of("uscita");
  EXPECT_EQ(written.substr(0, support::kFileBuffer / 2),
            expected_pairs(kPerBuffer).substr(0, support::kFileBuffer / 2));
}

// Shortened transfers are completed by the platform layer: nothing is lost.
TEST_F(Seam, ShortTransfersAreCompleted) {
  constexpr std::int32_t kRecords = 20000;
  for (const Call call : {Call::write_at, Call::read_at}) {
    SCOPED_TRACE(std::string(fault::name(call)));
    fault::arm({call, 2, 0, true});
    const auto codes = write_pairs(kRecords);
    support::close(at(3), kOut);
    EXPECT_EQ(codes, std::vector<std::int32_t>(kRecords, 0));

    support::open(at(4), kIn, "uscita", {OpenStatus::old, Action::read, true, 1});
    std::string got;
    Text<1> byte;
    Status status;
    for (std::int32_t r = 1; status.ok(); ++r) {
      support::read_record(at(5), kIn, r, byte, status);
      if (status.ok()) got += byte[0];
    }
    support::close(at(6), kIn);
    EXPECT_EQ(status.code, support::kRecordOutsideFile);
    EXPECT_EQ(got, expected_pairs(kRecords));
    EXPECT_TRUE(fault::fired());
  }
}

TEST_F(Seam, CountsCallsByKindFromTheLastArm) {
  fault::arm({});
  (void)write_pairs(3);
  support::close(at(3), kOut);
  EXPECT_EQ(fault::calls(Call::open), 1u);
  EXPECT_EQ(fault::calls(Call::write_at), 1u);
  EXPECT_EQ(fault::calls(Call::close), 1u);
  EXPECT_FALSE(fault::fired());
  fault::arm({});
  EXPECT_EQ(fault::calls(), 0u);
}

// Of the calls of any kind, the N-th fails, whatever its kind.
TEST_F(Seam, AnyKindCountsEveryCall) {
  put("dati", "x");
  support::os::FileId id;
  fault::arm({std::nullopt, 3, EACCES, false});
  EXPECT_TRUE(support::os::exists("dati"));
  EXPECT_TRUE(support::os::identify("dati", id));
  EXPECT_FALSE(support::os::exists("dati"));
  EXPECT_TRUE(support::os::exists("dati"));
  EXPECT_EQ(fault::calls(), 4u);
}

// Reading or writing records 1, 2, 3 ... costs one system call per buffer,
// as the seam counts the calls that move file data.
TEST_F(Seam, SequentialRecordsCostOneCallPerBuffer) {
  constexpr std::int32_t kRecords = 100000;
  auto reads = [] { return fault::calls(Call::read) + fault::calls(Call::read_at); };
  auto writes = [] { return fault::calls(Call::write) + fault::calls(Call::write_at); };
  fault::disarm();
  for (const std::int32_t code : write_pairs(kRecords)) ASSERT_EQ(code, 0);
  support::close(at(3), kOut);
  const std::uint64_t buffers = (2 * kRecords + support::kFileBuffer - 1) / support::kFileBuffer;
  EXPECT_EQ(writes(), buffers);
  ASSERT_EQ(bytes_of("uscita"), expected_pairs(kRecords));

  fault::disarm();
  support::open(at(4), kIn, "uscita", {OpenStatus::old, Action::read, true, 1});
  Text<1> byte;
  Status status;
  std::string got;
  for (std::int32_t record = 1;; ++record) {
    support::read_record(at(5), kIn, record, byte, status);
    if (!status.ok()) break;
    got += byte[0];
  }
  EXPECT_EQ(status.code, 213);
  EXPECT_EQ(got, expected_pairs(kRecords));
  // One call per full buffer, and one more that finds the end.
  EXPECT_EQ(reads(), buffers + 1);
}

// Closing a unit that is not open, or no longer open, makes no platform
// call (a stale handle closed twice could close a file opened since) and
// leaves no file.
TEST_F(Seam, ClosingAUnitThatIsNotOpenMakesNoCall) {
  support::open(at(1), Unit{42}, "dati", {OpenStatus::replace, Action::write, true, 1});
  support::close(at(2), Unit{42});
  std::filesystem::remove("dati");
  fault::disarm();
  support::close(at(3), Unit{42});
  support::close(at(4), Unit{4200});
  support::close(at(5), kOut);
  EXPECT_EQ(fault::calls(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

}  // namespace
