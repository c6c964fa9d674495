// Units on standard input and output, which a pipe feeds and drains in
// order: every byte passes, in order, whatever pieces the system hands over,
// at the sizes around the 16 KB buffer (n-1, n, n+1 and past twice it); a
// place the stream has passed cannot be reached; a refused output is told and
// kept, and at the close it does not end the run. No pipe gives short reads
// of chosen sizes on demand, so this executable puts its own read and write
// in front of the C library's: while a case is armed, standard input hands
// over a script's bytes in the script's pieces, and standard output keeps
// what it is given (in pieces too, or refusing it); otherwise both go to the
// system as usual.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "support/files.h"
#include "support/os/os.h"

namespace {

struct Streams {
  bool armed = false;
  std::string input;
  std::size_t input_read = 0;
  std::vector<std::size_t> pieces;  // the sizes handed over in turn, again and again
  std::size_t next_piece = 0;
  std::string output;
  int refusal = 0;  // what every write of standard output fails with, if set
  std::size_t read_calls = 0;
} streams;

std::size_t piece(std::size_t size) {
  if (streams.pieces.empty()) return size;
  const std::size_t p = streams.pieces[streams.next_piece++ % streams.pieces.size()];
  return std::min(size, p);
}

}  // namespace

extern "C" ssize_t read(int fd, void* data, std::size_t size) {
  if (fd != STDIN_FILENO || !streams.armed) return syscall(SYS_read, fd, data, size);
  ++streams.read_calls;
  const std::size_t n = std::min(piece(size), streams.input.size() - streams.input_read);
  streams.input.copy(static_cast<char*>(data), n, streams.input_read);
  streams.input_read += n;
  return static_cast<ssize_t>(n);
}

extern "C" ssize_t write(int fd, const void* data, std::size_t size) {
  if (fd != STDOUT_FILENO || !streams.armed) return syscall(SYS_write, fd, data, size);
  if (streams.refusal != 0) {
    errno = streams.refusal;
    return -1;
  }
  const std::size_t n = piece(size);
  streams.output.append(static_cast<const char*>(data), n);
  return static_cast<ssize_t>(n);
}

namespace {

using support::Action;
using support::OpenOptions;
using support::OpenStatus;
using support::RecordNumber;
using support::Status;
using support::Unit;

constexpr support::SourceUnit at{"prova"};
constexpr Unit kIn{12};
constexpr Unit kOut{13};
constexpr std::size_t kBuffer = support::kFileBuffer;
constexpr RecordNumber kAll = std::numeric_limits<RecordNumber>::max();

OpenOptions standard_input(std::int32_t record_length) {
  return {OpenStatus::old, Action::read, true, record_length, true};
}
OpenOptions standard_output(std::int32_t record_length) {
  return {OpenStatus::replace, Action::write, true, record_length, true};
}

std::string bytes_of_size(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// Whole, short uneven pieces, and pieces one byte short of the buffer and
// one byte over.
const std::vector<std::vector<std::size_t>> kPieces = {
    {}, {1, 4093, 2, 16381, 7}, {kBuffer - 1}, {kBuffer + 1}};
const std::size_t kSizes[] = {0, 1, kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer + 1};

class StreamUnits
    : public testing::TestWithParam<std::tuple<std::size_t, std::vector<std::size_t>>> {
 protected:
  void SetUp() override {
    streams = Streams{};
    streams.input = bytes_of_size(std::get<0>(GetParam()));
    streams.pieces = std::get<1>(GetParam());
    streams.armed = true;
  }
  void TearDown() override {
    support::close(at(0), kIn);
    support::close(at(0), kOut);
    streams.armed = false;
  }
};

// The whole of standard input, taken from the buffer in place, then the end.
TEST_P(StreamUnits, ReadInPlaceTakesEveryByteInOrder) {
  support::open(at(1), kIn, "-", standard_input(1));
  std::string got;
  Status status;
  for (RecordNumber record = 1;;) {
    const std::span<const char> run =
        support::read_records_in_place(at(2), kIn, record, kAll, status);
    if (!status.ok()) break;
    got.append(run.data(), run.size());
    record += static_cast<RecordNumber>(run.size());
  }
  EXPECT_EQ(status.code, support::kRecordOutsideFile);
  EXPECT_EQ(got, streams.input);
}

// Record by record, two bytes a record: a record split between two reads of
// the system is joined; a lone last byte is no whole record.
TEST_P(StreamUnits, ReadRecordByRecordJoinsSplitRecords) {
  support::open(at(1), kIn, "-", standard_input(2));
  std::string got;
  support::Text<2> pair;
  Status status;
  for (RecordNumber record = 1;; ++record) {
    support::read_record(at(2), kIn, record, pair, status);
    if (!status.ok()) break;
    got += pair.view();
  }
  EXPECT_EQ(status.code, support::kRecordOutsideFile);
  EXPECT_EQ(got, streams.input.substr(0, streams.input.size() / 2 * 2));
}

// Records written in blocks of uneven lengths and one by one reach standard
// output whole and in order, by the close at the latest.
TEST_P(StreamUnits, WrittenRecordsReachTheOutputInOrder) {
  const std::string& bytes = streams.input;
  support::open(at(1), kOut, "-", standard_output(1));
  Status status;
  RecordNumber record = 1;
  const std::size_t blocks[] = {3, kBuffer - 1, 1, kBuffer + 2, 5000};
  for (std::size_t i = 0; record <= static_cast<RecordNumber>(bytes.size()); ++i) {
    const RecordNumber left = static_cast<RecordNumber>(bytes.size()) - record + 1;
    const RecordNumber count =
        std::min<RecordNumber>(left, static_cast<RecordNumber>(blocks[i % std::size(blocks)]));
    if (i % 2 == 0) {
      ASSERT_EQ(
          support::write_records(at(2), kOut, record, count, bytes.data() + (record - 1), status),
          count);
    } else {
      for (RecordNumber r = record; r < record + count; ++r)
        support::write_record(at(3), kOut, r, std::string_view(bytes).substr(r - 1, 1), status);
    }
    ASSERT_TRUE(status.ok()) << status.code;
    record += count;
  }
  Status closed;
  support::close(at(4), kOut, closed);
  EXPECT_TRUE(closed.ok()) << closed.code;
  EXPECT_EQ(streams.output, bytes);
}

std::string case_name(
    const testing::TestParamInfo<std::tuple<std::size_t, std::vector<std::size_t>>>& info) {
  // Built by appending, which GCC 12 does not mistake for an overlapping copy.
  std::string name = "size_";
  name += std::to_string(std::get<0>(info.param));
  name += "_pieces";
  for (const std::size_t p : std::get<1>(info.param)) {
    name += '_';
    name += std::to_string(p);
  }
  if (std::get<1>(info.param).empty()) name += "_whole";
  return name;
}

INSTANTIATE_TEST_SUITE_P(BufferEdges, StreamUnits,
                         testing::Combine(testing::ValuesIn(kSizes), testing::ValuesIn(kPieces)),
                         case_name);

class StreamPlaces : public testing::Test {
 protected:
  void SetUp() override {
    streams = Streams{};
    streams.input = bytes_of_size(3 * kBuffer);
    streams.pieces = {1000};
    streams.armed = true;
  }
  void TearDown() override {
    support::close(at(0), kIn);
    support::close(at(0), kOut);
    streams.armed = false;
  }
};

// A read ahead of the stream skips the bytes before it; a record the stream
// and the buffer have passed is out of reach, with the system's own error.
TEST_F(StreamPlaces, ReadsGoOnlyForward) {
  support::open(at(1), kIn, "-", standard_input(1));
  support::Text<1> byte;
  Status status;
  const RecordNumber ahead = kBuffer + 10;
  support::read_record(at(2), kIn, ahead, byte, status);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(byte[0], streams.input[ahead - 1]);
  support::read_record(at(3), kIn, ahead - 1, byte, status);
  EXPECT_EQ(status.code, support::os::cannot_position_error());
  // Still in the buffer: a few records back are served again.
  support::read_record(at(4), kIn, ahead + 5, byte, status);
  support::read_record(at(5), kIn, ahead + 1, byte, status);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(byte[0], streams.input[ahead]);
}

// The output takes records where it stands: a record rewritten while still in
// the buffer takes its new bytes, one past a gap or before what was handed
// over is refused.
TEST_F(StreamPlaces, WritesGoWhereTheStreamStands) {
  support::open(at(1), kOut, "-", standard_output(2));
  Status status;
  support::write_record(at(2), kOut, 1, "ab", status);
  support::write_record(at(3), kOut, 2, "cd", status);
  support::write_record(at(4), kOut, 1, "AB", status);
  ASSERT_TRUE(status.ok());
  support::write_record(at(5), kOut, 4, "ef", status);
  EXPECT_EQ(status.code, support::os::cannot_position_error());
  const std::string block(kBuffer, 'x');
  ASSERT_EQ(support::write_records(at(6), kOut, 3, kBuffer / 2, block.data(), status),
            static_cast<RecordNumber>(kBuffer / 2));
  support::write_record(at(7), kOut, 1, "zz", status);
  EXPECT_EQ(status.code, support::os::cannot_position_error());
  support::close(at(8), kOut);
  EXPECT_EQ(streams.output, "ABcd" + block);
}

// A refused standard output: the record write that hands the buffer over is
// told; the refusal stays on the unit, so that every later hand-over gives
// it again without a byte written, and the close returns it, told before or
// not. A unit opened on standard output again starts afresh.
TEST(StreamRefusal, ARefusalStaysOnTheUnitAndItsCloseReturnsIt) {
  streams = Streams{};
  streams.armed = true;
  streams.refusal = EPIPE;
  support::open(at(1), kOut, "-", standard_output(1));
  const std::string block(kBuffer + 1, 'x');
  Status status;
  EXPECT_EQ(support::write_records(at(2), kOut, 1, kBuffer + 1, block.data(), status),
            static_cast<RecordNumber>(kBuffer));
  EXPECT_EQ(status.code, EPIPE);
  // The system would take bytes now: the unit still refuses them.
  streams.refusal = 0;
  EXPECT_EQ(support::write_records(at(3), kOut, kBuffer + 1, kBuffer, block.data(), status), 0);
  EXPECT_EQ(status.code, EPIPE);
  Status closed;
  support::close(at(4), kOut, closed);
  EXPECT_EQ(closed.code, EPIPE);
  EXPECT_EQ(streams.output, "");

  // Refused only at the close, where no record write could tell it.
  streams.refusal = ENOSPC;
  support::open(at(5), kOut, "-", standard_output(1));
  support::write_record(at(6), kOut, 1, "a", status);
  EXPECT_TRUE(status.ok());
  support::close(at(7), kOut, closed);
  EXPECT_EQ(closed.code, ENOSPC);

  streams.refusal = 0;
  support::open(at(8), kOut, "-", standard_output(1));
  support::write_record(at(9), kOut, 1, "b", status);
  support::close(at(10), kOut, closed);
  EXPECT_TRUE(closed.ok()) << closed.code;
  EXPECT_EQ(streams.output, "b");
  streams.armed = false;
}

// A unit on a standard stream is no file, whatever it is called: a file
// named "-" is still found, and opened on another unit, while the streams'
// units named "-" are open.
TEST(StreamUnitNames, AStreamIsNeverTakenForAFileOfItsName) {
  streams = Streams{};
  streams.armed = true;
  support::open(at(1), kIn, "-", standard_input(1));
  support::open(at(2), kOut, "-", standard_output(1));
  EXPECT_FALSE(support::exists("-"));
  const Unit file{14};
  Status status;
  support::open(at(3), file, "-", {OpenStatus::new_file, Action::write, true, 1}, status);
  ASSERT_TRUE(status.ok()) << status.code;
  EXPECT_TRUE(support::exists("-"));
  support::write_record(at(4), file, 1, "f", status);
  support::close(at(5), file, status);
  EXPECT_TRUE(status.ok());
  support::close(at(6), kIn);
  support::close(at(7), kOut);
  streams.armed = false;
  EXPECT_TRUE(support::exists("-"));
  std::remove("-");
}

}  // namespace
