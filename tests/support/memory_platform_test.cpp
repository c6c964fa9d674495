// The in-memory platform behind the file layer: it must behave as the real
// one does where the programs can see it (open dispositions, records, text
// files, the console, diagnostics and the run's end), since fuzz targets
// trust it in place of the file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "support/files.h"
#include "support/input_channel.h"
#include "support/line_in.h"
#include "support/line_out.h"
#include "support/os/fault_seam.h"
#include "support/os/memory_fs.h"

namespace {

namespace memory = support::os::memory;
using support::Action;
using support::OpenStatus;
using support::Status;
using support::Unit;

constexpr support::SourceUnit at{"prova"};

// The files, console and units outlive a single test, so the fixture clears them before each one
// and closes units afterwards.
class MemoryPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    memory::reset();
    support::console_input().restart();
  }
  void TearDown() override {
    // Tests may leave units open, as some here do with unit 12; the range covers both units in
    // use, 12 and 13, and closing one that was not opened must be harmless.
    for (int unit = 10; unit < 20; ++unit) support::close(at(0), Unit{unit});
    // An armed fault would otherwise carry over into the next test.
    support::os::fault::disarm();
  }
  // The exit status a body ends the run with, or -1 when it returns.
  template <class Body>
  static int status_of(Body body) {
    // The in-memory platform ends a run by throwing Exited, so the test process survives and can
    // inspect the status and console afterwards.
    try {
      body();
    } catch (const memory::Exited& exited) {
      return exited.status;
    }
    return -1;
  }
};

TEST_F(MemoryPlatform, RecordsGoToTheirPlacesAndReplaceTruncates) {
  // The old content is far longer than the four bytes written later, so any of it left by the
  // replace would show.
  memory::put_file("dati", std::string(1000, 'x'));
  support::open(at(1), Unit{13}, "dati", {OpenStatus::replace, Action::write, true, 2});
  Status status;
  // With records of 2 bytes, record 2 starts at offset 2. Writing it before record 1 shows that
  // the number sets the place, and the short "a" is padded with a blank, giving "a cd".
  support::write_record(at(2), Unit{13}, 2, "cd", status);
  support::write_record(at(3), Unit{13}, 1, "a", status);
  support::close(at(4), Unit{13});
  EXPECT_EQ(*memory::file("dati"), "a cd");

  support::open(at(5), Unit{12}, "dati", {OpenStatus::old, Action::read, true, 1});
  support::Text<1> byte;
  std::string got;
  // Reopened with 1-byte records, the file gives one byte per record: 1 to 4 succeed and 5 is
  // refused, which ends the loop. The status comes from the writes above, so a failed write would
  // leave got empty.
  for (std::int32_t r = 1; status.ok(); ++r) {
    support::read_record(at(6), Unit{12}, r, byte, status);
    if (status.ok()) got += byte[0];
  }
  EXPECT_EQ(got, "a cd");
  EXPECT_EQ(status.code, support::kRecordOutsideFile);
}

TEST_F(MemoryPlatform, TextFilesAndTheConsoleCarryLines) {
  memory::set_console_input("42\n");
  std::int32_t answer = 0;
  support::read_list(at(1), answer);
  EXPECT_EQ(answer, 42);
  support::write_list(at(2), "Risposta", answer);
  EXPECT_EQ(memory::console_output(), " Risposta 42\r\n");

  memory::put_file("pagina", "vecchio contenuto, piu' lungo");
  support::open(at(3), Unit{12}, "pagina", {OpenStatus::replace, Action::write});
  support::write_text(at(4), Unit{12}, "<html>");
  support::close(at(5), Unit{12});
  EXPECT_EQ(*memory::file("pagina"), "<html>\r\n");
}

TEST_F(MemoryPlatform, AMissingFileEndsTheRunWithItsDiagnostic) {
  EXPECT_FALSE(support::exists("manca"));
  // This open passes no status, so the failure ends the run instead of returning to the caller.
  EXPECT_EQ(status_of([] {
              support::open(at(7), Unit{12}, "manca", {OpenStatus::old, Action::read, true, 1});
            }),
            2);
  EXPECT_EQ(memory::console_errors(),
            "At line 7 of file prova file: \"manca\"\n"
            "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n"
            "Quernal runtime error: " +
                std::string(std::strerror(ENOENT)) + "\n");
  EXPECT_EQ(memory::file("manca"), nullptr);
}

TEST_F(MemoryPlatform, TheFaultSeamReachesItsCalls) {
  support::os::fault::arm({support::os::fault::Call::write_at, 1, EIO, false});
  support::open(at(1), Unit{13}, "uscita", {OpenStatus::replace, Action::write, true, 1});
  Status status;
  support::write_record(at(2), Unit{13}, 1, "a", status);
  // The write is made outside status_of, so an exit there would fail the test; the injected error
  // is expected to end the run at the close.
  EXPECT_EQ(status_of([] { support::close(at(3), Unit{13}); }), 2);
  EXPECT_TRUE(support::os::fault::fired());
  EXPECT_NE(memory::console_errors().find("\"uscita\""), std::string::npos);
}

// Record numbers past 2^31 and 2^32 reach their bytes, on sparse files that
// hold gigabytes of holes; a record whose bytes would lie past the largest
// file position is refused as outside the file.
TEST_F(MemoryPlatform, RecordNumbersPast32BitsReachTheirBytes) {
  constexpr std::int64_t k2alla32 = std::int64_t{1} << 32;
  // With 1-byte records, record r sits at offset r - 1, so 'b' at 2^32 + 1 is record 2^32 + 2. A
  // number cut to 32 bits would become record 2 and read a zero from the hole.
  memory::put_sparse_file("grande", k2alla32 + 3, {{0, "a"}, {k2alla32 + 1, "bc"}});
  support::open(at(1), Unit{12}, "grande", {OpenStatus::old, Action::read, true, 1});
  const struct {
    const char* why;
    std::int64_t record;
    std::int32_t code;
    char byte;
  } reads[] = {
      {"the first record", 1, 0, 'a'},
      {"a hole reads as zero past 2^31", (std::int64_t{1} << 31) + 1, 0, '\0'},
      {"the record just past 2^32 bytes", k2alla32 + 2, 0, 'b'},
      {"the last record", k2alla32 + 3, 0, 'c'},
      {"one past the end", k2alla32 + 4, support::kRecordOutsideFile, '?'},
      {"no file reaches this far", INT64_MAX, support::kRecordOutsideFile, '?'},
  };
  for (const auto& r : reads) {
    support::Text<1> byte;
    // The filler tells a zero read from a hole apart from a field left untouched by a refused
    // read.
    byte.assign("?");
    Status status;
    support::read_record(at(2), Unit{12}, r.record, byte, status);
    EXPECT_EQ(status.code, r.code) << r.why;
    EXPECT_EQ(byte[0], r.byte) << r.why;
  }

  // Windows are offset and length. The second covers records 2^32 and 2^32 + 1, whose 2 bytes each
  // start at 2^33 - 2 and 2^33.
  memory::keep_only("uscita", {{0, 2}, {2 * k2alla32 - 2, 4}});
  support::open(at(3), Unit{13}, "uscita", {OpenStatus::replace, Action::write, true, 2});
  Status status;
  support::write_record(at(4), Unit{13}, 1, "xy", status);
  support::write_record(at(5), Unit{13}, k2alla32, "zw", status);
  support::write_record(at(6), Unit{13}, k2alla32 + 1, "v", status);
  EXPECT_EQ(status.code, 0);
  // This is record 2^62: it starts at 2^63 - 2, which still fits, but would end at 2^63, one more
  // than INT64_MAX.
  support::write_record(at(7), Unit{13}, INT64_MAX / 2 + 1, "u", status);
  EXPECT_EQ(status.code, support::kRecordOutsideFile);
  support::close(at(8), Unit{13});
  const memory::SparseFile* written = memory::sparse_file("uscita");
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(written->size, 2 * k2alla32 + 2);
  ASSERT_EQ(written->stretches.size(), 2u);
  EXPECT_EQ(written->stretches[0].bytes, "xy");
  EXPECT_EQ(written->stretches[1].offset, 2 * k2alla32 - 2);
  EXPECT_EQ(written->stretches[1].bytes, "zwv ");
}

}  // namespace
