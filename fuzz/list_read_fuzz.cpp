// Feeds any bytes to the readers: the first bytes choose the variables, the
// chunk size of the source and the kind of each read; the rest is the input.
// Every read must end in a value or in one of the documented outcomes, and a
// run of reads must reach the end of input without stalling.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/file_entry.h"
#include "support/list_tokenizer.h"

namespace {

class BytesSource final : public support::ByteSource {
 public:
  BytesSource(const std::uint8_t* data, std::size_t size, std::size_t chunk)
      : data_(data), size_(size), chunk_(chunk) {}
  Chunk read(char* out, std::size_t room) override {
    std::size_t n = size_ - next_;
    if (n > room) n = room;
    if (n > chunk_) n = chunk_;
    std::memcpy(out, data_ + next_, n);
    next_ += n;
    return {static_cast<std::int64_t>(n), 0};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t chunk_;
  std::size_t next_ = 0;
};

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Byte 0: four variables, two bits each (integer, or text of 1, 4 or 9 bytes).
  // Byte 1: the chunk size (low 4 bits), how many variables are read (bits 4
  // and 5), and the channel's buffer (bit 6): a few chunks, or the 16 KB the
  // files and the console use, then filled by chunks of up to 16 KB whose
  // uneven sizes cross its edge at every place.
  // Byte 2: which of eight reads in turn are list reads (bit clear) and
  // which are line or empty reads (bit set).
  const std::uint8_t layout = data[0];
  const bool full_buffer = (data[1] & 0x40) != 0;
  const std::size_t chunk = ((data[1] & 15) + 1) * (full_buffer ? 1021 : 1);
  const std::size_t count = 1 + ((data[1] >> 4) & 3);
  const std::uint8_t kinds = data[2];
  data += 3;
  size -= 3;

  std::int32_t integers[4] = {};
  std::string texts[4];
  std::vector<support::Target> targets;
  const std::size_t widths[4] = {0, 1, 4, 9};
  for (int i = 0; i < 4; ++i) {
    const std::size_t width = widths[(layout >> (2 * i)) & 3];
    if (width == 0) {
      targets.push_back(support::Target::integer(integers[i]));
    } else {
      texts[i].assign(width, '#');
      targets.push_back(support::Target::text(texts[i].data(), width));
    }
  }

  BytesSource source(data, size, chunk);
  support::InputChannel in(source, full_buffer ? support::kFileBuffer : 2 + chunk * 3);
  // Each read that does not report the end consumes at least one byte.
  for (std::size_t round = 0; round <= size + 1; ++round) {
    support::ReadOutcome outcome;
    switch (((kinds >> (round % 8)) & 1) ? 1 + round % 2 : 0) {
      case 0:
        outcome = support::list_read(in, {targets.data(), count});
        break;
      case 1: {
        char line[5];
        outcome = support::line_read(in, line, sizeof line);
        break;
      }
      default:
        outcome = support::empty_read(in);
        break;
    }
    check(outcome.code == 0 || outcome.code == -1 || outcome.code == 208);
    check((outcome.code == 0) == (outcome.error_text.empty() && !outcome.refused));
    for (int i = 0; i < 4; ++i) check(texts[i].size() == widths[(layout >> (2 * i)) & 3]);
    if (outcome.code == -1) return 0;
  }
  check(false);  // the input never came to its end
  return 0;
}
