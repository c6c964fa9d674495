// Both forms of the fatal diagnostic, composed and run in a child process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "run_program.h"
#include "support/array.h"
#include "support/line_out.h"
#include "support/run.h"

namespace {

// Pins the exact text, line order and exit status with which a run ends: by a runtime error, a
// refused allocation, a bad setting or a normal end. Functions that only compose text are compared
// directly; those that end the process go through e2e::run_in_child, which hands back out, err and
// status. Where order matters, the child first registers mark_run_end, whose marker in err shows
// when the run-end actions ran. That point differs by form, so err is compared whole.
constexpr support::SourceUnit at{"glificatore"};
const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

// A unit shows its number, then its quoted name if it has one; a name without a unit gives the
// "file:" form; with neither, the line stops after the source name.
TEST(LocationLines, ThreeForms) {
  EXPECT_EQ(support::location_lines(at(115), support::kConsoleIn, {}),
            "At line 115 of file glificatore (Unit 5)\n" + kTraceback);
  EXPECT_EQ(support::location_lines(at(27), support::kConsoleOut, {}),
            "At line 27 of file glificatore (Unit 6)\n" + kTraceback);
  EXPECT_EQ(support::location_lines(at(79), {12, "pi-cifre.htm"}, {}),
            "At line 79 of file glificatore (Unit 12 \"pi-cifre.htm\")\n" + kTraceback);
  EXPECT_EQ(support::location_lines(at(252), {}, "dati.bin"),
            "At line 252 of file glificatore file: \"dati.bin\"\n" + kTraceback);
  EXPECT_EQ(support::location_lines(at(53), {}, {}),
            "At line 53 of file glificatore\n" + kTraceback);
}

int order_marker_calls = 0;
void mark_run_end() {
  ++order_marker_calls;
  // sizeof counts the closing NUL, so 11 - 1 = 10 bytes go out and no stray zero byte breaks the
  // comparisons.
  const char text[] = "[run-end]\n";
  // Written to stderr so the test sees where the actions ran among the lines.
  (void)::write(2, text, sizeof text - 1);
}

TEST(FatalDiagnostic, RuntimeErrorFormRunsTheActionsBeforeTheErrorLine) {
  const auto outcome = e2e::run_in_child([] {
    support::add_run_end_action(&mark_run_end);
    // Output written before the failure must still reach out, although the run ends in an error.
    support::write_list(at(52), "Digita 0 per operare COMUNQUE manualmente");
    support::fatal(at(115), support::kConsoleIn, "Bad integer for item 1 in list input");
  });
  EXPECT_EQ(outcome.out, " Digita 0 per operare COMUNQUE manualmente\r\n");
  EXPECT_EQ(outcome.err, "At line 115 of file glificatore (Unit 5)\n" + kTraceback +
                             "[run-end]\nQuernal runtime error: Bad integer for item 1 in list "
                             "input\n");
  EXPECT_EQ(outcome.status, 2);
}

TEST(FatalDiagnostic, FailedOpenNamesTheFile) {
  // The reason is passed in as text; the expected string spells it out, so it relies on the C
  // library wording ENOENT that way.
  const auto outcome =
      e2e::run_in_child([] { support::fatal_open(at(252), "dati.bin", std::strerror(ENOENT)); });
  EXPECT_EQ(outcome.err, "At line 252 of file glificatore file: \"dati.bin\"\n" + kTraceback +
                             "Quernal runtime error: No such file or directory\n");
  EXPECT_EQ(outcome.status, 2);
}

TEST(FatalDiagnostic, AllocationFormRunsTheActionsFirstAndExitsOne) {
  const auto outcome = e2e::run_in_child([] {
    support::add_run_end_action(&mark_run_end);
    support::Array<std::int32_t> va;
    // 1073741824 * 4 = 4294967296, one more than the largest 32-bit number, and the smallest
    // element count to go past it.
    va.allocate(support::SourceUnit{"ripassatore"}(28), 1073741824);  // 4 GiB: not 32-bit
  });
  // The marker leads here, whereas fatal puts it between the traceback and the message.
  EXPECT_EQ(outcome.err, "[run-end]\nAt line 28 of file ripassatore\n" + kTraceback +
                             "Operating system error: " + e2e::os_text(ENOMEM) +
                             "\nMemory allocation failed\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.status, 1);
}

// The largest array whose bytes fit in 32 bits, 4 GiB less 4 bytes, passes the
// size check. A 64-bit process has it; a 32-bit one cannot, its whole address
// space being 4 GiB, and the memory the system refuses ends the run as any
// refused allocation does.
TEST(FatalDiagnostic, LargestThirtyTwoBitArrayIsAllowed) {
  const auto outcome = e2e::run_in_child([] {
    support::Array<std::int32_t> va;
    va.allocate(support::SourceUnit{"ripassatore"}(28), 1073741823);
    // Index and count are equal, so this is the last element; a byte offset cut to signed 32 bits
    // could not reach it.
    va(1073741823) = 1;
    support::write_list(at(1), va(1073741823));
  });
  if constexpr (sizeof(void*) >= 8) {
    EXPECT_EQ(outcome.out, " 1\r\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.status, 0);
  } else {
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "At line 28 of file ripassatore\n" + kTraceback +
                               "Operating system error: " + e2e::os_text(ENOMEM) +
                               "\nMemory allocation failed\n");
    EXPECT_EQ(outcome.status, 1);
  }
}

TEST(FatalDiagnostic, SecondAllocationOfAnArrayIsARuntimeError) {
  const auto outcome = e2e::run_in_child([] {
    support::Array<std::int32_t> va;
    va.allocate(at(28), 10);
    va.allocate(at(29), 10);
  });
  EXPECT_EQ(outcome.err, "At line 29 of file glificatore\n" + kTraceback +
                             "Quernal runtime error: Array already allocated\n");
  EXPECT_EQ(outcome.status, 2);
}

TEST(SettingError, NamesTheValueTheTableAndWhatRunsHere) {
  // The flags are set by hand, so the result does not depend on the processor running the test.
  // The message lists every row in table order, then only those marked true: for tre, three names
  // and then two.
  const support::SettingRow tre[] = {{"avx512-vbmi2", false}, {"sse2", true}, {"portable", true}};
  const support::SettingRow una[] = {{"portable", true}};
  const support::SettingRow nessuna_qui[] = {{"avx2", false}};
  const struct {
    const char* why;
    const char* value;
    // A span does not own its rows, so the tables above must outlive cases.
    std::span<const support::SettingRow> rows;
    std::string expected;
  } cases[] = {
      {"a row this processor lacks", "avx512-vbmi2", tre,
       "glificatore: QF_CODEC_PATH=\"avx512-vbmi2\" non nomina nulla che giri su questo "
       "processore\nnomi noti: avx512-vbmi2, sse2, portable\nsu questo processore: sse2, "
       "portable\n"},
      {"one row", "portabile", una,
       "glificatore: QF_CODEC_PATH=\"portabile\" non nomina nulla che giri su questo "
       "processore\nnomi noti: portable\nsu questo processore: portable\n"},
      {"no row runs here", "x", nessuna_qui,
       "glificatore: QF_CODEC_PATH=\"x\" non nomina nulla che giri su questo processore\nnomi "
       "noti: avx2\nsu questo processore: \n"},
      {"the value as it was given, blanks and quotes too", " sse2 \"", una,
       "glificatore: QF_CODEC_PATH=\" sse2 \"\" non nomina nulla che giri su questo "
       "processore\nnomi noti: portable\nsu questo processore: portable\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(support::setting_error_text("glificatore", "QF_CODEC_PATH", c.value, c.rows),
              c.expected)
        << c.why;
}

TEST(SettingError, WritesOnStandardErrorRunsTheActionsAndExitsTwo) {
  const support::SettingRow rows[] = {{"avx2", false}, {"portable", true}};
  // Capturing rows by reference works because the exit status is known only once the child has
  // ended, with rows still in scope.
  const auto outcome = e2e::run_in_child([&] {
    support::add_run_end_action(&mark_run_end);
    support::setting_error("cerchiometro", "QF_PI_KERNEL", "avx", rows);
  });
  EXPECT_EQ(outcome.out, "");
  // Here the whole message comes first and the marker last.
  EXPECT_EQ(outcome.err,
            "cerchiometro: QF_PI_KERNEL=\"avx\" non nomina nulla che giri su questo processore\n"
            "nomi noti: avx2, portable\nsu questo processore: portable\n[run-end]\n");
  EXPECT_EQ(outcome.status, 2);
}

TEST(EndStatement, WritesNothingRunsTheActionsAndExitsZero) {
  const auto outcome = e2e::run_in_child([] {
    support::add_run_end_action(&mark_run_end);
    support::write_list(at(1), "fine");
    support::end_run();
  });
  EXPECT_EQ(outcome.out, " fine\r\n");
  // The marker alone shows that a normal end runs the actions too and adds no line of its own.
  EXPECT_EQ(outcome.err, "[run-end]\n");
  EXPECT_EQ(outcome.status, 0);
}

}  // namespace
