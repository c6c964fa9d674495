// Files of 2 GiB and more through the build's own platform body. On a 32-bit
// system whose off_t were 32 bits, stat would fail with EOVERFLOW for such a
// file, so that the file would seem missing, and a position past 2^32 would
// wrap to one near the start. The files are sparse: cut to their size, with a
// few bytes written near the end and at the same place modulo 2^32 near the
// start, so that a wrapped position reads the wrong byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "file_fixture.h"
#include "support/files.h"
#include "support/os/os.h"

namespace {

namespace os = support::os;

constexpr std::int64_t k2GiB = std::int64_t{1} << 31;
constexpr std::int64_t k4GiB = std::int64_t{1} << 32;

struct LargeFileCase {
  const char* why;
  std::int64_t size;  // the file's size
  std::int64_t mark;  // where the marks are written: here, and here modulo 2^32
};

const LargeFileCase kLargeFiles[] = {
    {"exactly 2 GiB, the first size a signed 32-bit offset cannot hold", k2GiB, k2GiB - 3},
    {"past 2 GiB, a mark past 2^31", k2GiB + 4096, k2GiB + 100},
    {"past 4 GiB, a mark past 2^32 that would wrap to the start", k4GiB + 8192, k4GiB + 5},
    {"past 4 GiB, the marks at its very end", k4GiB + 2 * k2GiB + 7, k4GiB + 2 * k2GiB + 4},
};

void PrintTo(const LargeFileCase& c, std::ostream* out) { *out << c.why; }

class LargeFiles : public testing_support::InFolder,
                   public testing::WithParamInterface<LargeFileCase> {};

TEST_P(LargeFiles, AreFoundSizedAndReadAtTheirPositions) {
  const LargeFileCase& c = GetParam();
  const std::string name = "grande.bin";
  const std::string mark = "FIN";
  const std::string low_mark = "ini";  // at the mark's position modulo 2^32
  const std::int64_t low = c.mark % k4GiB;
  ASSERT_LE(c.mark + static_cast<std::int64_t>(mark.size()), c.size);

  os::Handle writer = os::kNoHandle;
  ASSERT_EQ(os::open(name, os::Disposition::create_new, os::Direction::write_only, writer), 0);
  ASSERT_EQ(os::truncate(writer, c.size), 0);
  if (low != c.mark) {
    ASSERT_EQ(os::write_all_at(writer, low_mark.data(), low_mark.size(), low), 0);
  }
  ASSERT_EQ(os::write_all_at(writer, mark.data(), mark.size(), c.mark), 0);
  ASSERT_EQ(os::close(writer), 0);

  EXPECT_TRUE(os::exists(name));
  EXPECT_TRUE(support::exists(name)) << "the codec would answer that it cannot find the file";

  os::Handle reader = os::kNoHandle;
  ASSERT_EQ(os::open(name, os::Disposition::open_existing, os::Direction::read_only, reader), 0);
  const os::Result size = os::size(reader);
  ASSERT_TRUE(size.ok()) << os::message(size.error);
  EXPECT_EQ(size.value, c.size);

  // The mark with a hole byte on either side, read at its full position.
  std::string got(mark.size() + 2, '?');
  const os::Result r = os::read_at(reader, got.data(), got.size(), c.mark - 1);
  ASSERT_TRUE(r.ok()) << os::message(r.error);
  const std::string tail_bytes = c.mark + 3 < c.size ? std::string(1, '\0') : std::string();
  got.resize(static_cast<std::size_t>(r.value));
  EXPECT_EQ(got, std::string(1, '\0') + mark + tail_bytes);

  // Nothing after the last byte.
  char past_end = '?';
  const os::Result at_end = os::read_at(reader, &past_end, 1, c.size);
  ASSERT_TRUE(at_end.ok());
  EXPECT_EQ(at_end.value, 0);

  // The same place modulo 2^32 holds its own bytes.
  if (low != c.mark) {
    std::string start(low_mark.size(), '?');
    ASSERT_TRUE(os::read_at(reader, start.data(), start.size(), low).ok());
    EXPECT_EQ(start, low_mark);
  }
  EXPECT_EQ(os::close(reader), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LargeFiles, testing::ValuesIn(kLargeFiles),
                         [](const testing::TestParamInfo<LargeFileCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

}  // namespace
