// The bytes of a sparse file of the in-memory platform: a size and a few
// stretches of bytes, every other byte zero. Pure: the in-memory body keeps
// the files, these functions move their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/os/memory_fs.h"

namespace support::os::memory {

// Where a file keeps the bytes written to it: offset and length.
using Window = std::pair<std::int64_t, std::int64_t>;

// Bytes from `offset` on, at most `size` of them, into `data`; the count.
[[nodiscard]] std::int64_t read_sparse(const SparseFile& file, void* data, std::size_t size,
                                       std::int64_t offset);

// Writes `size` bytes at `offset`, growing the file to their end. With
// `windows`, only the bytes inside them are kept; without, all of them.
void write_sparse(SparseFile& file, const void* data, std::size_t size, std::int64_t offset,
                  const std::vector<Window>* windows);

// Cuts or extends the file to `size` bytes; an extension is a hole.
void truncate_sparse(SparseFile& file, std::int64_t size);

}  // namespace support::os::memory
