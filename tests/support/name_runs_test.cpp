// The rule by which a name's bytes are UTF-8 or characters of the legacy
// code page, run on every platform: the Windows body converts each run as
// the rule cuts it, and its own test checks the names the system lists.
#include "support/os/name_runs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using support::os::first_name_run;
using support::os::utf8_sequence;

// A run as the table writes it: its bytes, and whether they are UTF-8.
struct Run {
  std::string bytes;
  bool utf8;
  friend bool operator==(const Run&, const Run&) = default;
};
void PrintTo(const Run& run, std::ostream* out) {
  *out << (run.utf8 ? "utf8 " : "legacy ") << testing::PrintToString(run.bytes);
}

// The runs of a name, from the front.
std::vector<Run> runs_of(std::string_view name) {
  std::vector<Run> runs;
  while (!name.empty()) {
    const support::os::NameRun run = first_name_run(name);
    EXPECT_GT(run.length, 0u);
    if (run.length == 0) break;
    runs.push_back({std::string(name.substr(0, run.length)), run.utf8});
    name.remove_prefix(run.length);
  }
  return runs;
}

struct NameCase {
  const char* why;
  std::string name;
  std::vector<Run> runs;
};

const NameCase kNames[] = {
    {"plain ASCII is one UTF-8 run", "dati.bin", {{"dati.bin", true}}},
    {"UTF-8 letters stay in the run", "perch\xC3\xA9.bin", {{"perch\xC3\xA9.bin", true}}},
    {"UTF-8 beyond the basic plane", "\xF0\x9F\x98\x80.txt", {{"\xF0\x9F\x98\x80.txt", true}}},
    {"a Windows-1252 letter between ASCII",
     "perch\xE9.bin",
     {{"perch", true}, {"\xE9", false}, {".bin", true}}},
    {"legacy bytes side by side are one run", "\x80\xA3\xE9", {{"\x80\xA3\xE9", false}}},
    {"a lone continuation byte after UTF-8, as when a lead byte was replaced",
     "perch\xC3\xA9.gl.\xA9"
     "2345",
     {{"perch\xC3\xA9.gl.", true}, {"\xA9", false}, {"2345", true}}},
    {"a legacy letter and then UTF-8: each run as it is",
     "caff\xE8 gi\xC3\xA0",
     {{"caff", true}, {"\xE8", false}, {" gi\xC3\xA0", true}}},
    {"a lead byte cut off at the end", "nome\xC3", {{"nome", true}, {"\xC3", false}}},
    {"a lead byte whose sequence is cut by ASCII",
     "a\xE2\x82z",
     {{"a", true}, {"\xE2\x82", false}, {"z", true}}},
    {"a surrogate written as UTF-8 is not UTF-8",
     "\xED\xA0\x80.txt",
     {{"\xED\xA0\x80", false}, {".txt", true}}},
    {"the last code point before the surrogates is UTF-8",
     "\xED\x9F\xBF",
     {{"\xED\x9F\xBF", true}}},
    {"overlong forms are not UTF-8",
     "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF",
     {{"\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF", false}}},
    {"the shortest three- and four-byte forms are UTF-8",
     "\xE0\xA0\x80\xF0\x90\x80\x80",
     {{"\xE0\xA0\x80\xF0\x90\x80\x80", true}}},
    {"U+10FFFF is UTF-8, what lies above is not",
     "\xF4\x8F\xBF\xBF\xF4\x90\x80\x80",
     {{"\xF4\x8F\xBF\xBF", true}, {"\xF4\x90\x80\x80", false}}},
    {"bytes F5 to FF start nothing", "\xF5\xFF", {{"\xF5\xFF", false}}},
};

TEST(NameRuns, CutTheNameAsTheRuleSays) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(runs_of(c.name), c.runs);
  }
}

// Every sequence of one to four bytes, checked against a decoder written
// another way: from the code point, the one encoding it must have.
TEST(NameRuns, Utf8SequencesAgreeWithTheEncodingOfEachCodePoint) {
  auto encode = [](char32_t cp) {
    std::string out;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
  };
  std::size_t valid = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    const std::string bytes = encode(cp);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    ASSERT_EQ(utf8_sequence(bytes), surrogate ? 0 : bytes.size())
        << std::hex << static_cast<std::uint32_t>(cp);
    if (!surrogate) ++valid;
    // No proper prefix of a sequence is a sequence of that length.
    for (std::size_t k = 1; k < bytes.size(); ++k)
      ASSERT_EQ(utf8_sequence(std::string_view(bytes).substr(0, k)), 0u)
          << std::hex << static_cast<std::uint32_t>(cp);
  }
  EXPECT_EQ(valid, 0x110000u - 0x800u);
  // Every two-byte string: well-formed exactly when it encodes U+0080..U+07FF,
  // or is two ASCII bytes (of which the first alone is taken).
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned b = 0; b < 256; ++b) {
      const char pair[2] = {static_cast<char>(a), static_cast<char>(b)};
      const std::size_t length = utf8_sequence({pair, 2});
      const bool two = a >= 0xC2 && a <= 0xDF && b >= 0x80 && b <= 0xBF;
      ASSERT_EQ(length, a < 0x80 ? 1u : (two ? 2u : 0u)) << a << " " << b;
    }
}

}  // namespace
