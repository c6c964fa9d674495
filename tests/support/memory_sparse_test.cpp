// The sparse files of the in-memory platform against a plain string of the
// same bytes: writes that overlap, touch or fall between stretches, writes
// kept only inside windows, and cuts, read back at every offset.
#include "support/os/memory_sparse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace memory = support::os::memory;

// The whole file as one string, through reads of 3 bytes at a time.
std::string all_of(const memory::SparseFile& file) {
  std::string bytes;
  // The offset advances by 3 even after a short read, so a read may fall short only at the end of
  // the file: 5 bytes come back as 3, 2, then 0. A read stopping early at a hole would lose bytes
  // and fail the comparison.
  for (std::int64_t at = 0;; at += 3) {
    char piece[3];
    const std::int64_t n = memory::read_sparse(file, piece, sizeof piece, at);
    if (n == 0) return bytes;
    bytes.append(piece, static_cast<std::size_t>(n));
  }
}

struct Write {
  std::int64_t offset;
  std::string bytes;
};

TEST(MemorySparse, ReadsBackWhatWasWrittenWithHolesAsZeros) {
  const struct {
    const char* why;
    std::vector<Write> writes;
    std::string file;
    std::size_t stretches;
  } cases[] = {
      {"one write past a hole", {{4, "ab"}}, std::string(4, '\0') + "ab", 1},
      {"two apart stay two", {{0, "a"}, {3, "b"}}, std::string("a\0\0b", 4), 2},
      {"touching ones join", {{0, "ab"}, {2, "cd"}}, "abcd", 1},
      {"a later write over an earlier one wins", {{0, "abcd"}, {1, "XY"}}, "aXYd", 1},
      {"a write across two stretches joins all three",
       {{0, "ab"}, {5, "ef"}, {1, "XYZWV"}},
       "aXYZWVf",
       1},
      {"a write before the first one", {{4, "cd"}, {0, "ab"}}, std::string("ab\0\0cd", 6), 2},
      {"nothing written past the end changes nothing", {{0, "ab"}, {9, ""}}, "ab", 1},
  };
  // Writes apply in table order, and the null windows keep every byte. In the three-way case XYZWV
  // covers offsets 1 to 5, overlapping both "ab" and "ef".
  for (const auto& c : cases) {
    memory::SparseFile file;
    for (const Write& w : c.writes)
      memory::write_sparse(file, w.bytes.data(), w.bytes.size(), w.offset, nullptr);
    EXPECT_EQ(all_of(file), c.file) << c.why;
    // The bytes read back alike whether or not neighbours were joined, so the count is checked
    // separately.
    EXPECT_EQ(file.stretches.size(), c.stretches) << c.why;
  }
}

TEST(MemorySparse, KeepsOnlyTheWindowsButCountsEveryByte) {
  memory::SparseFile file;
  const std::vector<memory::Window> windows = {{2, 3}, {10, 2}};
  const std::string text = "0123456789abcdef";
  // Pieces of 5 bytes cross the window edges: the first keeps only "234", the second nothing, the
  // third only "ab". The last single byte is dropped but still brings the size to 16.
  for (std::size_t at = 0; at < text.size(); at += 5)
    memory::write_sparse(file, text.data() + at, std::min<std::size_t>(5, text.size() - at),
                         static_cast<std::int64_t>(at), &windows);
  EXPECT_EQ(file.size, 16);
  // The literal is split because "\0" followed by digits would be read as a longer octal escape,
  // and the explicit length keeps the zero bytes.
  EXPECT_EQ(all_of(file), std::string("\0\0"
                                      "234"
                                      "\0\0\0\0\0"
                                      "ab"
                                      "\0\0\0\0",
                                      16));
}

TEST(MemorySparse, ACutDropsWhatLiesPastItAndAnExtensionIsAHole) {
  memory::SparseFile file;
  memory::write_sparse(file, "abcd", 4, 0, nullptr);
  memory::write_sparse(file, "ef", 2, 8, nullptr);
  // The cut falls inside the first stretch, which is shortened, and before the second, which goes.
  memory::truncate_sparse(file, 2);
  EXPECT_EQ(all_of(file), "ab");
  EXPECT_EQ(file.stretches.size(), 1u);
  // Growing again must not bring back the "cd" that was cut.
  memory::truncate_sparse(file, 5);
  EXPECT_EQ(all_of(file), std::string("ab\0\0\0", 5));
}

}  // namespace
