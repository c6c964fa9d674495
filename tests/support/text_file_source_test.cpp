// A text file's bytes as the reads see them: a UTF-8 byte-order mark that
// opens the file is dropped, and a file that opens with a UTF-16 mark comes
// out as UTF-8, whatever the size of the chunks the file comes in and of the
// room the reader gives; every other byte, a mark later in the file
// included, passes.
#include "support/text_file_source.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "string_source.h"
#include "support/os/os.h"

namespace {

using support::ByteSource;
using support::TextFileSource;
using testing_support::StringSource;

const std::string kMark = "\xEF\xBB\xBF";

// Every byte the source gives, read in calls of up to `room` bytes (8 by
// default), until its end or its refusal ("<refused N>" then stands at the
// end).
std::string all_of(ByteSource& source, std::size_t room = 8) {
  std::string got;
  for (bool first = true;; first = false) {
    char data[8];
    const ByteSource::Chunk chunk = source.read(data, first ? sizeof data : room);
    if (chunk.error != 0) return got + "<refused " + std::to_string(chunk.error) + ">";
    if (chunk.count == 0) return got;
    got.append(data, static_cast<std::size_t>(chunk.count));
  }
}

TEST(TextFileSource, DropsOnlyAMarkThatOpensTheFile) {
  const struct {
    const char* why;
    std::string file;
    std::string text;
  } cases[] = {
      {"Notepad's UTF-8 with BOM", kMark + "1\r\n\"a.bin\"\r\n", "1\r\n\"a.bin\"\r\n"},
      {"no mark", "1\r\n", "1\r\n"},
      {"an empty file", "", ""},
      {"the mark alone", kMark, ""},
      {"two marks: the second is text", kMark + kMark + "1", kMark + "1"},
      {"a mark after the first byte is text", " " + kMark, " " + kMark},
      {"the first two bytes of a mark, then the end", "\xEF\xBB", "\xEF\xBB"},
      {"the first two bytes of a mark, then other text", "\xEF\xBBx1", "\xEF\xBBx1"},
      {"a lone first byte", "\xEF", "\xEF"},
      {"a UTF-16 mark's first byte alone is text", "\xFF", "\xFF"},
      {"a UTF-16 mark's first byte, then other text",
       "\xFE"
       "1",
       "\xFE"
       "1"},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk :
         std::to_array<std::size_t>({1, 2, 3, 4, support::kHandOverSize})) {
      SCOPED_TRACE(std::string(c.why) + ", chunks of " + std::to_string(chunk));
      StringSource file(c.file, chunk);
      TextFileSource text(file);
      EXPECT_EQ(all_of(text), c.text);
    }
  }
}

TEST(TextFileSource, ARefusalIsStillTold) {
  // The file comes a byte at a time. Bytes gathered while they could still
  // be the mark come before the refusal; the whole mark never does.
  const struct {
    std::size_t refused_at;
    std::string got;
  } cases[] = {
      {0, "<refused 5>"},
      {1, "\xEF<refused 5>"},
      {3, "<refused 5>"},
      {5, "12<refused 5>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("refused after " + std::to_string(c.refused_at) + " bytes");
    StringSource file(kMark + "12", 1);
    file.refuse_after(c.refused_at, 5);
    TextFileSource text(file);
    EXPECT_EQ(all_of(text), c.got);
  }
}

// UTF-16 as Notepad saves it ("Unicode", "Unicode big endian"): converted to
// UTF-8, CR LF and all, however the file is cut into chunks and however
// little room each read gives; broken UTF-16 is refused after the text
// before it.
std::string little_endian(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string big_endian(std::u16string_view text) {
  std::string bytes = "\xFE\xFF";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

TEST(TextFileSource, ReadsUtf16AsUtf8) {
  const std::string refused = "<refused " + std::to_string(support::os::invalid_text_error()) + ">";
  const struct {
    const char* why;
    std::string file;
    std::string text;
  } cases[] = {
      {"a pilot file saved as Unicode", little_endian(u"0\r\n\"caff\u00e8.bin\" \".x\"\r\n"),
       "0\r\n\"caff\xC3\xA8.bin\" \".x\"\r\n"},
      {"the same saved as Unicode big endian", big_endian(u"0\r\n\"caff\u00e8.bin\" \".x\"\r\n"),
       "0\r\n\"caff\xC3\xA8.bin\" \".x\"\r\n"},
      {"the mark alone", little_endian(u""), ""},
      {"one, two, three and four UTF-8 bytes", little_endian(u"a\u00e9\u20ac\U0001F600"),
       "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"the highest character", big_endian(u"\U0010FFFF"), "\xF4\x8F\xBF\xBF"},
      {"a mark later in the file is text", little_endian(u"1\uFEFF"), "1\xEF\xBB\xBF"},
      {"an odd last byte", little_endian(u"12") + "3", "12" + refused},
      {"a low surrogate alone",
       little_endian(u"1") + std::string("\x00\xDC", 2) + little_endian(u"2").substr(2),
       "1" + refused},
      {"a high surrogate before a letter",
       big_endian(u"1") + std::string("\xD8\x3D\x00"
                                      "2",
                                      4),
       "1" + refused},
      {"a high surrogate at the end", little_endian(u"12") + "\x3D\xD8", "12" + refused},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk :
         std::to_array<std::size_t>({1, 2, 3, 5, support::kHandOverSize})) {
      for (const std::size_t room : {1, 2, 3, 8}) {
        SCOPED_TRACE(std::string(c.why) + ", chunks of " + std::to_string(chunk) + ", room " +
                     std::to_string(room));
        StringSource file(c.file, chunk);
        TextFileSource text(file);
        EXPECT_EQ(all_of(text, room), c.text);
      }
    }
  }
}

}  // namespace
