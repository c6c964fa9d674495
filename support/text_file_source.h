// A text file's bytes as the list reads see them, whatever encoding Notepad
// saved it in: a UTF-8 byte-order mark (EF BB BF, "UTF-8 with BOM") that
// opens the file is dropped, and a file that opens with a UTF-16 mark (FF FE,
// "Unicode"; FE FF, "Unicode big endian") is read as UTF-16 and handed on as
// UTF-8, so its names are the same bytes as in a file saved as UTF-8. Any
// other file passes unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "support/input_channel.h"
#include "support/utf16_to_utf8.h"

namespace support {

class TextFileSource final : public ByteSource {
 public:
  // The UTF-16 bytes read from the file at a time.
  static constexpr std::size_t kUtf16Buffer = kHandOverSize;

  explicit TextFileSource(ByteSource& file) : file_(file) {}
  // The first call needs room for the three bytes of the longest mark.
  // Broken UTF-16 (a lone surrogate, an odd last byte) is refused with the
  // system's error number for invalid text, after the text before it.
  Chunk read(char* data, std::size_t size) override;

 private:
  enum class Encoding : std::uint8_t { unknown, bytes, utf16 };

  // The first bytes, gathered while they can still be a mark; the mark is
  // dropped and the encoding set.
  Chunk start(char* data, std::size_t size);
  Chunk read_utf16(char* data, std::size_t size);

  ByteSource& file_;
  Encoding encoding_ = Encoding::unknown;
  ByteOrder order_ = ByteOrder::little_endian;
  // UTF-16 bytes read from the file and not converted yet: as many as the
  // channel above asks at a time, so that a file saved as UTF-16 is read in
  // as few calls as any other.
  std::array<char, kUtf16Buffer> raw_{};
  std::size_t raw_begin_ = 0;
  std::size_t raw_end_ = 0;
  // The UTF-8 bytes of one character that did not fit the caller's room.
  std::array<char, 4> held_{};
  std::size_t held_begin_ = 0;
  std::size_t held_end_ = 0;
  bool ended_ = false;
};

}  // namespace support
