// Console reads as a user meets them: a child process with stdin bytes, its
// stdout, its stderr and its exit status compared byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "run_program.h"
#include "support/files.h"
#include "support/line_in.h"
#include "support/line_out.h"

namespace {

constexpr support::SourceUnit at{"glificatore"};
const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

std::string console_failure(int line, const std::string& text) {
  return "At line " + std::to_string(line) + " of file glificatore (Unit 5)\n" + kTraceback +
         "Quernal runtime error: " + text + "\n";
}

// Asks for a number and echoes it, then waits for Enter.
void ask_and_echo() {
  support::write_list(at(114), "Digita il modo");
  std::int32_t modo = -9;
  support::read_list(at(115), modo);
  support::write_list(at(116), "modo", modo);
  support::read_empty(at(117));
  support::write_list(at(118), "fine");
}

struct ConsoleCase {
  const char* why;
  std::string stdin_bytes;
  std::string out;
  std::string err;
  int status;
  // Bytes of 'z' the answer's line runs on with before its LF, made when the
  // case runs: a table built at start-up would copy them into every process
  // that runs one case of this program.
  std::size_t answer_tail = 0;
};

// Test names and failure messages show the case by its reason.
void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.why; }

const std::string kPrompt = " Digita il modo\r\n";

const ConsoleCase kConsoleCases[] = {
    {"AnswerThenEnter", "2\n\n", kPrompt + " modo 2\r\n fine\r\n", "", 0},
    {"WaitsThroughBlankLines", "\n   \n42 junk\n\n", kPrompt + " modo 42\r\n fine\r\n", "", 0},
    {"CrLfLines", "7\r\n\r\n", kPrompt + " modo 7\r\n fine\r\n", "", 0},
    {"BadInteger", "abc\n", kPrompt, console_failure(115, "Bad integer for item 1 in list input"),
     2},
    {"IntegerOverflow", "2147483648\n", kPrompt,
     console_failure(115, "Integer overflow while reading item 1"), 2},
    {"ZeroRepeat", "0*1\n", kPrompt,
     console_failure(115, "Zero repeat count in item 1 of list input"), 2},
    {"RepeatOverflow", "300000000*1\n", kPrompt,
     console_failure(115, "Repeat count overflow in item 1 of list input"), 2},
    {"EndOfInputAtTheAnswer", "", kPrompt, console_failure(115, "End of file"), 2},
    {"EndOfInputAtTheEnter", "3\n", kPrompt + " modo 3\r\n", console_failure(117, "End of file"),
     2},
    {"LastLineWithoutLfAtTheEnter", "3\nx", kPrompt + " modo 3\r\n",
     console_failure(117, "End of file"), 2},
    {"NullAnswerKeepsTheValue", ",\n\n", kPrompt + " modo -9\r\n fine\r\n", "", 0},
    {"HugeLineDiscarded", "5 \n\n", kPrompt + " modo 5\r\n fine\r\n", "", 0, 10u << 20},
};

class ConsoleRead : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleRead, Case) {
  const ConsoleCase& c = GetParam();
  e2e::Setup setup;
  setup.stdin_bytes = c.stdin_bytes;
  if (c.answer_tail != 0)
    setup.stdin_bytes.insert(setup.stdin_bytes.find('\n'), c.answer_tail, 'z');
  const auto outcome = e2e::run_in_child(ask_and_echo, setup);
  EXPECT_EQ(outcome.out, c.out);
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleRead, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& info) { return std::string(info.param.why); });

TEST(ConsoleLineRead, TakesWholeLinesCutToTheVariable) {
  e2e::Setup setup;
  setup.stdin_bytes = "  nome con spazi.bin\r\n" + std::string(300, 'L') + "\n\xff\t\"x\"";
  const auto outcome = e2e::run_in_child(
      [] {
        support::Text<256> nome;
        for (int i = 0; i < 3; ++i) {
          support::read_line(at(23), nome);
          support::write_list(at(24), "[", nome.trimmed(), "]",
                              std::int32_t(nome.trimmed().size()));
        }
        support::read_line(at(25), nome);
      },
      setup);
  EXPECT_EQ(outcome.out, " [  nome con spazi.bin] 20\r\n [" + std::string(256, 'L') +
                             "] 256\r\n [\xff\t\"x\"] 5\r\n");
  EXPECT_EQ(outcome.err, console_failure(25, "End of file"));
  EXPECT_EQ(outcome.status, 2);
}

TEST(ConsoleRead, WithAStatusResultTheRunGoesOn) {
  e2e::Setup setup;
  setup.stdin_bytes = "x\n";
  const auto outcome = e2e::run_in_child(
      [] {
        support::Status status;
        std::int32_t n = 4;
        support::read_list(at(1), support::kConsoleInput, status, n);
        support::write_list(at(2), status.code, n);
        support::read_list(at(3), support::kConsoleInput, status, n);
        support::write_list(at(4), status.code, n);
      },
      setup);
  EXPECT_EQ(outcome.out, " 208 4\r\n -1 4\r\n");
  EXPECT_EQ(outcome.status, 0);
}

// A console read that the system refuses ends the run with the system's text.
TEST(ConsoleRead, RefusedReadShowsTheSystemsMessage) {
  const auto outcome = e2e::run_in_child([] {
    e2e::make_stdin_refuse_reads();
    std::int32_t n = 0;
    support::read_list(at(115), n);
  });
  EXPECT_EQ(outcome.err, console_failure(115, e2e::os_text(e2e::stdin_refusal_error())));
  EXPECT_EQ(outcome.status, 2);
}

}  // namespace
