// Fixed-length texts: a value is cut or padded to the length, and the
// trimmed view drops exactly the trailing blanks, however many padding words
// and odd bytes they span.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/text.h"

namespace {

// What trimmed() must give: the value cut to N bytes, without trailing blanks.
template <std::size_t N>
std::string_view expected_trim(std::string_view value) {
  value = value.substr(0, N);
  const std::size_t last = value.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : value.substr(0, last + 1);
}

const std::string kValues[] = {
    "",
    "a",
    "a b",
    "nome.txt",                   // exactly one word of eight bytes
    "x       y",                  // eight blanks inside, then the last byte
    "abcdefgh       ",            // a full word, then seven blanks
    "        x",                  // leading blanks stay
    "        ",                   // blanks only
    std::string(255, 'z'),        // one short of a 256-byte text
    std::string(256, 'z'),        // a full 256-byte text
    std::string(300, 'z'),        // cut to the length
    std::string(247, 'q') + "r",  // the last byte alone in the last word
};

template <std::size_t N>
void check_all() {
  for (const std::string& value : kValues) {
    const support::Text<N> text(value);
    EXPECT_EQ(text.trimmed(), expected_trim<N>(value)) << "N=" << N << " value of "
                                                       << value.size() << " bytes";
    EXPECT_EQ(text.view().size(), N);
  }
}

TEST(Text, TrimmedDropsExactlyTheTrailingBlanks) {
  check_all<1>();
  check_all<4>();
  check_all<8>();
  check_all<9>();
  check_all<17>();
  check_all<256>();
}

}  // namespace
