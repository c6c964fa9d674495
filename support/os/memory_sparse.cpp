/*
 * Moves bytes in and out of a sparse file whose stretches stay in offset order, with at least one
 * byte of hole between neighbours. A write raises the size first, then merges the bytes it keeps
 * into the stretches. A read starts from zeros and lays the overlapping stretches over them.
 * Truncation relies on the order to trim the last stretch alone.
 */
#include "support/os/memory_sparse.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace support::os::memory {
namespace {

std::int64_t end_of(const Stretch& s) {
  return s.offset + static_cast<std::int64_t>(s.bytes.size());
}

// Stores `size` bytes at `offset` among the stretches, joining every stretch
// they overlap or touch into one, so that the stretches stay apart and in
// order.
void keep_bytes(std::vector<Stretch>& stretches, const char* data, std::size_t size,
                std::int64_t offset) {
  std::int64_t start = offset;
  std::int64_t end = offset + static_cast<std::int64_t>(size);
  // Strict here and inclusive below, so stretches that merely touch are joined too: 4 bytes
  // written at 4 between stretches 0-4 and 8-12 leave one stretch, 0-12.
  auto first = stretches.begin();
  while (first != stretches.end() && end_of(*first) < start) ++first;
  auto last = first;
  while (last != stretches.end() && last->offset <= end) ++last;
  if (first != last) {
    start = std::min(start, first->offset);
    end = std::max(end, end_of(*(last - 1)));
  }
  std::string joined(static_cast<std::size_t>(end - start), '\0');
  for (auto s = first; s != last; ++s)
    joined.replace(static_cast<std::size_t>(s->offset - start), s->bytes.size(), s->bytes);
  // Copied after the old stretches, so the new bytes win where they overlap; they also cover every
  // gap between the joined ones.
  joined.replace(static_cast<std::size_t>(offset - start), size, data, size);
  const auto at = stretches.erase(first, last);
  stretches.insert(at, Stretch{start, std::move(joined)});
}

}  // namespace

std::int64_t read_sparse(const SparseFile& file, void* data, std::size_t size,
                         std::int64_t offset) {
  // Keeps the difference below positive, so its unsigned cast cannot wrap.
  if (offset >= file.size) return 0;
  const auto n = static_cast<std::int64_t>(
      std::min<std::uint64_t>(size, static_cast<std::uint64_t>(file.size - offset)));
  auto* out = static_cast<char*>(data);
  std::memset(out, 0, static_cast<std::size_t>(n));
  for (const Stretch& s : file.stretches) {
    const std::int64_t from = std::max(offset, s.offset);
    const std::int64_t to = std::min(offset + n, end_of(s));
    if (from < to)
      std::memcpy(out + (from - offset), s.bytes.data() + (from - s.offset),
                  static_cast<std::size_t>(to - from));
  }
  return n;
}

void write_sparse(SparseFile& file, const void* data, std::size_t size, std::int64_t offset,
                  const std::vector<Window>* windows) {
  // A transfer of nothing changes nothing, even past the end.
  if (size == 0) return;
  const auto* bytes = static_cast<const char*>(data);
  const std::int64_t end = offset + static_cast<std::int64_t>(size);
  file.size = std::max(file.size, end);
  if (!windows) return keep_bytes(file.stretches, bytes, size, offset);
  // Ten bytes written at 95 with a window of 20 at 100 keep their last five, stored at 100; the
  // size still becomes 105.
  for (const auto& [window, length] : *windows) {
    const std::int64_t from = std::max(offset, window);
    const std::int64_t to = std::min(end, window + length);
    if (from < to)
      keep_bytes(file.stretches, bytes + (from - offset), static_cast<std::size_t>(to - from),
                 from);
  }
}

void truncate_sparse(SparseFile& file, std::int64_t size) {
  // Cut bytes must go, or a later extension would show them again instead of zeros.
  std::erase_if(file.stretches, [&](const Stretch& s) { return s.offset >= size; });
  if (!file.stretches.empty() && end_of(file.stretches.back()) > size)
    file.stretches.back().bytes.resize(
        static_cast<std::size_t>(size - file.stretches.back().offset));
  file.size = size;
}

}  // namespace support::os::memory
