// Layout of output lines and the four-column integer conversion.
#include "support/line_out.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run_program.h"
#include "support/os/os.h"

namespace {

using support::Item;

// Composes into an empty string, so the result is exactly one line, with the CR LF that ends it.
std::string line_of(std::vector<Item> items) {
  std::string line;
  support::compose_list_line(line, items);
  return line;
}

struct LayoutCase {
  const char* why;
  std::vector<Item> items;
  // The comparison below adds the CR LF, so a row written with its own line end would fail.
  std::string expected;  // without the line end
};

// A line with items starts with one blank, and a further blank goes wherever a number meets its
// neighbour; two texts touch directly. These add to blanks inside the texts: "Ha letto ", 123, "
// caratteri." has two blanks on either side of the number. A number in first place gets only the
// leading blank, as in " -5".
TEST(ListWriteLayout, FollowsTheSeparatorRules) {
  // Three letters and seven blanks: with the separator, eight blanks must stand before the 5,
  // which shows that the text is not trimmed.
  const std::string ten_bytes = "abc       ";
  const std::string with_line_ends = "a\r\nb\n";
  // These bytes are not valid UTF-8, so a conversion of the text on its way out would show up.
  const std::string high_bytes = "\xC0\xCF\xFF\x80";
  const LayoutCase cases[] = {
      {"text, integer, text: separator and literal blanks add up",
       {Item::text("Ha letto "), Item::integer(123), Item::text(" caratteri.")},
       " Ha letto  123  caratteri."},
      {"two adjacent texts are joined",
       {Item::text("Cerco "), Item::text("dati.bin")},
       " Cerco dati.bin"},
      {"one-blank spacer gives two blanks", {Item::text(" ")}, "  "},
      {"no items: empty line without blank", {}, ""},
      {"alternating text and integers",
       {Item::text("Errore scrittura a "), Item::integer(3), Item::text(" avendo letto "),
        Item::integer(1)},
       " Errore scrittura a  3  avendo letto  1"},
      {"integer zero", {Item::text("t1="), Item::integer(0)}, " t1= 0"},
      {"two integers",
       {Item::text("t2="), Item::integer(52), Item::text("  Diff."), Item::integer(52)},
       " t2= 52   Diff. 52"},
      {"the size message",
       {Item::text("Usa sei vettori di "), Item::integer(175), Item::text(" cifre ossia in tutto"),
        Item::integer(4200), Item::text("  ottetti")},
       " Usa sei vettori di  175  cifre ossia in tutto 4200   ottetti"},
      {"integer first, negative", {Item::integer(-5)}, " -5"},
      {"empty text item still gets the leading blank", {Item::text("")}, " "},
      {"trailing blanks of a text item are kept",
       {Item::text(ten_bytes), Item::integer(5)},
       " abc        5"},
      {"three texts in a row", {Item::text("a"), Item::text("b"), Item::text("c")}, " abc"},
      {"most negative integer in eleven characters",
       {Item::integer(-2147483647 - 1)},
       " -2147483648"},
      {"largest integer without plus", {Item::integer(2147483647)}, " 2147483647"},
      {"two integers in a row", {Item::integer(89), Item::integer(2075)}, " 89 2075"},
      {"a byte count past 2^32 in minimal width",
       {Item::text("Ha letto "), Item::integer(std::int64_t{4294967296} + 7),
        Item::text(" caratteri.")},
       " Ha letto  4294967303  caratteri."},
      {"largest 64-bit count", {Item::integer(INT64_MAX)}, " 9223372036854775807"},
      {"most negative 64-bit value in twenty characters",
       {Item::integer(INT64_MIN)},
       " -9223372036854775808"},
      {"line ends inside a text pass unchanged", {Item::text(with_line_ends)}, " a\r\nb\n"},
      {"bytes above 127 pass unchanged", {Item::text(high_bytes)}, " \xC0\xCF\xFF\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_of(c.items), c.expected + "\r\n") << c.why;
  }
}

// Takes the place of a real number's conversion and prints its two words as they come, so 7 and 9
// give 7/9 and a swap of hi and lo would be seen.
void append_fake_real(std::uint64_t hi, std::uint64_t lo, std::string& out) {
  out += std::to_string(hi) + "/" + std::to_string(lo);
}

// Only the layout around the number is tested here, as its digits come from the function in the
// item. The second line has the real first: one leading blank, then a separator before the text.
TEST(ListWriteLayout, RealItemIsSeparatedLikeAnInteger) {
  const support::RealItem real{7, 9, &append_fake_real};
  EXPECT_EQ(line_of({Item::text("x = "), Item::real(real)}), " x =  7/9\r\n");
  EXPECT_EQ(line_of({Item::real(real), Item::text("!")}), " 7/9 !\r\n");
}

// The sign takes one of the four columns, so the range that fits is -999 to 9999. -1000 needs five
// characters and gives four asterisks instead of a cut number.
TEST(FourColumnConversion, RightJustifiesOrGivesAsterisks) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {{2345, "2345"},  {7, "   7"},    {-12, " -12"},
               {0, "   0"},     {9999, "9999"}, {10000, "****"},
               {-1000, "****"}, {-999, "-999"}, {-2147483647 - 1, "****"}};
  for (const auto& c : cases) {
    support::Text<4> text;
    support::convert_i4(text, c.value);
    EXPECT_EQ(text.view(), c.text) << c.value;
  }
}

// A list without items still writes its CR LF, with no leading blank. The Text<4> made from "ab"
// is written at its full length, which leaves two blanks before the last line end.
TEST(ConsoleWrite, EachLineIsOneSystemCallWithItsLineEnd) {
  const auto outcome = e2e::run_in_child([] {
    support::write_list({"t", 1}, "Ha letto ", 123, " caratteri.");
    support::write_list({"t", 2});
    support::write_list({"t", 3}, std::string("x"), support::Text<4>("ab"));
  });
  EXPECT_EQ(outcome.out, " Ha letto  123  caratteri.\r\n\r\n xab  \r\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

// The lambda itself sets no exit status, so the 2 has to come from the failed write ending the
// process.
TEST(ConsoleWrite, RefusedConsoleEndsWithTheUnitSixDiagnostic) {
  e2e::Setup setup;
  const auto outcome = e2e::run_in_child(
      [] {
        support::os::prepare_process();
        ::close(1);  // standard output gone: the write is refused
        // The name and number given here are the ones the diagnostic must repeat as file and line.
        support::write_list({"prova", 12}, "x");
      },
      setup);
  EXPECT_EQ(outcome.status, 2);
  // Only the text before the first line end is compared; the system's words are looked for
  // separately below, wherever they stand.
  EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n')), "At line 12 of file prova (Unit 6)");
  EXPECT_NE(outcome.err.find("Quernal runtime error: " + e2e::os_text(EBADF) + "\n"),
            std::string::npos);
}

}  // namespace
