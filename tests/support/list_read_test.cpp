// The list read, line read and empty read over a channel fed from a string,
// each case run with several chunk sizes so that every value, quote and CR LF
// also meets a buffer boundary.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "string_source.h"
#include "support/list_tokenizer.h"

namespace {

using support::InputChannel;
using support::ReadOutcome;
using support::Target;
using testing_support::StringSource;

// With chunks of one byte each CR LF pair arrives split, and so does each doubled quote; the
// larger sizes move the boundaries to other places in the same input.
const std::size_t kChunks[] = {1, 2, 3, 7, support::kHandOverSize};

// The variables of one list read: 'i' an integer (starting at 11, 22, 33,
// ...), 's' a text of 8 bytes and 'u' a text of 4 bytes (both starting as
// "old"). The result is shown as "11|[abc     ]|...".
struct Variables {
  // Two passes are needed because the targets refer to the storage of the integers and texts.
  // Adding a variable after its neighbour's target was made could move the vector's storage and
  // leave that target dangling. For the same reason a copy of this object would have targets that
  // still write into the original.
  explicit Variables(const std::string& layout) {
    for (char kind : layout) {
      if (kind == 'i') {
        // Each integer starts with a different value, so an expected 1|22|3 shows that the second
        // variable was left alone and not set by mistake.
        integers.push_back(static_cast<std::int32_t>(11 * (integers.size() + 1)));
      } else {
        // A layout letter other than i and s falls through to the 4-byte text.
        texts.push_back(std::string(kind == 's' ? 8 : 4, ' '));
        texts.back().replace(0, 3, "old");
      }
    }
    // Integers and texts are counted apart because they live in separate vectors: for "si" the
    // first target is texts[0] and the second integers[0].
    std::size_t ni = 0, nt = 0;
    for (char kind : layout) {
      if (kind == 'i')
        targets.push_back(Target::integer(integers[ni++]));
      else {
        targets.push_back(Target::text(texts[nt].data(), texts[nt].size()));
        ++nt;
      }
    }
  }
  // Needs the layout given to the constructor, since the letters decide how many elements are
  // taken from each vector. Blanks stay visible inside the brackets, so padding is compared too.
  std::string shown(const std::string& layout) const {
    std::string out;
    std::size_t ni = 0, nt = 0;
    for (char kind : layout) {
      if (!out.empty()) out += '|';
      if (kind == 'i')
        out += std::to_string(integers[ni++]);
      else
        out += "[" + texts[nt++] + "]";
    }
    return out;
  }
  std::vector<std::int32_t> integers;
  std::vector<std::string> texts;
  // In the order of the layout, which is the order in which the list read fills them and numbers
  // its items.
  std::vector<Target> targets;
};

// What the next line read gets after the read under test, or <end>.
std::string next_line(InputChannel& in) {
  char bytes[12];
  const ReadOutcome outcome = support::line_read(in, bytes, sizeof bytes);
  if (outcome.code == -1) return "<end>";
  // The line read pads with blanks, which are taken off again here; an empty line and one of
  // blanks therefore both give an empty string. Of a longer line only the first 12 bytes are seen.
  std::string line(bytes, sizeof bytes);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

struct ListCase {
  // Also the test's name in the suite below, so it must be unique and made of letters, digits or
  // underscores only.
  const char* why;
  // A std::string and not a plain literal, because one case holds a NUL byte in the middle of its
  // input.
  std::string input;
  const char* layout;
  std::string values;  // the variables afterwards
  // 0 for success, -1 for the end of input and 208 for a value that cannot be taken.
  std::int32_t code;
  const char* error_text;
  const char* next;  // what a following line read gets
};

// Test names and failure messages show the case by its reason.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.why; }

// Success and a bad value both use up the rest of the current line: after 12abc the next read gets
// "next". Items filled before an error keep their new values, so "5 2*x" leaves 5|22|33 and names
// item 2. A null between commas counts as an item but stores nothing. A repeated value is
// converted anew for each target: 2*ab fills a text and then fails on the integer after it. The
// magnitude is limited to 2147483647 before the sign counts, hence the overflow for -2147483648.
const ListCase kListCases[] = {
    {"SkipsEmptyAndBlankLinesThenDiscardsTheRest", "\n   \n42 junk\nnext\n", "i", "42", 0, "",
     "next"},
    {"CommaEndsTheValue", "12,34\nx\n", "i", "12", 0, "", "x"},
    {"BlankEndsTheValue", "12 abc\n", "i", "12", 0, "", "<end>"},
    {"LettersAfterDigitsAreABadInteger", "12abc\nnext\n", "i", "11", 208,
     "Bad integer for item 1 in list input", "next"},
    {"PlusSign", "+5\n", "i", "5", 0, "", "<end>"},
    {"MinusZero", "-0\n", "i", "0", 0, "", "<end>"},
    {"NegativeValue", "-17\n", "i", "-17", 0, "", "<end>"},
    {"DecimalPointIsBad", "1.5\n", "i", "11", 208, "Bad integer for item 1 in list input", "<end>"},
    {"ExponentIsBad", "1e3\n", "i", "11", 208, "Bad integer for item 1 in list input", "<end>"},
    {"SignAloneIsBad", "-\n", "i", "11", 208, "Bad integer for item 1 in list input", "<end>"},
    {"SignTwiceIsBad", "--5\n", "i", "11", 208, "Bad integer for item 1 in list input", "<end>"},
    {"QuotedIntegerIsBad", "\"5\"\nnext\n", "i", "11", 208, "Bad integer for item 1 in list input",
     "next"},
    {"SemicolonIsAnOrdinaryByte", "5;\n", "i", "11", 208, "Bad integer for item 1 in list input",
     "<end>"},
    {"OnlyACommaLeavesTheVariable", ",\nnext\n", "i", "11", 0, "", "next"},
    {"OnlyASlashLeavesTheVariable", "/\nnext\n", "i", "11", 0, "", "next"},
    {"LargestInteger", "2147483647\n", "i", "2147483647", 0, "", "<end>"},
    {"IntegerOverflow", "2147483648\n", "i", "11", 208, "Integer overflow while reading item 1",
     "<end>"},
    {"MostNegativeOverflows", "-2147483648\n", "i", "11", 208,
     "Integer overflow while reading item 1", "<end>"},
    {"HugeDigitRunOverflows", std::string(5000, '9') + "\n", "i", "11", 208,
     "Integer overflow while reading item 1", "<end>"},
    {"LeadingZeros", "0000000000000000000042\n", "i", "42", 0, "", "<end>"},
    {"RepeatGivesTheValueOnce", "3*7\nnext\n", "i", "7", 0, "", "next"},
    {"RepeatFillsThree", "3*7\n", "iii", "7|7|7", 0, "", "<end>"},
    {"RepeatThenMore", "2*7 9\n", "iii", "7|7|9", 0, "", "<end>"},
    {"RepeatOfNulls", "2* 9\n", "iii", "11|22|9", 0, "", "<end>"},
    {"RepeatOfNullsBeforeComma", "2*,9\n", "iii", "11|22|9", 0, "", "<end>"},
    {"RepeatOfNullsAtTheEnd", "2*", "ii", "11|22", 0, "", "<end>"},
    {"ZeroRepeat", "0*7\n", "i", "11", 208, "Zero repeat count in item 1 of list input", "<end>"},
    {"LargestRepeat", "200000000*7\n", "ii", "7|7", 0, "", "<end>"},
    {"RepeatOverflow", "200000001*7\n", "i", "11", 208,
     "Repeat count overflow in item 1 of list input", "<end>"},
    {"HugeRepeatOverflow", std::string(300, '9') + "*7\n", "i", "11", 208,
     "Repeat count overflow in item 1 of list input", "<end>"},
    {"RepeatedBadIntegerNamesItsItem", "5 2*x\n", "iii", "5|22|33", 208,
     "Bad integer for item 2 in list input", "<end>"},
    {"RepeatIntoTextThenInteger", "2*ab\n", "si", "[ab      ]|11", 208,
     "Bad integer for item 2 in list input", "<end>"},
    {"ErrorInLaterItemKeepsEarlierOnes", "1 2 x\n", "iii", "1|2|33", 208,
     "Bad integer for item 3 in list input", "<end>"},
    {"NullsBetweenCommas", "1,,3\n", "iii", "1|22|3", 0, "", "<end>"},
    {"SlashEndsTheRead", "1 / 3\nnext\n", "iii", "1|22|33", 0, "", "next"},
    {"CommaThenSlash", "1,/\n", "ii", "1|22", 0, "", "<end>"},
    {"ValuesOverSeveralLines", "1\n\n  2,\n3 x\nnext\n", "iii", "1|2|3", 0, "", "next"},
    {"EndOfInputBeforeAnything", "", "i", "11", -1, "End of file", "<end>"},
    {"EndOfInputAfterBlankLines", "\n  \n", "i", "11", -1, "End of file", "<end>"},
    {"EndOfInputKeepsEarlierValues", "5\n", "ii", "5|22", -1, "End of file", "<end>"},
    {"LastLineWithoutLineEnd", "42", "i", "42", 0, "", "<end>"},
    {"CrIsBlank", "1\r2\r\nnext\r\n", "ii", "1|2", 0, "", "next"},
    {"TabIsBlank", "\t1\t2\n", "ii", "1|2", 0, "", "<end>"},
    {"QuotedWithBlanks", "\"nome con\" x\n", "s", "[nome con]", 0, "", "<end>"},
    {"UnquotedStopsAtBlank", "nome con\n", "s", "[nome    ]", 0, "", "<end>"},
    {"DoubledApostrophe", "'it''s'\n", "s", "[it's    ]", 0, "", "<end>"},
    {"DoubledDoubleQuote", "\"a\"\"b\"\n", "s", "[a\"b     ]", 0, "", "<end>"},
    {"OtherQuoteIsOrdinary", "\"it's\"\n", "s", "[it's    ]", 0, "", "<end>"},
    {"SeparatorsInsideQuotes", "'a,b/c d'\n", "s", "[a,b/c d ]", 0, "", "<end>"},
    {"QuoteContinuesOverLineEnd", "\"ab\ncd\" x\nnext\n", "s", "[abcd    ]", 0, "", "next"},
    {"QuoteContinuesOverCrLf", "\"ab\r\ncd\"\n", "s", "[abcd    ]", 0, "", "<end>"},
    {"LoneCrInsideQuotesStays", "\"a\rb\"\n", "s", "[a\rb     ]", 0, "", "<end>"},
    {"EndOfInputInsideQuotes", "\"abc", "s", "[abc     ]", 0, "", "<end>"},
    {"EmptyQuotedText", "\"\"\n", "s", "[        ]", 0, "", "<end>"},
    {"TextCutToItsLength", "\"abcdefghijk\"\n", "s", "[abcdefgh]", 0, "", "<end>"},
    {"TwoQuotedTexts", "\"a.txt\" \"x99\"\n", "su", "[a.txt   ]|[x99 ]", 0, "", "<end>"},
    {"SecondTextFromNextLine", "\"a.txt\"\n\"x9\"\nnext\n", "su", "[a.txt   ]|[x9  ]", 0, "",
     "next"},
    {"SecondTextMissing", "\"a.txt\"\n", "su", "[a.txt   ]|[old ]", -1, "End of file", "<end>"},
    {"ClosingQuoteStartsTheNextValue", "\"ab\"cd\n", "su", "[ab      ]|[cd  ]", 0, "", "<end>"},
    {"QuotesInsideUnquotedText", "ab\"c'd\n", "s", "[ab\"c'd  ]", 0, "", "<end>"},
    {"RepeatCountBeforeText", "2*ab\n", "su", "[ab      ]|[ab  ]", 0, "", "<end>"},
    {"RepeatCountBeforeQuotedText", "2*'a b'\n", "su", "[a b     ]|[a b ]", 0, "", "<end>"},
    {"DigitsThenTextAreText", "12ab\n", "s", "[12ab    ]", 0, "", "<end>"},
    {"SignedDigitsStarAreText", "+2*ab\n", "s", "[+2*ab   ]", 0, "", "<end>"},
    {"HighBytesAndNulAreOrdinary", std::string("\xff\x80") + '\0' + "z\n", "s",
     "[\xff\x80" + std::string(1, '\0') + "z    ]", 0, "", "<end>"},
    {"NullTextKeepsItsValue", ",\"b\"\n", "su", "[old     ]|[b   ]", 0, "", "<end>"},
};

class ListRead : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListRead, Case) {
  const ListCase& c = GetParam();
  // Source, channel and variables are built anew for each chunk size, since a read uses up the
  // input and changes the variables.
  for (std::size_t chunk : kChunks) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    StringSource source(c.input, chunk);
    InputChannel in(source, 16);
    Variables vars(c.layout);
    const ReadOutcome outcome = support::list_read(in, vars.targets);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(outcome.error_text, c.error_text);
    // Compared after errors as well: items not reached must still hold their starting values.
    EXPECT_EQ(vars.shown(c.layout), c.values);
    EXPECT_EQ(next_line(in), c.next);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ListRead, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.why); });

struct LineCase {
  const char* why;
  std::string input;
  // Both the size of the variable and the count handed to the line read, so value must have
  // exactly this many bytes.
  std::size_t length;
  std::int32_t code;
  std::string value;
  const char* next;
};

// Test names and failure messages show the case by its reason.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.why; }

// A CR is dropped only directly before LF: "ab\r\n" gives ab, while "ab\r" at the end of input
// keeps the CR as data. A last line without a line end still counts as a line, and -1 comes only
// when no byte is left; the variable then keeps its old contents.
const LineCase kLineCases[] = {
    {"PaddedWithBlanks", "abc\nnext\n", 6, 0, "abc   ", "next"},
    {"CutAndRestLost", "abcdefgh\nnext\n", 4, 0, "abcd", "next"},
    {"KeepsLeadingBlanksQuotesAndTabs", "  'n'\t\"x\"\n", 12, 0, "  'n'\t\"x\"   ", "<end>"},
    {"EmptyLineGivesBlanks", "\nnext\n", 4, 0, "    ", "next"},
    {"CrBeforeLfDropped", "ab\r\n", 4, 0, "ab  ", "<end>"},
    {"CrInsideKept", "a\rb\n", 4, 0, "a\rb ", "<end>"},
    {"CrAtTheVeryEndKept", "ab\r", 4, 0, "ab\r ", "<end>"},
    {"LastLineWithoutLineEnd", "abc", 4, 0, "abc ", "<end>"},
    {"EndOfInput", "", 4, -1, "oldv", "<end>"},
    {"HighBytesKept", "\xc0\xff\n", 3, 0, "\xc0\xff ", "<end>"},
};

class LineRead : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineRead, Case) {
  const LineCase& c = GetParam();
  for (std::size_t chunk : kChunks) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    StringSource source(c.input, chunk);
    InputChannel in(source, 16);
    // Twelve characters, as long as the longest case, so the resize only cuts. For length 4 this
    // leaves "oldv", the value expected when the input is at its end.
    std::string variable = "oldvalue____";
    variable.resize(c.length);
    const ReadOutcome outcome = support::line_read(in, variable.data(), c.length);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(variable, c.value);
    EXPECT_EQ(next_line(in), c.next);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineRead, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.why); });

// The first line has 200 bytes and is filled up with 56 blanks; the second has 300, of which the
// 44 t's are lost. The last check shows that they were skipped and not handed to the following
// read.
TEST(LineRead, LongLinesKeepTheirHeadAndNextLineFollows) {
  const std::string head(256, 'h');
  StringSource source(std::string(200, 'a') + "\n" + head + std::string(44, 't') + "\nnext\n",
                      4096);
  InputChannel in(source, 64);
  std::string v(256, '?');
  ASSERT_EQ(support::line_read(in, v.data(), v.size()).code, 0);
  EXPECT_EQ(v, std::string(200, 'a') + std::string(56, ' '));
  ASSERT_EQ(support::line_read(in, v.data(), v.size()).code, 0);
  EXPECT_EQ(v, head);
  EXPECT_EQ(next_line(in), "next");
}

// The lone quote in the first line must not open a quoted text that runs on into the next, and the
// second line is empty but still takes a read of its own. Unlike the line read and the list read,
// which accept a last line without a line end, the empty read reports it as the end.
TEST(EmptyRead, ConsumesExactlyOneLineWhateverItHolds) {
  StringSource source("full of text, 1 2 3 \"\n\nlast");
  InputChannel in(source, 16);
  EXPECT_EQ(support::empty_read(in).code, 0);
  EXPECT_EQ(support::empty_read(in).code, 0);
  // A last line without a line end counts as end of input.
  const ReadOutcome outcome = support::empty_read(in);
  EXPECT_EQ(outcome.code, -1);
  EXPECT_EQ(outcome.error_text, "End of file");
  // The end of input is reported again when asked again.
  EXPECT_EQ(support::empty_read(in).code, -1);
}

// The system's words for its error number are the caller's to ask for: the
// tokenizer knows nothing above the channel.
TEST(Reads, RefusalGivesTheSystemsNumber) {
  StringSource source("12 34", 1);
  // With chunks of one byte the refusal comes after the 1 of 12, in the middle of a value.
  source.refuse_after(1, 5);
  InputChannel in(source, 16);
  std::int32_t a = 0;
  const Target targets[] = {Target::integer(a)};
  const ReadOutcome outcome = support::list_read(in, targets);
  EXPECT_EQ(outcome.code, 5);
  // The code field carries the system's 5 here and the reader's own 208 elsewhere; this flag marks
  // the number as the system's.
  EXPECT_TRUE(outcome.refused);
  EXPECT_EQ(outcome.error_text, "");
  // The half-read value must not be stored: a 1 here would mean that the refusal was taken for the
  // end of the number.
  EXPECT_EQ(a, 0);
}

// A 10 MB line thrown away by a list read, or a 10 MB quoted value cut to its
// variable, passes through the channel's small buffer: no allocation during
// the read comes anywhere near the size of the line.
TEST(Reads, LongLinesAreNotKept) {
  const std::size_t big = 10u << 20;
  // Three reads are laid out: a 7 followed by 10 MiB to discard, an 8 alone on its line, and a 10
  // MiB quoted text with a 5 behind it.
  std::string input = "7 ";
  input.append(big, 'j');
  input += "\n8\n\"";
  input.append(big, 'q');
  input += "\" 5\n";
  StringSource source(std::move(input), 1 << 20);
  InputChannel in(source, 4096);
  std::int32_t a = 0;
  char text[4];
  const Target one[] = {Target::integer(a)};
  // The integer after the text makes the read go through the whole quoted value to its closing
  // quote; with the text alone it could not be told whether the cut part was passed over
  // correctly.
  const Target two[] = {Target::text(text, 4), Target::integer(a)};

  // Reset only now, after the input, the source and the channel exist, because the input alone is
  // over 20 MiB and would hide what the reads allocate.
  testing_support::reset_largest_allocation();
  ASSERT_EQ(support::list_read(in, one).code, 0);
  EXPECT_EQ(a, 7);
  ASSERT_EQ(support::list_read(in, one).code, 0);
  // Getting 8 shows that all the j's were passed over, as a leftover j would be a bad integer.
  EXPECT_EQ(a, 8);
  ASSERT_EQ(support::list_read(in, two).code, 0);
  // The length is given because the four bytes are filled completely and no terminator follows
  // them.
  EXPECT_EQ(std::string(text, 4), "qqqq");
  EXPECT_EQ(a, 5);
  // The limit is per allocation and not a total, so small strings are allowed but a buffer of 4096
  // bytes or more is not.
  EXPECT_LT(testing_support::largest_allocation(), 4096u);
}

// The same bound for the line read: 256 bytes go to the caller's array and the rest of the 10 MiB
// line is dropped.
TEST(Reads, LongLineReadKeepsOnlyItsHead) {
  std::string input(10u << 20, 'x');
  input += "\nnext\n";
  StringSource source(std::move(input), 1 << 20);
  InputChannel in(source, 4096);
  char text[256];
  testing_support::reset_largest_allocation();
  ASSERT_EQ(support::line_read(in, text, sizeof text).code, 0);
  EXPECT_EQ(std::string(text, sizeof text), std::string(256, 'x'));
  EXPECT_LT(testing_support::largest_allocation(), 4096u);
  // Follows the check of the allocations, so the strings made by this helper do not count in it.
  EXPECT_EQ(next_line(in), "next");
}

}  // namespace
