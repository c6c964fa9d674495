// An input source over a string, delivered in chunks of a chosen size, with
// an optional refusal after a number of bytes, for tests of the readers.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/input_channel.h"

namespace testing_support {

class StringSource final : public support::ByteSource {
 public:
  explicit StringSource(std::string bytes, std::size_t chunk = 1 << 20)
      : bytes_(std::move(bytes)), pieces_{chunk} {}
  // Delivered in pieces of these sizes in turn, as a pipe or a slow disk
  // hands its bytes over.
  StringSource(std::string bytes, std::vector<std::size_t> pieces)
      : bytes_(std::move(bytes)), pieces_(std::move(pieces)) {}

  // After `offset` bytes have been delivered, every read fails with `error`.
  void refuse_after(std::size_t offset, int error) {
    refuse_at_ = offset;
    error_ = error;
  }

  Chunk read(char* data, std::size_t size) override {
    ++reads_;
    if (next_ >= refuse_at_) return {-1, error_};
    const std::size_t piece = pieces_[(reads_ - 1) % pieces_.size()];
    std::size_t n = std::min({size, piece, bytes_.size() - next_, refuse_at_ - next_});
    std::memcpy(data, bytes_.data() + next_, n);
    next_ += n;
    return {static_cast<std::int64_t>(n), 0};
  }

  [[nodiscard]] std::size_t delivered() const { return next_; }
  [[nodiscard]] std::size_t reads() const { return reads_; }

 private:
  std::string bytes_;
  std::vector<std::size_t> pieces_;
  std::size_t next_ = 0;
  std::size_t refuse_at_ = static_cast<std::size_t>(-1);
  int error_ = 0;
  std::size_t reads_ = 0;
};

}  // namespace testing_support
