// cerchiometro started with a count, end to end: the digits the dialogue
// gives for the same count, bit for bit, on standard output or in the page,
// with nothing asked and nothing else written; a wrong count is a usage
// error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pi_oracle.h"
#include "run_program.h"

namespace {

const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

// The division drops the remainder, so the digits grow by 250 at each multiple of 50: 49 gives
// 350, 50 gives 600, 2049 gives 10350 and 2050 gives 10600. The result is a multiple of 50, so the
// digits fill whole lines. The product must fit in 32 bits, which it would not for the largest
// count, 2147483647.
std::int32_t digit_count(std::int32_t count) { return 250 * (count / 50) + 350; }

// The dialogue's run for `count`: its console transcript and its page.
e2e::Outcome dialogue_run(const std::string& count) {
  return e2e::run_program("cerchiometro", count + "\n\n");
}

// The digits in a console transcript or a page: the lines that are one
// blank and fifty digits, joined.
std::string digits_in(const std::string& text) {
  std::istringstream lines(text);
  std::string digits;
  for (std::string line; std::getline(lines, line);) {
    // getline takes the LF and leaves the CR, so a digit line is 1 + 50 + 1 = 52 characters. The
    // search starts after the blank and must first meet a non-digit at 51, the CR itself; prompts
    // and markup fail this and are skipped.
    if (line.size() == 52 && line[0] == ' ' && line.back() == '\r' &&
        line.find_first_not_of("0123456789", 1) == 51)
      digits += line.substr(1, 50);
  }
  return digits;
}

// The digits the dialogue gives for `count`, on the console up to 2000 and
// in its page above.
std::string dialogue_digits(const std::string& count) {
  const e2e::Outcome dialogue = dialogue_run(count);
  // EXPECT, since gtest's ASSERT returns without a value and cannot stand in a function that
  // returns a string.
  EXPECT_EQ(dialogue.status, 0);
  // Whether a page was left behind decides where the digits are read, so the limit of 2000 is not
  // repeated here.
  const auto page = dialogue.files.find("pi-cifre.htm");
  return digits_in(page == dialogue.files.end() ? dialogue.out : page->second);
}

e2e::Outcome with_arguments(std::vector<std::string> arguments) {
  e2e::Setup setup;
  setup.arguments = std::move(arguments);
  // An empty standard input: a run that asked or waited would end at once
  // with the end-of-input diagnostic.
  return e2e::run_program("cerchiometro", setup);
}

TEST(CountArgument, TheDialoguesDigitsOnOneLine) {
  // The counts sit on both sides of the steps at 50, 2000 and 2050, where the number of digits
  // changes, and of the move from console to page after 2000.
  const std::int32_t counts[] = {1, 49, 50, 100, 1999, 2000, 2001, 2049, 2050, 5000};
  for (const std::int32_t count : counts) {
    SCOPED_TRACE(count);
    const std::string text = std::to_string(count);
    const std::string digits = dialogue_digits(text);
    ASSERT_EQ(digits.size(), static_cast<std::size_t>(digit_count(count)));
    // The independent digits keep an error shared by the dialogue and the count argument from
    // passing as agreement. Both checks are ASSERTs because the lines below split `digits` after
    // its first character.
    ASSERT_EQ(digits, oracle::pi_digits(digit_count(count)));
    const e2e::Outcome r = with_arguments({text});
    EXPECT_EQ(r.out, digits.substr(0, 1) + "." + digits.substr(1) + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.files.empty());
  }
}

TEST(CountArgument, LeadingZerosAndTheDoubleDashChangeNothing) {
  const std::string expected = with_arguments({"100"}).out;
  ASSERT_EQ(expected.size(), 852u) << "850 digits, the full stop and LF";
  // The double dash is tried before the count and after it, where no argument follows.
  for (const auto& arguments :
       std::vector<std::vector<std::string>>{{"0100"}, {"--", "100"}, {"100", "--"}}) {
    SCOPED_TRACE(arguments.front());
    const e2e::Outcome r = with_arguments(arguments);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// Rebuilds the page around digits that the dialogue showed on the console. The markup takes 67
// bytes before the digits and 22 after them, and each line of fifty takes 53 with its blank and CR
// LF.
std::string page_of(const std::string& digits) {
  std::string page = "<html><head><title>pi\r\n</title></head><body>\r\n <h2>&pi;</h2><pre>\r\n";
  for (std::size_t at = 0; at < digits.size(); at += 50)
    page.append(" ").append(digits, at, 50).append("\r\n");
  return page.append("</pre></body></html>\r\n");
}

TEST(CountArgument, PaginaWritesTheDialoguesPage) {
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    std::string count;
  };
  const Case cases[] = {
      {"a count the dialogue shows on the console", {"--pagina", "1"}, "1"},
      {"the last count the dialogue shows on the console", {"2000", "--pagina"}, "2000"},
      {"the first count the dialogue writes in its page", {"-p", "2001"}, "2001"},
      {"a larger one", {"--pagina", "3000"}, "3000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome dialogue = dialogue_run(c.count);
    const auto dialogue_page = dialogue.files.find("pi-cifre.htm");
    // Up to 2000 the dialogue leaves no page to compare with, so one is built from its console
    // digits; above that its own page is the expected text.
    const std::string expected = dialogue_page != dialogue.files.end()
                                     ? dialogue_page->second
                                     : page_of(digits_in(dialogue.out));
    e2e::Setup setup;
    setup.arguments = c.arguments;
    // Longer than any page expected here (count 3000 gives 16360 bytes), so old text left behind a
    // shorter page would show up in the comparison.
    setup.files["pi-cifre.htm"] = std::string(20000, 'x');  // replaced, as the dialogue does
    const e2e::Outcome r = e2e::run_program("cerchiometro", setup);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files.at("pi-cifre.htm"), expected);
    // Checks the expected page itself, so that digits lost by `digits_in` cannot go unnoticed:
    // count 1 has 350 digits in 7 lines, 89 + 53 * 7 = 460 bytes.
    EXPECT_EQ(expected.size(), 89u + 53u * (digit_count(std::stoi(c.count)) / 50));
  }
}

const std::string kUsage =
    "Uso: cerchiometro [--pagina] NUMERO\n"
    "     cerchiometro               (senza argomenti: il dialogo)\n"
    "Per saperne di più: cerchiometro --help\n";

TEST(CountArgument, AWrongCountIsAUsageErrorNamingIt) {
  struct Case {
    const char* why;
    std::vector<std::string> arguments;
    std::string error;
  };
  // The message repeats the argument as typed, zeros and blanks included, so " 12" leaves two
  // blanks after the colon. A leading minus makes an option unless "--" comes first, which is why
  // -5 appears with two different errors.
  const Case cases[] = {
      {"not a number", {"cento"}, "numero di cifre non valido: cento"},
      {"zero", {"0"}, "numero di cifre non valido: 0"},
      {"zero written long", {"000"}, "numero di cifre non valido: 000"},
      {"a negative count, after --", {"--", "-5"}, "numero di cifre non valido: -5"},
      {"a negative count reads as an option", {"-5"}, "opzione sconosciuta: -5"},
      {"an unknown option", {"--aiuto", "5"}, "opzione sconosciuta: --aiuto"},
      {"a plus sign", {"+5"}, "numero di cifre non valido: +5"},
      {"trailing junk", {"12x"}, "numero di cifre non valido: 12x"},
      {"a trailing blank", {"12 "}, "numero di cifre non valido: 12 "},
      {"a leading blank", {" 12"}, "numero di cifre non valido:  12"},
      {"an exponent", {"1e3"}, "numero di cifre non valido: 1e3"},
      {"one past the dialogue's largest count",
       {"2147483648"},
       "numero di cifre non valido: 2147483648"},
      {"far past it", {"99999999999999999999"}, "numero di cifre non valido: 99999999999999999999"},
      {"two counts", {"100", "200"}, "argomento inatteso: 200"},
      {"the option without a count", {"--pagina"}, "manca il numero di cifre"},
      {"the option with a value", {"--pagina=100"}, "opzione sconosciuta: --pagina=100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = with_arguments(c.arguments);
    EXPECT_EQ(r.out, "");
    // The whole of standard error is compared, so a second message or a missing usage text fails
    // as well.
    EXPECT_EQ(r.err, "cerchiometro: " + c.error + "\n" + kUsage);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.files.empty());
  }
}

TEST(CountArgument, TheLargestCountEndsAsTheDialogueEndsForIt) {
  // The dialogue reads it, and its vectors cannot be had: the allocation
  // diagnostic, status 1, before anything is written.
  const e2e::Outcome r = with_arguments({"2147483647"});
  EXPECT_EQ(r.out, "");
  const std::string err = "At line 53 of file cerchiometro\n" + kTraceback +
                          "Operating system error: " + e2e::os_text(ENOMEM) +
                          "\nMemory allocation failed\n";
  EXPECT_EQ(e2e::with_platform_text(r.err, err), err);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.files.empty());
}

// The page is written beside its name and takes it only when whole: a
// folder in its place is met there, at the close, which ends the run naming
// the page; nothing is left of the page made.
TEST(CountArgument, APageThatCannotTakeItsNameEndsTheRunAtItsClose) {
  e2e::Setup setup;
  setup.arguments = {"--pagina", "100"};
  setup.prepare = [](const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder / "pi-cifre.htm");
  };
  const e2e::Outcome r = e2e::run_program("cerchiometro", setup);
  EXPECT_EQ(r.out, "");
  const std::string err = "At line 217 of file cerchiometro file: \"pi-cifre.htm\"\n" + kTraceback +
                          "Quernal runtime error: " + e2e::os_text(EISDIR) + "\n";
  EXPECT_EQ(e2e::with_platform_text(r.err, err), err);
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.files.empty()) << "no temporary stays";
}

TEST(CountArgument, DigitsTheSystemRefusesEndTheRunWithTheConsoleDiagnostic) {
  if (e2e::windows_target())
    GTEST_SKIP() << "Wine opens no POSIX device: /dev/full, the stand-in for a full disk, cannot "
                    "be standard output there";
  const e2e::Outcome r = e2e::run_in_child([] {
    // /dev/full opens normally and refuses each write with ENOSPC, so the run fails when its
    // digits are written, not earlier. Descriptor 1 is replaced before the exec, which keeps open
    // descriptors, and descriptor 2 is left alone so that the diagnostic can still be read.
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, 1);
    e2e::exec_program("cerchiometro", {"100"});
  });
  // Unit 6 is the number of `kConsoleOutput`; the diagnostic names it where the page's failure
  // names a file. `r.out` is not checked, as standard output went to the device.
  EXPECT_EQ(r.err, "At line 79 of file cerchiometro (Unit 6)\n" + kTraceback +
                       "Quernal runtime error: " + e2e::os_text(ENOSPC) + "\n");
  EXPECT_EQ(r.status, 2);
}

}  // namespace
