#include "support/text_file_source.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#include "support/os/os.h"

namespace support {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kLittleEndianMark = "\xFF\xFE";
constexpr std::string_view kBigEndianMark = "\xFE\xFF";

// Whether the first bytes of a file may still grow into a mark.
bool may_become_a_mark(std::string_view first) {
  return kUtf8Mark.starts_with(first) || kLittleEndianMark.starts_with(first) ||
         kBigEndianMark.starts_with(first);
}

}  // namespace

ByteSource::Chunk TextFileSource::read(char* data, std::size_t size) {
  switch (encoding_) {
    case Encoding::unknown:
      return start(data, size);
    case Encoding::bytes:
      return file_.read(data, size);
    case Encoding::utf16:
      return read_utf16(data, size);
  }
  return {};
}

ByteSource::Chunk TextFileSource::start(char* data, std::size_t size) {
  assert(size >= kUtf8Mark.size());
  // A read may give fewer bytes than asked: the first ones are gathered
  // while they can still be a mark. No more is asked than the UTF-16 buffer
  // holds, since after a UTF-16 mark everything gathered moves there.
  const std::size_t first_room = std::min(size, raw_.size());
  std::size_t held = 0;
  Chunk chunk;
  do {
    chunk = file_.read(data + held, first_room - held);
    if (chunk.error != 0) {
      if (held == 0) return chunk;
      break;
    }
    held += static_cast<std::size_t>(chunk.count);
  } while (chunk.count > 0 && held < kUtf8Mark.size() &&
           may_become_a_mark(std::string_view(data, held)));
  const std::string_view first(data, held);
  if (first.starts_with(kLittleEndianMark) || first.starts_with(kBigEndianMark)) {
    // The rest of what came is UTF-16 to convert; a refusal that stopped the
    // gathering comes back at the next read of the file.
    encoding_ = Encoding::utf16;
    order_ = first.starts_with(kBigEndianMark) ? ByteOrder::big_endian : ByteOrder::little_endian;
    raw_end_ = held - 2;
    std::memcpy(raw_.data(), data + 2, raw_end_);
    return read_utf16(data, size);
  }
  encoding_ = Encoding::bytes;
  if (first.starts_with(kUtf8Mark)) {
    held -= kUtf8Mark.size();
    std::memmove(data, data + kUtf8Mark.size(), held);
    if (held == 0) return file_.read(data, size);
  }
  return {static_cast<std::int64_t>(held), 0};
}

ByteSource::Chunk TextFileSource::read_utf16(char* data, std::size_t size) {
  for (;;) {
    if (held_begin_ < held_end_) {
      // The rest of a character that did not fit last time.
      const std::size_t n = std::min(size, held_end_ - held_begin_);
      std::memcpy(data, held_.data() + held_begin_, n);
      held_begin_ += n;
      return {static_cast<std::int64_t>(n), 0};
    }
    const Utf16Step step =
        utf16_to_utf8(raw_.data() + raw_begin_, raw_end_ - raw_begin_, order_, data, size);
    raw_begin_ += step.consumed;
    if (step.produced > 0) return {static_cast<std::int64_t>(step.produced), 0};
    if (step.invalid) return {-1, os::invalid_text_error()};
    if (size > 0 && size < held_.size()) {
      // No room for the next character: convert it aside, hand on a part.
      const Utf16Step aside = utf16_to_utf8(raw_.data() + raw_begin_, raw_end_ - raw_begin_, order_,
                                            held_.data(), held_.size());
      if (aside.produced > 0) {
        raw_begin_ += aside.consumed;
        held_begin_ = 0;
        held_end_ = aside.produced;
        continue;
      }
    }
    if (ended_) {
      // What is left is no whole character: an odd byte, or a high
      // surrogate the file ends after.
      if (raw_begin_ < raw_end_) return {-1, os::invalid_text_error()};
      return {0, 0};
    }
    // More bytes from the file, after the few left unconverted.
    const std::size_t left = raw_end_ - raw_begin_;
    std::memmove(raw_.data(), raw_.data() + raw_begin_, left);
    raw_begin_ = 0;
    raw_end_ = left;
    const Chunk chunk = file_.read(raw_.data() + raw_end_, raw_.size() - raw_end_);
    if (chunk.error != 0) return chunk;
    if (chunk.count == 0) ended_ = true;
    raw_end_ += static_cast<std::size_t>(chunk.count);
  }
}

}  // namespace support
