// The buffer of an input channel and the line-skipping path.
#include "support/input_channel.h"

#include <cstring>

#include "support/os/os.h"

namespace support {

InputChannel::InputChannel(ByteSource& source, std::size_t buffer_size)
    : source_(source), buffer_(new char[buffer_size]), capacity_(buffer_size) {}

bool InputChannel::refill() {
  if (ended_) return false;
  const std::size_t unread = filled_ - next_;
  if (unread > 0 && next_ > 0) std::memmove(buffer_.get(), buffer_.get() + next_, unread);
  next_ = 0;
  filled_ = unread;
  const ByteSource::Chunk chunk = source_.read(buffer_.get() + filled_, capacity_ - filled_);
  if (chunk.error != 0) {
    error_ = chunk.error;
    return false;
  }
  if (chunk.count == 0) {
    ended_ = true;
    return false;
  }
  filled_ += static_cast<std::size_t>(chunk.count);
  return true;
}

int InputChannel::peek_slow() {
  // Nothing is buffered, or only a CR whose next byte is not read yet.
  for (;;) {
    if (refill()) {
      if (next_ + 1 < filled_ || buffer_[next_] != '\r') return peek();
      continue;
    }
    if (!ended_) return width_ = 0, kFailed;
    if (next_ == filled_) return width_ = 0, kEnd;
    // A CR as the very last byte of the input is an ordinary byte.
    return width_ = 1, '\r';
  }
}

int InputChannel::skip_line() {
  width_ = 0;
  for (;;) {
    const void* lf = std::memchr(buffer_.get() + next_, '\n', filled_ - next_);
    if (lf) {
      next_ = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.get()) + 1;
      return kLineEnd;
    }
    next_ = filled_;  // nothing of this chunk is kept
    if (!refill()) return ended_ ? kEnd : kFailed;
  }
}

ByteSource::Chunk HandleSource::read(char* data, std::size_t size) {
  const os::Result result = os::read(handle_, data, size);
  return {result.value, result.error};
}

}  // namespace support
