// A channel of input lines: bytes from a source (standard input or a text
// file) taken in chunks into a buffer the channel owns, seen as a stream of
// symbols in which LF, or CR directly before LF, is one line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "support/os/os.h"

namespace support {

// The bytes the library hands over between a program and the system at a
// time, for files and the console alike: 16 KB. Every buffer of its reads
// and writes is this size or sized from it.
inline constexpr std::size_t kHandOverSize = 16384;

// Where a channel's bytes come from.
class ByteSource {
 public:
  // Up to `size` bytes: the count (0 at end of input) or the system's error.
  struct Chunk {
    std::int64_t count = 0;
    int error = 0;
  };
  virtual Chunk read(char* data, std::size_t size) = 0;

 protected:
  ~ByteSource() = default;
};

class InputChannel {
 public:
  // Symbols besides the bytes 0 to 255.
  static constexpr int kLineEnd = 256;
  static constexpr int kEnd = -1;     // end of input, once reached it stays
  static constexpr int kFailed = -2;  // the source refused the read; see error()

  InputChannel(ByteSource& source, std::size_t buffer_size);

  // The next symbol, not consumed. A CR is only known for what it is once the
  // byte after it is seen, so only a CR makes the channel read ahead; any
  // other byte is delivered without waiting for more input.
  int peek() {
    if (next_ < filled_) {
      const char c = buffer_[next_];
      if (c == '\n') return width_ = 1, kLineEnd;
      if (c != '\r') return width_ = 1, static_cast<unsigned char>(c);
      if (next_ + 1 < filled_) {
        if (buffer_[next_ + 1] == '\n') return width_ = 2, kLineEnd;
        return width_ = 1, '\r';
      }
    }
    return peek_slow();
  }

  // Consumes the symbol the last peek() returned (nothing after kEnd/kFailed).
  void advance() {
    next_ += width_;
    width_ = 0;
  }

  // Consumes the rest of the current line, its line end included, without
  // keeping it. Returns kLineEnd, kEnd (no line end before the end of input)
  // or kFailed.
  int skip_line();

  // Forgets every byte read and the end of input, for harnesses that run a
  // program's code more than once in one process on new input.
  void restart() {
    next_ = filled_ = width_ = 0;
    ended_ = false;
    error_ = 0;
  }

  // The error number of the last kFailed.
  [[nodiscard]] int error() const { return error_; }

 private:
  int peek_slow();
  // Moves the unread bytes to the front and reads more after them; false at
  // end of input or on a refusal.
  bool refill();

  ByteSource& source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t next_ = 0;    // first unread byte
  std::size_t filled_ = 0;  // end of the bytes read so far
  std::size_t width_ = 0;   // bytes of the symbol last peeked
  bool ended_ = false;
  int error_ = 0;
};

// A source reading an open handle of the platform layer (standard input or a
// file opened for reading).
class HandleSource final : public ByteSource {
 public:
  explicit HandleSource(os::Handle handle) : handle_(handle) {}
  Chunk read(char* data, std::size_t size) override;

 private:
  os::Handle handle_;
};

}  // namespace support
