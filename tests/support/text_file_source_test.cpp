// A text file's bytes as the reads see them: a UTF-8 byte-order mark that
// opens the file is dropped, whatever the size of the chunks the file comes
// in; every other byte, a mark later in the file included, passes.
#include <gtest/gtest.h>

#include <string>

#include "string_source.h"
#include "support/input_channel.h"

namespace {

using support::ByteSource;
using support::TextFileSource;
using testing_support::StringSource;

const std::string kMark = "\xEF\xBB\xBF";

// Every byte the source gives, read in calls of up to 8 bytes, until its end
// or its refusal ("<refused N>" then stands at the end).
std::string all_of(ByteSource& source) {
  std::string got;
  for (;;) {
    char data[8];
    const ByteSource::Chunk chunk = source.read(data, sizeof data);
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
      {"UTF-16 keeps its mark: it is not UTF-8", std::string("\xFF\xFE" "1\0", 4),
       std::string("\xFF\xFE" "1\0", 4)},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {1, 2, 3, 4, 16384}) {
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

}  // namespace
