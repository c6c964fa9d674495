// Positioned transfers of the platform layer on real files: every transfer
// lands at the offset it names, whether it follows the one before, jumps
// back or forth, follows a cut or a read past the end. (The Windows layer
// asks for transfers at the file pointer where it knows the pointer stands
// there; a wrong belief would put bytes at the wrong place.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "file_fixture.h"
#include "support/os/os.h"

namespace {

namespace os = support::os;

class PositionedTransfers : public testing_support::InFolder {};

// One step of a writing sequence: bytes at an offset, or a cut to a size.
struct Step {
  std::int64_t offset;
  std::string bytes;  // empty: cut the file to `offset` bytes
};

TEST_F(PositionedTransfers, LandWhereTheyAreAsked) {
  const Step steps[] = {
      {0, "AAAA"},   // from the start
      {4, "BBBB"},   // right after the one before
      {2, "cc"},     // back
      {6, "dd"},     // forth, not where the last one ended
      {8, "EE"},     // right after again
      {5, ""},       // cut
      {5, "F"},      // right after the cut
      {12, "G"},     // past the end: the gap reads as zero bytes
      {13, "HH"},    // right after again
  };
  os::Handle out = os::kNoHandle;
  ASSERT_EQ(os::open("dati", os::Disposition::create_or_truncate, os::Direction::write_only, out),
            0);
  std::string model;
  for (const Step& step : steps) {
    if (step.bytes.empty()) {
      ASSERT_EQ(os::truncate(out, step.offset), 0);
      model.resize(static_cast<std::size_t>(step.offset));
      continue;
    }
    ASSERT_EQ(os::write_all_at(out, step.bytes.data(), step.bytes.size(), step.offset), 0);
    const auto end = static_cast<std::size_t>(step.offset) + step.bytes.size();
    if (model.size() < end) model.resize(end, '\0');
    model.replace(static_cast<std::size_t>(step.offset), step.bytes.size(), step.bytes);
  }
  ASSERT_EQ(os::close(out), 0);
  EXPECT_EQ(bytes_of("dati"), model);

  // Reads in the same spirit, including one past the end and one after it.
  os::Handle in = os::kNoHandle;
  ASSERT_EQ(os::open("dati", os::Disposition::open_existing, os::Direction::read_only, in), 0);
  const std::int64_t reads[][2] = {{0, 4}, {4, 4}, {1, 3}, {8, 20}, {100, 5}, {3, 2}, {5, 10}};
  for (const auto& [offset, length] : reads) {
    std::string got(static_cast<std::size_t>(length), '?');
    const os::Result r = os::read_at(in, got.data(), got.size(), offset);
    ASSERT_TRUE(r.ok());
    const std::string expected =
        offset < static_cast<std::int64_t>(model.size())
            ? model.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length))
            : std::string();
    got.resize(static_cast<std::size_t>(r.value));
    EXPECT_EQ(got, expected) << "read of " << length << " at " << offset;
  }
  EXPECT_EQ(os::close(in), 0);
}

}  // namespace
