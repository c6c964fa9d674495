// The in-memory platform behind the file layer: it must behave as the real
// one does where the programs can see it (open dispositions, records, text
// files, the console, diagnostics and the run's end), since fuzz targets
// trust it in place of the file system.
#include <gtest/gtest.h>

#include <cerrno>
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

class MemoryPlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    memory::reset();
    support::console_input().restart();
  }
  void TearDown() override {
    for (int unit = 10; unit < 20; ++unit) support::close(at(0), Unit{unit});
    support::os::fault::disarm();
  }
  // The exit status a body ends the run with, or -1 when it returns.
  template <class Body>
  static int status_of(Body body) {
    try {
      body();
    } catch (const memory::Exited& exited) {
      return exited.status;
    }
    return -1;
  }
};

TEST_F(MemoryPlatform, RecordsGoToTheirPlacesAndReplaceTruncates) {
  memory::put_file("dati", std::string(1000, 'x'));
  support::open(at(1), Unit{13}, "dati", {OpenStatus::replace, Action::write, true, 2});
  Status status;
  support::write_record(at(2), Unit{13}, 2, "cd", status);
  support::write_record(at(3), Unit{13}, 1, "a", status);
  support::close(at(4), Unit{13});
  EXPECT_EQ(*memory::file("dati"), "a cd");

  support::open(at(5), Unit{12}, "dati", {OpenStatus::old, Action::read, true, 1});
  support::Text<1> byte;
  std::string got;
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
  EXPECT_EQ(status_of([] { support::close(at(3), Unit{13}); }), 2);
  EXPECT_TRUE(support::os::fault::fired());
  EXPECT_NE(memory::console_errors().find("\"uscita\""), std::string::npos);
}

}  // namespace
