// A program's run-time sized array (index range 1 to size), allocated once
// and kept until the run ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "support/run.h"

namespace support {

template <class T>
class Array {
 public:
  // Allocates `count` elements. Without a status result a failure ends the
  // run: "Array already allocated", or the allocation diagnostic.
  void allocate(Loc at, std::uint64_t count) {
    if (data_) fatal(at, {}, "Array already allocated");
    data_ = static_cast<T*>(allocate_array(at, count, sizeof(T)));
    size_ = static_cast<std::size_t>(count);
  }

  [[nodiscard]] bool allocated() const { return data_ != nullptr; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] std::span<T> span() { return {data_, size_}; }
  [[nodiscard]] std::span<const T> span() const { return {data_, size_}; }
  // Element numbers count from 1, as the programs count them.
  T& operator()(std::size_t element) { return data_[element - 1]; }
  const T& operator()(std::size_t element) const { return data_[element - 1]; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace support
