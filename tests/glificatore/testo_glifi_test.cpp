// The look at a file's first bytes that tells a glyph hex text from any other
// file, at the edges of its first glyph line.
#include "glificatore/testo_glifi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string cifre(std::size_t n) { return std::string(n, '\xC5'); }

TEST(TestoGlifi, TheFirstLineDecides) {
  const std::string apertura = "<!--\r\n";
  const struct {
    const char* why;
    std::string inizio;
    bool testo;
  } cases[] = {
      {"one pair", apertura + cifre(2) + "\r\n--> ", true},
      {"a full line, as much as is looked at", apertura + cifre(72) + "\r\n", true},
      {"every glyph digit",
       apertura + "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF\r\n", true},
      {"the whole text of an empty file", "<!--\r\n\r\n--> ", true},
      {"the empty file's text with more after it", "<!--\r\n\r\n--> x", false},
      {"no digit", apertura + "\r\n", false},
      {"a lone digit", apertura + cifre(1) + "\r\n", false},
      {"an odd number of digits", apertura + cifre(71) + "\r\n", false},
      {"a line longer than the encoder's", apertura + cifre(74) + "\r\n", false},
      {"a full line cut before its line end", apertura + cifre(72) + "\r", false},
      {"a separator in the first line", apertura + "\xC0\xD0\xC1\xC2\r\n", false},
      {"a byte just past the digits", apertura + "\xC0\xD0\r\n", false},
      {"a byte just below them", apertura + "\xBF\xC0\r\n", false},
      {"line end LF alone", "<!--\n" + cifre(2) + "\r\n", false},
      {"a blank before the line end", "<!-- \r\n" + cifre(2) + "\r\n", false},
      {"UTF-8 text after the opening", apertura + "\xC3\x80\xC3\x88\r\n", false},
      {"nothing", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(glificatore::apre_come_testo_glifi(c.inizio), c.testo);
  }
}

}  // namespace
