// One table of platform-call behaviours, run against every platform body:
// this file is compiled once and linked with the POSIX body, the in-memory
// body and the Windows body in turn, so the bodies cannot drift apart.
//
// Transfers are checked against a model of the file's bytes, step by step,
// with a reader and a writer open on the file at once. The offsets are the
// interesting ones: inside, at and past the end, the same past-end offset
// twice, a read after a short read, a write after a cut: a body that put
// bytes anywhere but at the offset asked (where a file pointer stands, say)
// would show in these rows. Refusals are compared by meaning, each body
// numbering its errors its own way.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "file_fixture.h"
#include "support/os/os.h"

namespace {

namespace os = support::os;

// Whether the body under test has folders and numbers its errors as POSIX
// does; the in-memory body keeps files in a map, with no folders.
bool posix_numbers() { return os::name_too_long_error() == ENAMETOOLONG; }
bool has_folders() { return os::exists("."); }

// What a refused call means, whatever number the body gives it.
enum class Meaning { none, not_found, already_there, bad_name, refused, other };

Meaning meaning(int error) {
  if (error == 0) return Meaning::none;
  if (posix_numbers()) {
    switch (error) {
      case ENOENT:
        return Meaning::not_found;
      case EEXIST:
        return Meaning::already_there;
      case EINVAL:
        return Meaning::bad_name;
      case EISDIR:  // a folder's bytes cannot be transferred
      case EBADF:   // the handle is not open for this transfer
      case EACCES:
        return Meaning::refused;
      default:
        return Meaning::other;
    }
  }
  // Windows system error codes.
  switch (error) {
    case 2:  // ERROR_FILE_NOT_FOUND
    case 3:  // ERROR_PATH_NOT_FOUND
      return Meaning::not_found;
    case 80:   // ERROR_FILE_EXISTS
    case 183:  // ERROR_ALREADY_EXISTS
      return Meaning::already_there;
    case 123:  // ERROR_INVALID_NAME
      return Meaning::bad_name;
    case 5:  // ERROR_ACCESS_DENIED: a folder, or a handle not open for this
      return Meaning::refused;
    default:
      return Meaning::other;
  }
}

class PlatformCalls : public testing_support::InFolder {
 protected:
  // A name of its own for each file, since the in-memory body keeps its files
  // from one test to the next.
  static std::string fresh_name() {
    static int made = 0;
    return "tabella-" + std::to_string(++made);
  }
  static os::Handle open(const std::string& name, os::Disposition disposition,
                         os::Direction direction) {
    os::Handle handle = os::kNoHandle;
    const int error = os::open(name, disposition, direction, handle);
    EXPECT_EQ(error, 0) << "open " << name;
    return handle;
  }
};

// One step on a file: a write at an offset, a read of a length at an offset,
// or a cut (or extension) to a size. Every step is checked against the model.
struct Step {
  enum Kind { write, read, cut } kind;
  std::int64_t offset;
  std::string bytes;       // write: the bytes
  std::size_t length = 0;  // read: the bytes asked
};
Step put(std::int64_t offset, std::string bytes) { return {Step::write, offset, std::move(bytes)}; }
Step get(std::int64_t offset, std::size_t length) { return {Step::read, offset, {}, length}; }
Step cut(std::int64_t size) { return {Step::cut, size, {}}; }

struct TransferCase {
  const char* why;
  std::string initial;
  std::vector<Step> steps;
};

const TransferCase kTransfers[] = {
    {"writes in order, back, forth, after a cut and past the end",
     "",
     {put(0, "AAAA"), put(4, "BBBB"), put(2, "cc"), put(6, "dd"), put(8, "EE"), cut(5), put(5, "F"),
      put(12, "G"), put(13, "HH"), get(0, 20)}},
    {"reads inside, across and past the end, out of order",
     "0123456789",
     {get(0, 4), get(4, 4), get(1, 3), get(8, 20), get(100, 5), get(3, 2), get(5, 10)}},
    {"a read exactly at the end", "0123456789", {get(10, 4), get(0, 10), get(10, 1)}},
    {"the same past-end offset twice, then a write there",
     "0123456789",
     {get(20, 4), get(20, 4), put(20, "X"), get(18, 4), get(20, 1)}},
    {"a read after a short read, at the offset where it stopped and before",
     "0123456789",
     {get(8, 4), get(10, 2), get(6, 4), get(8, 4), put(10, "YZ"), get(10, 2)}},
    {"a short read, then a write where the pointer would have stopped",
     "0123456789",
     {get(8, 4), put(10, "ab"), get(8, 6), put(12, "cd"), get(0, 20)}},
    {"reads where a short read stopped, after the file grew",
     "0123456789",
     {get(8, 4), put(10, "ab"), get(10, 2), get(20, 4), put(20, "X"), get(20, 1)}},
    {"a write after a cut, at the cut and before it",
     "0123456789",
     {put(10, "ab"), cut(5), put(5, "F"), get(0, 10), cut(3), put(1, "x"), get(0, 10)}},
    {"an extension reads as zero bytes, and a write after it lands",
     "abc",
     {cut(8), get(0, 10), put(8, "Z"), get(6, 4)}},
    {"a transfer of nothing changes nothing, inside the file or past its end",
     "abc",
     {put(1, ""), get(1, 0), put(10, ""), get(0, 5), get(10, 0)}},
};

// Shown by why it exists in test listings.
void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.why; }

class Transfers : public PlatformCalls, public testing::WithParamInterface<TransferCase> {};

TEST_P(Transfers, FollowTheModel) {
  const TransferCase& c = GetParam();
  const std::string name = fresh_name();
  const os::Handle writer =
      open(name, os::Disposition::create_or_truncate, os::Direction::write_only);
  ASSERT_EQ(os::write_all_at(writer, c.initial.data(), c.initial.size(), 0), 0);
  const os::Handle reader = open(name, os::Disposition::open_existing, os::Direction::read_only);
  std::string model = c.initial;
  int number = 0;
  for (const Step& step : c.steps) {
    SCOPED_TRACE("step " + std::to_string(++number));
    switch (step.kind) {
      case Step::write: {
        ASSERT_EQ(os::write_all_at(writer, step.bytes.data(), step.bytes.size(), step.offset), 0);
        if (step.bytes.empty()) break;
        const auto end = static_cast<std::size_t>(step.offset) + step.bytes.size();
        if (model.size() < end) model.resize(end, '\0');
        model.replace(static_cast<std::size_t>(step.offset), step.bytes.size(), step.bytes);
        break;
      }
      case Step::read: {
        std::string got(step.length, '?');
        const os::Result r = os::read_at(reader, got.data(), got.size(), step.offset);
        ASSERT_TRUE(r.ok()) << r.error;
        got.resize(static_cast<std::size_t>(r.value));
        const std::string expected =
            step.offset < static_cast<std::int64_t>(model.size())
                ? model.substr(static_cast<std::size_t>(step.offset), step.length)
                : std::string();
        EXPECT_EQ(got, expected) << "read of " << step.length << " at " << step.offset;
        break;
      }
      case Step::cut:
        ASSERT_EQ(os::truncate(writer, step.offset), 0);
        model.resize(static_cast<std::size_t>(step.offset), '\0');
        break;
    }
    const os::Result size = os::size(reader);
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value, static_cast<std::int64_t>(model.size()));
  }
  EXPECT_EQ(os::close(reader), 0);
  EXPECT_EQ(os::close(writer), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Transfers, testing::ValuesIn(kTransfers),
                         [](const testing::TestParamInfo<TransferCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// The four ways to open, on a file that is there and one that is not.
struct OpenCase {
  const char* why;
  os::Disposition disposition;
  bool present;
  Meaning outcome;
  const char* bytes_after;  // the file's bytes after the open (nullptr: none)
};

const OpenCase kOpens[] = {
    {"open_existing keeps the bytes", os::Disposition::open_existing, true, Meaning::none, "old"},
    {"open_existing of a missing file", os::Disposition::open_existing, false, Meaning::not_found,
     nullptr},
    {"create_or_truncate cuts", os::Disposition::create_or_truncate, true, Meaning::none, ""},
    {"create_or_truncate creates", os::Disposition::create_or_truncate, false, Meaning::none, ""},
    {"create_new refuses a file that is there", os::Disposition::create_new, true,
     Meaning::already_there, "old"},
    {"create_new creates", os::Disposition::create_new, false, Meaning::none, ""},
    {"open_or_create keeps the bytes", os::Disposition::open_or_create, true, Meaning::none, "old"},
    {"open_or_create creates", os::Disposition::open_or_create, false, Meaning::none, ""},
};

TEST_F(PlatformCalls, OpenDispositions) {
  for (const OpenCase& c : kOpens) {
    SCOPED_TRACE(c.why);
    const std::string name = fresh_name();
    if (c.present) {
      const os::Handle h = open(name, os::Disposition::create_new, os::Direction::write_only);
      ASSERT_EQ(os::write_all_at(h, "old", 3, 0), 0);
      ASSERT_EQ(os::close(h), 0);
    }
    os::Handle handle = os::kNoHandle;
    EXPECT_EQ(meaning(os::open(name, c.disposition, os::Direction::write_only, handle)), c.outcome);
    if (c.outcome == Meaning::none) {
      EXPECT_EQ(os::close(handle), 0);
    }
    EXPECT_EQ(os::exists(name), c.bytes_after != nullptr);
    if (c.bytes_after) {
      const os::Handle reader =
          open(name, os::Disposition::open_existing, os::Direction::read_only);
      char bytes[8] = {};
      const os::Result r = os::read_at(reader, bytes, sizeof bytes, 0);
      ASSERT_TRUE(r.ok());
      EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(r.value)), c.bytes_after);
      EXPECT_EQ(os::close(reader), 0);
    }
  }
}

// Names no file can have, and handles asked for what they were not opened
// for, are refused with the same meaning by every body.
TEST_F(PlatformCalls, RefusalsMeanTheSame) {
  os::Handle handle = os::kNoHandle;
  const std::string with_nul("a\0b", 3);
  EXPECT_EQ(meaning(os::open(with_nul, os::Disposition::open_or_create, os::Direction::write_only,
                             handle)),
            Meaning::bad_name);
  EXPECT_EQ(meaning(os::open("", os::Disposition::open_existing, os::Direction::read_only, handle)),
            Meaning::not_found);
  EXPECT_FALSE(os::exists(with_nul));
  EXPECT_FALSE(os::exists(""));

  const std::string name = fresh_name();
  const os::Handle writer = open(name, os::Disposition::create_new, os::Direction::write_only);
  const os::Handle reader = open(name, os::Disposition::open_existing, os::Direction::read_only);
  char byte = 'x';
  EXPECT_EQ(meaning(os::read_at(writer, &byte, 1, 0).error), Meaning::refused);
  EXPECT_EQ(meaning(os::write_all_at(reader, &byte, 1, 0)), Meaning::refused);
  EXPECT_NE(os::truncate(reader, 0), 0);  // EINVAL or EBADF, as the system likes
  EXPECT_EQ(os::close(reader), 0);
  EXPECT_EQ(os::close(writer), 0);

  if (!has_folders()) return;
  std::filesystem::create_directory("cartella");
  EXPECT_TRUE(os::exists("cartella"));
  EXPECT_EQ(meaning(os::open("cartella", os::Disposition::open_existing, os::Direction::read_only,
                             handle)),
            Meaning::refused);
}

// Only a file whose bytes can be read at once is a regular file: not a
// missing name, not a name no file can have, not a folder. (Pipes are the
// end-to-end tests' part: not every system can make one by name.)
TEST_F(PlatformCalls, RegularFiles) {
  const std::string name = fresh_name();
  EXPECT_FALSE(os::is_regular_file(name));
  const os::Handle h = open(name, os::Disposition::create_new, os::Direction::write_only);
  EXPECT_TRUE(os::is_regular_file(name)) << "open for writing";
  EXPECT_EQ(os::close(h), 0);
  EXPECT_TRUE(os::is_regular_file(name));
  EXPECT_FALSE(os::is_regular_file(std::string("a\0b", 3)));
  EXPECT_FALSE(os::is_regular_file(""));

  if (!has_folders()) return;
  std::filesystem::create_directory("cartella");
  EXPECT_FALSE(os::is_regular_file("cartella"));
  EXPECT_FALSE(os::is_regular_file("."));
}

// A file is the same file by its name and by a handle, and another file is
// another, while both are there; a missing name leads to none.
TEST_F(PlatformCalls, Identity) {
  const std::string first = fresh_name(), second = fresh_name();
  const os::Handle a = open(first, os::Disposition::create_new, os::Direction::write_only);
  const os::Handle b = open(second, os::Disposition::create_new, os::Direction::write_only);
  const os::Handle a_again = open(first, os::Disposition::open_existing, os::Direction::read_only);
  os::FileId by_name{}, by_handle{}, by_second_handle{}, other{};
  ASSERT_TRUE(os::identify(first, by_name));
  ASSERT_EQ(os::identify(a, by_handle), 0);
  ASSERT_EQ(os::identify(a_again, by_second_handle), 0);
  ASSERT_EQ(os::identify(b, other), 0);
  EXPECT_EQ(by_name, by_handle);
  EXPECT_EQ(by_handle, by_second_handle);
  EXPECT_NE(by_handle, other);
  os::FileId none{};
  EXPECT_FALSE(os::identify(fresh_name(), none));
  EXPECT_FALSE(os::identify(std::string("a\0b", 3), none));
  for (const os::Handle h : {a, b, a_again}) EXPECT_EQ(os::close(h), 0);
}

// Whether names may hold a double quote (the file layer drops the quotes
// around a typed name where they cannot) is what the system does with one.
// A rename gives the file the new name in one step; without leave to
// replace, a file of the new name stays and the old name keeps its file.
TEST_F(PlatformCalls, RenamesAndRemovals) {
  const struct {
    const char* why;
    bool target_there;
    bool replace;
    Meaning outcome;
    const char* target_after;  // the target's bytes after the call
    bool source_after;         // whether the source's name is still there
  } cases[] = {
      {"to a free name", false, false, Meaning::none, "new", false},
      {"to a free name, with leave to replace", false, true, Meaning::none, "new", false},
      {"onto a file, with leave to replace", true, true, Meaning::none, "new", false},
      {"onto a file, without leave: refused", true, false, Meaning::already_there, "old", true},
  };
  const auto make = [](const std::string& name, const char* bytes) {
    const os::Handle h = open(name, os::Disposition::create_new, os::Direction::write_only);
    ASSERT_EQ(os::write_all_at(h, bytes, 3, 0), 0);
    ASSERT_EQ(os::close(h), 0);
  };
  const auto bytes_of = [](const std::string& name) {
    const os::Handle reader = open(name, os::Disposition::open_existing, os::Direction::read_only);
    char bytes[8] = {};
    const os::Result r = os::read_at(reader, bytes, sizeof bytes, 0);
    EXPECT_EQ(os::close(reader), 0);
    return std::string(bytes, r.ok() ? static_cast<std::size_t>(r.value) : 0);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string source = fresh_name(), target = fresh_name();
    make(source, "new");
    if (c.target_there) make(target, "old");
    const int error = os::rename(source, target, c.replace);
    EXPECT_EQ(meaning(error), c.outcome);
    EXPECT_EQ(os::already_exists(error), c.outcome == Meaning::already_there);
    EXPECT_EQ(bytes_of(target), c.target_after);
    EXPECT_EQ(os::exists(source), c.source_after);
    EXPECT_EQ(os::remove(target), 0);
    EXPECT_FALSE(os::exists(target));
    if (c.source_after) {
      EXPECT_EQ(os::remove(source), 0);
    }
  }
  EXPECT_EQ(meaning(os::rename(fresh_name(), fresh_name(), false)), Meaning::not_found);
  EXPECT_EQ(meaning(os::remove(fresh_name())), Meaning::not_found);
  EXPECT_TRUE(os::already_exists(os::already_exists_error()));
}

// The folder part of a name: what a name made beside it starts with.
TEST_F(PlatformCalls, TheFolderOfAName) {
  EXPECT_EQ(os::folder_of("nome.txt"), "");
  EXPECT_EQ(os::folder_of("a/b/nome.txt"), "a/b/");
  EXPECT_EQ(os::folder_of("/nome"), "/");
  EXPECT_EQ(os::folder_of("cartella/"), "cartella/");
  if (!os::names_may_hold_quotes()) {
    EXPECT_EQ(os::folder_of("C:\\a\\nome"), "C:\\a\\");
    EXPECT_EQ(os::folder_of("C:nome"), "C:");
  }
}

TEST_F(PlatformCalls, QuotesInNamesAreAsClaimed) {
  os::Handle handle = os::kNoHandle;
  const int error =
      os::open("a\"b", os::Disposition::create_new, os::Direction::write_only, handle);
  EXPECT_EQ(error == 0, os::names_may_hold_quotes());
  if (error == 0) {
    EXPECT_EQ(os::close(handle), 0);
  }
}

}  // namespace
