// Block record transfers against the same records transferred one by one.
// Random runs of reads and writes (record lengths 1 and 2, runs that cross
// buffers, jumps backwards and forwards, reads past the end; the blocks taken
// in place or copied) are played both ways, each in a child process with one platform transfer
// refused: for every call number of positioned writes and of positioned reads the clean run makes,
// and one past them. Statuses, counts, bytes read, the file written, the diagnostic, the exit
// status and the calls reaching the system must all be the same.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "run_program.h"
#include "support/files.h"
#include "support/os/fault_seam.h"

namespace {

namespace fault = support::os::fault;
using fault::Call;
using support::Action;
using support::OpenStatus;
using support::Status;
using support::Unit;

constexpr support::SourceUnit at{"prova"};
constexpr Unit kIn{12};
constexpr Unit kOut{13};

struct Step {
  bool write = false;
  Unit unit{0};  // usually the unit of its direction, now and then the other
  std::int32_t record = 1;
  std::int32_t count = 0;
  std::string bytes;  // writes: count times the output record length
};

struct Scenario {
  std::int32_t in_length = 1;
  std::int32_t out_length = 1;
  std::string input;  // the bytes of the file read
  std::vector<Step> steps;
};

Scenario make_scenario(std::mt19937& random) {
  auto below = [&](std::int32_t n) {
    return static_cast<std::int32_t>(std::uniform_int_distribution<std::int32_t>(0, n - 1)(random));
  };
  constexpr auto kBuffer = static_cast<std::int32_t>(support::kFileBuffer);
  Scenario s;
  s.in_length = 1 + below(2);
  s.out_length = 1 + below(2);
  s.input.resize(static_cast<std::size_t>(kBuffer * 2 + below(2 * kBuffer)));
  for (char& c : s.input) c = static_cast<char>(below(256));
  const std::int32_t in_records = static_cast<std::int32_t>(s.input.size()) / s.in_length;
  std::int32_t next_in = 1;
  std::int32_t next_out = 1;
  const int steps = 4 + below(10);
  for (int i = 0; i < steps; ++i) {
    Step step;
    step.write = i < 2 ? i == 1 : below(2) == 1;  // at least one of each
    std::int32_t& next = step.write ? next_out : next_in;
    const std::int32_t span = step.write ? 3 * kBuffer / s.out_length : in_records + 20;
    switch (below(5)) {
      case 0:  // anywhere
        step.record = 1 + below(span);
        break;
      case 1:  // near the last run, backwards or forwards
        step.record = std::max(1, next - 300 + below(600));
        break;
      default:  // straight on
        step.record = next;
    }
    // Mostly long runs that cross buffers, sometimes a record or two.
    step.count = below(4) == 0 ? 1 + below(3) : 1 + below(kBuffer + kBuffer / 2);
    if (!step.write) step.count = std::min(step.count, span);
    step.unit = below(25) == 0 ? (step.write ? kIn : kOut) : (step.write ? kOut : kIn);
    if (step.write) {
      step.bytes.resize(static_cast<std::size_t>(step.count * s.out_length));
      for (char& c : step.bytes) c = static_cast<char>(below(256));
    }
    next = step.record + step.count;
    s.steps.push_back(std::move(step));
  }
  return s;
}

template <std::size_t N>
std::int32_t read_one_by_one(const Step& step, std::string& got, Status& status) {
  support::Text<N> variable;
  for (std::int32_t i = 0; i < step.count; ++i) {
    support::read_record(at(2), step.unit, step.record + i, variable, status);
    if (!status.ok()) return i;
    got.append(variable.data(), N);
  }
  return step.count;
}

std::int32_t write_one_by_one(const Step& step, std::int32_t length, Status& status) {
  for (std::int32_t i = 0; i < step.count; ++i) {
    support::write_record(at(3), step.unit, step.record + i,
                          std::string_view(step.bytes).substr(i * length, length), status);
    if (!status.ok()) return i;
  }
  return step.count;
}

// Plays the scenario with the per-record calls or the block calls and
// writes what each step did to the file "esiti", then closes the units,
// which may end the run if the system refuses the last buffer.
void play(const Scenario& s, bool blocks, const fault::Plan& plan) {
  support::open(at(1), kIn, "ingresso", {OpenStatus::old, Action::read, true, s.in_length});
  support::open(at(1), kOut, "uscita", {OpenStatus::replace, Action::write, true, s.out_length});
  fault::arm(plan);
  std::ostringstream esiti;
  int n = 0;
  for (const Step& step : s.steps) {
    Status status;
    std::int32_t done = 0;
    std::string got;
    if (step.write && blocks && n % 2 == 1) {
      // Every other write fills its records in place, a room at a time.
      while (done < step.count) {
        const auto room = support::write_records_in_place(at(3), step.unit, step.record + done,
                                                          step.count - done, status);
        if (!status.ok()) break;
        std::memcpy(room.data(), step.bytes.data() + done * s.out_length, room.size());
        done += static_cast<std::int32_t>(room.size()) / s.out_length;
      }
    } else if (step.write) {
      done = blocks ? support::write_records(at(3), step.unit, step.record, step.count,
                                             step.bytes.data(), status)
                    : write_one_by_one(step, s.out_length, status);
    } else if (blocks && n % 2 == 1) {
      // Every other read takes the records in place, a buffer at a time.
      while (done < step.count) {
        const auto run = support::read_records_in_place(at(2), step.unit, step.record + done,
                                                        step.count - done, status);
        if (!status.ok()) break;
        got.append(run.data(), run.size());
        done += static_cast<std::int32_t>(run.size()) / s.in_length;
      }
    } else if (blocks) {
      got.resize(static_cast<std::size_t>(step.count * s.in_length));
      done = support::read_records(at(2), step.unit, step.record, step.count, got.data(), status);
      got.resize(static_cast<std::size_t>(done * s.in_length));
    } else {
      done = s.in_length == 1 ? read_one_by_one<1>(step, got, status)
                              : read_one_by_one<2>(step, got, status);
    }
    esiti << "step " << n++ << " done " << done << " status " << status.code << " read "
          << std::hash<std::string>{}(got) << " " << got.size() << "\n";
  }
  esiti << "read_at " << fault::calls(Call::read_at) << " write_at " << fault::calls(Call::write_at)
        << " fired " << fault::fired() << "\n";
  std::ofstream("esiti", std::ios::binary) << esiti.str();
  support::close(at(4), kIn);
  support::close(at(5), kOut);
  std::ofstream("chiusi", std::ios::binary)
      << "read_at " << fault::calls(Call::read_at) << " write_at " << fault::calls(Call::write_at)
      << " fired " << fault::fired() << "\n";
}

e2e::Outcome run(const Scenario& s, bool blocks, const fault::Plan& plan) {
  e2e::Setup setup;
  setup.files["ingresso"] = s.input;
  return e2e::run_in_child([&] { play(s, blocks, plan); }, setup);
}

// The calls of `kind` a clean run makes, read from its "chiusi" file.
std::uint64_t clean_calls(const e2e::Outcome& clean, Call kind) {
  std::istringstream in(clean.files.at("chiusi"));
  std::string word;
  std::uint64_t reads = 0, writes = 0;
  in >> word >> reads >> word >> writes;
  return kind == Call::read_at ? reads : writes;
}

TEST(RecordBlocks, DoWhatTheSameRecordsOneByOneDoUnderEveryRefusal) {
  std::mt19937 random(20261217);
  int trials = 0;
  for (int scenario = 0; scenario < 24; ++scenario) {
    const Scenario s = make_scenario(random);
    SCOPED_TRACE("scenario " + std::to_string(scenario) + ": records of " +
                 std::to_string(s.in_length) + " in, " + std::to_string(s.out_length) + " out");
    const e2e::Outcome clean = run(s, false, {});
    ASSERT_EQ(clean.status, 0) << clean.err;
    ASSERT_EQ(clean.files, run(s, true, {}).files);
    for (const Call kind : {Call::write_at, Call::read_at}) {
      const std::uint64_t calls = clean_calls(clean, kind);
      for (std::uint64_t nth = 1; nth <= calls + 1; ++nth) {
        SCOPED_TRACE(std::string(fault::name(kind)) + " call " + std::to_string(nth) + " refused");
        const fault::Plan plan{kind, nth, EIO, false};
        const e2e::Outcome one_by_one = run(s, false, plan);
        const e2e::Outcome blocks = run(s, true, plan);
        EXPECT_EQ(blocks.status, one_by_one.status);
        EXPECT_EQ(blocks.err, one_by_one.err);
        EXPECT_EQ(blocks.files, one_by_one.files);
        ++trials;
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GT(trials, 24 * 4);
}

// The count of records done and the status of the first that fails, in
// plain cases that a reader can check by eye.
class RecordBlocksPlain : public testing_support::InFolder {
 protected:
  void TearDown() override {
    fault::disarm();
    InFolder::TearDown();
  }
};

TEST_F(RecordBlocksPlain, ReadsStopAtTheFirstRecordPastTheEnd) {
  std::ofstream("dati", std::ios::binary) << "abcde";
  support::open(at(1), kIn, "dati", {OpenStatus::old, Action::read, true, 2});
  char bytes[8] = {};
  Status status;
  EXPECT_EQ(support::read_records(at(2), kIn, 1, 4, bytes, status), 2);
  EXPECT_EQ(status.code, support::kRecordOutsideFile);
  EXPECT_EQ(std::string(bytes, 4), "abcd");
  EXPECT_EQ(support::read_records(at(2), kIn, 2, 1, bytes, status), 1);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(std::string(bytes, 2), "cd");
  const auto run = support::read_records_in_place(at(2), kIn, 1, 100, status);
  EXPECT_EQ(std::string(run.data(), run.size()), "abcd");
  EXPECT_TRUE(support::read_records_in_place(at(2), kIn, 3, 100, status).empty());
  EXPECT_EQ(status.code, support::kRecordOutsideFile);
}

TEST_F(RecordBlocksPlain, TransfersOfTheWrongKindTransferNothing) {
  std::ofstream("dati", std::ios::binary) << "abcd";
  support::open(at(1), kIn, "dati", {OpenStatus::old, Action::read, true, 1});
  char bytes[4] = {};
  const struct {
    const char* why;
    std::function<std::int32_t(Status&)> call;
    std::int32_t code;
  } cases[] = {
      {"write to a reading unit",
       [](Status& st) { return support::write_records(at(2), kIn, 1, 2, "xy", st); },
       support::kWrongDirection},
      {"read of a unit not open",
       [&](Status& st) { return support::read_records(at(2), Unit{77}, 1, 2, bytes, st); },
       support::kUnitNotOpen},
      {"write to a unit not open",
       [](Status& st) { return support::write_records(at(2), Unit{77}, 1, 2, "xy", st); },
       support::kUnitNotOpen},
      {"record 0", [&](Status& st) { return support::read_records(at(2), kIn, 0, 2, bytes, st); },
       support::kRecordNotPositive},
      {"in place, record 0",
       [](Status& st) {
         return static_cast<std::int32_t>(
             support::read_records_in_place(at(2), kIn, 0, 2, st).size());
       },
       support::kRecordNotPositive},
      {"write in place to a reading unit",
       [](Status& st) {
         return static_cast<std::int32_t>(
             support::write_records_in_place(at(2), kIn, 1, 2, st).size());
       },
       support::kWrongDirection},
      {"write in place to a unit not open",
       [](Status& st) {
         return static_cast<std::int32_t>(
             support::write_records_in_place(at(2), Unit{77}, 1, 2, st).size());
       },
       support::kUnitNotOpen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Status status;
    EXPECT_EQ(c.call(status), 0);
    EXPECT_EQ(status.code, c.code);
  }
}

// A refused hand-over is the status of the record during whose write it
// happens, and the count stops before that record.
TEST_F(RecordBlocksPlain, ARefusedHandOverStopsTheRunAtItsRecord) {
  support::open(at(1), kOut, "uscita", {OpenStatus::replace, Action::write, true, 2});
  fault::arm({Call::write_at, 1, EIO, false});
  constexpr std::int32_t kPerBuffer = support::kFileBuffer / 2;
  const std::string bytes(2 * (kPerBuffer + 10), 'p');
  Status status;
  EXPECT_EQ(support::write_records(at(2), kOut, 1, kPerBuffer + 10, bytes.data(), status),
            kPerBuffer);
  EXPECT_EQ(status.code, EIO);
  EXPECT_EQ(support::write_records(at(2), kOut, kPerBuffer + 2, 3, bytes.data(), status), 3);
  EXPECT_EQ(status.code, 0);
}

// Opens "uscita" on kOut for direct writing of records of `length` bytes and
// writes records 1 to `pending`, each one letter repeated; returns the bytes
// written.
std::string open_with_pending(std::int32_t length, std::int32_t pending) {
  support::open(at(1), kOut, "uscita", {OpenStatus::replace, Action::write, true, length});
  Status status;
  std::string written;
  for (std::int32_t r = 1; r <= pending; ++r) {
    const std::string record(static_cast<std::size_t>(length), static_cast<char>('a' + r % 26));
    support::write_record(at(2), kOut, r, record, status);
    EXPECT_EQ(status.code, 0);
    written += record;
  }
  return written;
}

// The room handed out in place: the records from the one asked for up to the
// buffer's end, at most as many as asked, whatever is pending before them.
// The edges: a buffer with one record's room left, none, and one record into
// the next buffer, for both record lengths the codec writes.
TEST_F(RecordBlocksPlain, WritesInPlaceGetTheRoomUpToTheBuffersEnd) {
  constexpr auto kBuffer = static_cast<std::int32_t>(support::kFileBuffer);
  for (const std::int32_t length : {1, 2}) {
    const std::int32_t per_buffer = kBuffer / length;
    for (const std::int32_t pending : {0, 1, per_buffer - 1, per_buffer, per_buffer + 1}) {
      SCOPED_TRACE(testing::Message() << "records of " << length << ", " << pending << " pending");
      std::string expected = open_with_pending(length, pending);
      Status status;
      const std::int32_t left = per_buffer - pending % per_buffer;
      for (const std::int32_t most : {1, left - 1, left, left + 1}) {
        if (most <= 0) continue;
        SCOPED_TRACE(testing::Message() << "asking for " << most);
        const std::int32_t next = static_cast<std::int32_t>(expected.size()) / length + 1;
        const auto room = support::write_records_in_place(at(3), kOut, next, most, status);
        ASSERT_EQ(status.code, 0);
        const std::int32_t room_left = per_buffer - (next - 1) % per_buffer;
        EXPECT_EQ(room.size(), static_cast<std::size_t>(std::min(most, room_left) * length));
        std::memset(room.data(), '0' + most % 10, room.size());
        expected.append(room.data(), room.size());
      }
      support::close(at(4), kOut);
      EXPECT_EQ(bytes_of("uscita"), expected);
    }
  }
}

// A room that needs the full buffer handed over first fails as the record
// write would: empty, with the system's refusal, and the next record takes a
// fresh buffer. Records wider than the buffer are not handed out in place.
TEST_F(RecordBlocksPlain, ARefusedHandOverGivesNoRoom) {
  support::open(at(1), kOut, "uscita", {OpenStatus::replace, Action::write, true, 2});
  constexpr std::int32_t kPerBuffer = support::kFileBuffer / 2;
  Status status;
  const auto first = support::write_records_in_place(at(2), kOut, 1, kPerBuffer + 1, status);
  ASSERT_EQ(first.size(), support::kFileBuffer);
  std::memset(first.data(), 'p', first.size());
  fault::arm({Call::write_at, 1, EIO, false});
  EXPECT_TRUE(support::write_records_in_place(at(2), kOut, kPerBuffer + 1, 5, status).empty());
  EXPECT_EQ(status.code, EIO);
  const auto next = support::write_records_in_place(at(2), kOut, kPerBuffer + 2, 5, status);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(next.size(), 10u);

  support::open(at(1), Unit{14}, "largo",
                {OpenStatus::replace, Action::write, true,
                 static_cast<std::int32_t>(support::kFileBuffer) + 1});
  EXPECT_TRUE(support::write_records_in_place(at(2), Unit{14}, 1, 1, status).empty());
  EXPECT_EQ(status.code, support::kWrongAccess);
}

// The room looked at before writing: it hands nothing over, so it is there
// only where the next record joins the pending ones, up to the buffer's end.
// Bytes put there and then kept by write_records_in_place reach the file;
// bytes past the records kept do not.
TEST_F(RecordBlocksPlain, RoomInPlaceIsTheRoomThatNeedsNoHandOver) {
  constexpr auto kBuffer = static_cast<std::int32_t>(support::kFileBuffer);
  open_with_pending(1, 0);
  EXPECT_TRUE(support::room_in_place(kOut, 1).empty()) << "nothing written yet";
  support::close(at(4), kOut);
  for (const std::int32_t length : {1, 2}) {
    const std::int32_t per_buffer = kBuffer / length;
    for (const std::int32_t pending : {1, 2, per_buffer - 1, per_buffer, per_buffer + 1}) {
      SCOPED_TRACE(testing::Message() << "records of " << length << ", " << pending << " pending");
      std::string expected = open_with_pending(length, pending);
      Status status;
      EXPECT_TRUE(support::room_in_place(kOut, pending).empty()) << "a record already pending";
      EXPECT_TRUE(support::room_in_place(kOut, pending + 2).empty()) << "a gap before it";
      const auto room = support::room_in_place(kOut, pending + 1);
      const std::int32_t in_buffer = (pending - 1) % per_buffer + 1;
      EXPECT_EQ(room.size(), static_cast<std::size_t>((per_buffer - in_buffer) * length));
      if (!room.empty()) {
        std::memset(room.data(), 'k', room.size());
        const std::int32_t kept = static_cast<std::int32_t>(room.size()) / length / 2 + 1;
        fault::arm({Call::write_at, 1, EIO, false});  // a hand-over now would be refused
        const auto again = support::write_records_in_place(at(3), kOut, pending + 1, kept, status);
        EXPECT_EQ(status.code, 0);
        EXPECT_EQ(again.data(), room.data());
        fault::disarm();
        expected.append(static_cast<std::size_t>(kept * length), 'k');
      }
      support::close(at(4), kOut);
      EXPECT_EQ(bytes_of("uscita"), expected);
    }
  }
  support::open(at(1), kIn, "uscita", {OpenStatus::old, Action::read, true, 1});
  EXPECT_TRUE(support::room_in_place(kIn, 1).empty()) << "a unit open for reading";
  EXPECT_TRUE(support::room_in_place(Unit{77}, 1).empty()) << "a unit not open";
  support::close(at(4), kIn);
}

}  // namespace
