// The look at a file's first bytes that tells a glyph hex text from any other
// file: the whole first glyph line, or the whole text of a short source, and
// nothing less.
#include "glificatore/testo_glifi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Glyph digits are the bytes 0xC0 to 0xCF, two for each source byte, so n is twice the length of
// the source: 70 digits stand for 35 bytes, and an odd n is a line that no source gives.
std::string digits(std::size_t n) { return std::string(n, '\xC5'); }

const std::string kOpening = "<!--\r\n";
// Starts with the line end that closes the digit line, so a short text adds none of its own; an
// empty source gives the opening and this back to back, 12 bytes. The final blank is part of the
// match.
const std::string kClosing = "\r\n--> ";

// A line of 72 digits and its CR LF decide alone, whatever follows; a shorter line counts only if
// the closing comes next and the input stops there.
TEST(TestoGlifi, TheWholeFirstLineOrTheWholeShortTextDecides) {
  const struct {
    const char* why;
    // At most kInizioTesto bytes: longer texts are cut with substr, as 6 + 72 + 2 + 6 = 86 bytes
    // are to 83.
    std::string start;
    bool text;
  } cases[] = {
      {"a full first line", kOpening + digits(72) + "\r\n", true},
      {"a full line and what the text of 36 bytes has after it",
       (kOpening + digits(72) + "\r\n" + kClosing).substr(0, glificatore::kInizioTesto), true},
      {"a full line and the start of the next",
       (kOpening + digits(72) + "\r\n" + digits(80)).substr(0, glificatore::kInizioTesto), true},
      {"every glyph digit in the first line",
       kOpening + "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF" + digits(56) +
           "\r\n",
       true},
      {"the whole text of one byte", kOpening + digits(2) + kClosing, true},
      {"the whole text of 35 bytes, the longest short one", kOpening + digits(70) + kClosing, true},
      {"the whole text of an empty file", kOpening + kClosing, true},
      {"a short text with a byte after it", kOpening + digits(2) + kClosing + "x", false},
      {"the empty file's text with more after it", kOpening + kClosing + "x", false},
      {"a short text cut before its closing blank", kOpening + digits(2) + "\r\n-->", false},
      {"a short line followed by a page", kOpening + digits(8) + "\r\n-->\r\n<html>", false},
      {"a one-word comment, as pages open", kOpening + digits(8) + "\r\n", false},
      {"a lone digit", kOpening + digits(1) + kClosing, false},
      {"an odd number of digits", kOpening + digits(71) + "\r\n", false},
      {"a line longer than the encoder's", kOpening + digits(74) + "\r\n", false},
      {"a full line cut before its line end", kOpening + digits(72) + "\r", false},
      {"a full line and LF alone", kOpening + digits(72) + "\n", false},
      {"a separator in the first line", kOpening + digits(30) + "\xD0" + digits(41) + "\r\n",
       false},
      {"a byte just past the digits", kOpening + digits(71) + "\xD0\r\n", false},
      {"a byte just below them", kOpening + "\xBF" + digits(71) + "\r\n", false},
      {"line end LF alone after the opening", "<!--\n" + digits(72) + "\r\n", false},
      {"a blank before the line end", "<!-- \r\n" + digits(72) + "\r\n", false},
      {"UTF-8 text after the opening", kOpening + "\xC3\x80\xC3\x88" + kClosing, false},
      {"the opening alone", kOpening, false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A failure here leaves the whole test, so the cases after it do not run.
    ASSERT_LE(c.start.size(), glificatore::kInizioTesto) << "more than the test reads";
    EXPECT_EQ(glificatore::apre_come_testo_glifi(c.start), c.text);
  }
}

// The look reads enough to see the longest short text end: its 82 bytes and
// one more.
TEST(TestoGlifi, ReadsPastTheLongestShortText) {
  const std::string longest = kOpening + digits(70) + kClosing;
  EXPECT_EQ(longest.size(), glificatore::kTestoBreveMassimo);
  // Without the extra byte, a 35-byte source's text with more after it would look the same as one
  // that ends there.
  EXPECT_EQ(glificatore::kInizioTesto, longest.size() + 1);
  // 6 + 72 + 2 = 80 bytes, so the short text, not the full line, sets the size.
  EXPECT_GE(glificatore::kInizioTesto, kOpening.size() + 72 + 2) << "the whole first line";
}

}  // namespace
