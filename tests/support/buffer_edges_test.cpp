// The reading layers at the sizes their callers use: the text-file source
// under the channel of a text file (its UTF-16 buffer of kUtf16Buffer bytes
// under a channel of kFileBuffer), the channel itself (kFileBuffer for files,
// kConsoleChunk for the console), and the list read over it. Every case runs
// with the file handing its bytes over whole, in short uneven pieces and in
// pieces just under and over a buffer, and the texts' sizes sit at each
// buffer's edge (n-1, n, n+1). The sizes come from the library's own names,
// so that a change of one moves the edges tested with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "string_source.h"
#include "support/file_entry.h"
#include "support/line_in.h"
#include "support/list_tokenizer.h"
#include "support/text_file_source.h"

namespace {

using support::InputChannel;
using support::kConsoleChunk;
using support::kFileBuffer;
using support::ReadOutcome;
using support::Target;
using support::TextFileSource;
using testing_support::StringSource;

// The sizes of the channel's buffer, for files and for the console.
const std::set<std::size_t> kChannelSizes = {kFileBuffer, kConsoleChunk};

// Whole reads, short uneven pieces, and pieces one byte short of each
// buffer (the channels' and the text-file source's UTF-16 one) and one byte
// over.
std::vector<std::vector<std::size_t>> pieces_at_the_edges() {
  std::set<std::size_t> buffers = kChannelSizes;
  buffers.insert(TextFileSource::kUtf16Buffer);
  std::vector<std::vector<std::size_t>> pieces = {{kFileBuffer}, {1, 4093, 2, kFileBuffer - 3, 7}};
  for (const std::size_t n : buffers) {
    pieces.push_back({n - 1});
    pieces.push_back({n + 1});
  }
  return pieces;
}

const std::vector<std::vector<std::size_t>> kPieces = pieces_at_the_edges();

std::string pieces_name(const std::vector<std::size_t>& pieces) {
  std::string name = "pieces of";
  for (const std::size_t piece : pieces) {
    name += ' ';
    name += std::to_string(piece);
  }
  return name;
}

// A text and its UTF-16 units, made of the same characters.
struct Text {
  std::string utf8;
  std::u16string utf16;
};

// A text of exactly `size` UTF-8 bytes, in CR LF lines: ASCII only, or with
// characters of two, three and four bytes (a surrogate pair in UTF-16).
Text text_of(std::size_t size, bool ascii) {
  struct Character {
    const char* utf8;
    const char16_t* utf16;
  };
  static const Character kMixed[] = {{"a", u"a"},
                                     {"\xC3\xA8", u"\u00e8"},
                                     {"\xE2\x82\xAC", u"\u20ac"},
                                     {"\xF0\x9F\x98\x80", u"\U0001F600"},
                                     {"7", u"7"},
                                     {"\r\n", u"\r\n"}};
  static const Character kAscii[] = {{"a", u"a"}, {"b", u"b"}, {"7", u"7"}, {"\r\n", u"\r\n"}};
  Text text;
  for (std::size_t i = 0;; ++i) {
    const Character& c = ascii ? kAscii[i % 4] : kMixed[(i * 7 + i / 5) % 6];
    if (text.utf8.size() + std::char_traits<char>::length(c.utf8) > size) break;
    text.utf8 += c.utf8;
    text.utf16 += c.utf16;
  }
  const std::size_t fill = size - text.utf8.size();
  text.utf8.append(fill, 'x');
  text.utf16.append(fill, u'x');
  return text;
}

// The bytes of a file saved in one of the encodings Notepad offers.
enum class Saved { plain, utf8_mark, little_endian, big_endian };

std::string saved(const Text& text, Saved as) {
  switch (as) {
    case Saved::plain:
      return text.utf8;
    case Saved::utf8_mark:
      return "\xEF\xBB\xBF" + text.utf8;
    case Saved::little_endian:
    case Saved::big_endian: {
      const bool little = as == Saved::little_endian;
      std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
      for (const char16_t unit : text.utf16) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
      }
      return bytes;
    }
  }
  return {};
}

// Every symbol of the channel to its end: a line end as "\r\n" (the texts
// hold no lone LF), a refusal as "<refused N>".
std::string symbols_of(InputChannel& in) {
  std::string got;
  for (int symbol = in.peek(); symbol != InputChannel::kEnd; in.advance(), symbol = in.peek()) {
    if (symbol == InputChannel::kFailed)
      return got + "<refused " + std::to_string(in.error()) + ">";
    if (symbol == InputChannel::kLineEnd)
      got += "\r\n";
    else
      got += static_cast<char>(symbol);
  }
  return got;
}

TEST(BufferEdges, TextFileSourceUnderTheChannelOfATextFile) {
  // Sizes of the text in UTF-8 bytes: at the edge of the UTF-16 buffer (an
  // ASCII text of u - 1 characters and the mark fill it), at half of it, at
  // the channel's edge, and four times past it.
  const std::size_t u = TextFileSource::kUtf16Buffer / 2;
  const std::size_t n = kFileBuffer;
  const std::size_t sizes[] = {0, 1,     u / 2 - 1, u / 2, u / 2 + 1, u - 2,     u - 1,
                               u, u + 1, n - 1,     n,     n + 1,     2 * n + 1, 4 * n};
  const struct {
    Saved as;
    const char* name;
  } encodings[] = {{Saved::plain, "no mark"},
                   {Saved::utf8_mark, "UTF-8 with its mark"},
                   {Saved::little_endian, "UTF-16 LE"},
                   {Saved::big_endian, "UTF-16 BE"}};
  for (const auto& encoding : encodings) {
    for (const bool ascii : {true, false}) {
      for (const std::size_t size : sizes) {
        const Text text = text_of(size, ascii);
        for (const auto& pieces : kPieces) {
          SCOPED_TRACE(std::string(encoding.name) + (ascii ? ", ASCII" : ", mixed") + ", " +
                       std::to_string(size) + " bytes, " + pieces_name(pieces));
          StringSource file(saved(text, encoding.as), pieces);
          TextFileSource source(file);
          InputChannel in(source, kFileBuffer);
          EXPECT_EQ(symbols_of(in), text.utf8);
        }
      }
    }
  }
}

// A line of `length` bytes and its line end, then a short line: the first
// line end lands on each side of the channel's edge, a CR LF across it too.
TEST(BufferEdges, InputChannelLineEndsAtItsEdge) {
  for (const std::size_t n : kChannelSizes) {
    for (const std::size_t length : {n - 3, n - 2, n - 1, n, n + 1}) {
      for (const char* end : {"\r\n", "\n"}) {
        const std::string line(length, 'r');
        const std::string input = line + end + "dopo\r\n";
        for (const auto& pieces : kPieces) {
          SCOPED_TRACE(std::to_string(n) + " bytes of buffer, " + std::to_string(length) +
                       " bytes before " + (end[0] == '\r' ? "CR LF, " : "LF, ") +
                       pieces_name(pieces));
          StringSource whole(input, pieces);
          InputChannel in(whole, n);
          EXPECT_EQ(symbols_of(in), line + "\r\ndopo\r\n");

          StringSource skipped(input, pieces);
          InputChannel next(skipped, n);
          EXPECT_EQ(next.skip_line(), InputChannel::kLineEnd);
          EXPECT_EQ(symbols_of(next), "dopo\r\n");
        }
      }
    }
  }
}

// A list read of an integer and a text of 8 bytes whose values, or the tail
// of the line it drops, cross the channel's edge; then the next line. A
// read refused while the tail is dropped fails the list read: the next read
// would otherwise start inside the dropped line.
TEST(BufferEdges, ListReadAcrossTheChannelsEdge) {
  for (const std::size_t n : kChannelSizes) {
    const struct {
      const char* why;
      std::string input;
      std::size_t refused_at;  // bytes handed over before a refused read
      std::int32_t code;
      std::string values;  // "integer|text" after the read
    } cases[] = {
        {"an integer across the edge", std::string(n - 2, ' ') + "1234 'testo'\n5\n", SIZE_MAX, 0,
         "1234|testo   "},
        {"a quoted text across the edge",
         std::string("7").append(n - 5, ' ').append("'abcdefgh'\n5\n"), SIZE_MAX, 0, "7|abcdefgh"},
        {"a value ending at the edge", std::string(n - 4, ' ') + "1234,'t'\n5\n", SIZE_MAX, 0,
         "1234|t       "},
        {"a dropped tail across the edge", "8 'a' " + std::string(n, 'z') + "\n5\n", SIZE_MAX, 0,
         "8|a       "},
        {"a dropped tail ending at n-1", "8 'a' " + std::string(n - 7, 'z') + "\n5\n", SIZE_MAX, 0,
         "8|a       "},
        {"a dropped tail ending at n", "8 'a' " + std::string(n - 6, 'z') + "\n5\n", SIZE_MAX, 0,
         "8|a       "},
        {"a dropped tail ending at n+1", "8 'a' " + std::string(n - 5, 'z') + "\n5\n", SIZE_MAX, 0,
         "8|a       "},
        {"a read refused in the dropped tail", "8 'a' " + std::string(n, 'z') + "\n5\n", n, 11,
         "8|a       "},
        {"a read refused in a dropped tail of n+1 bytes",
         "8 'a' " + std::string(n - 5, 'z') + "\n5\n", n, 11, "8|a       "},
    };
    for (const auto& c : cases) {
      for (const auto& pieces : kPieces) {
        SCOPED_TRACE(std::to_string(n) + " bytes of buffer, " + c.why + ", " + pieces_name(pieces));
        StringSource source(c.input, pieces);
        if (c.refused_at != SIZE_MAX) source.refuse_after(c.refused_at, 11);
        InputChannel in(source, n);
        std::int32_t number = 0;
        std::string text(8, '?');
        const Target targets[] = {Target::integer(number), Target::text(text.data(), text.size())};
        const ReadOutcome outcome = support::list_read(in, targets);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.refused, c.code > 0);
        EXPECT_EQ(std::to_string(number) + "|" + text, c.values);
        if (c.code == 0) {
          const Target next[] = {Target::integer(number)};
          EXPECT_EQ(support::list_read(in, next).code, 0);
          EXPECT_EQ(number, 5);
        }
      }
    }
  }
}

}  // namespace
