// The file layer on real files in a temporary folder: byte records with every
// status code, buffering counted in system calls, text files, names and
// existence; failures that end the run are run in a child process. (The
// system calls per buffer are counted by the fault seam's tests.)
#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

#include "file_fixture.h"
#include "run_program.h"
#include "support/os/os.h"

namespace {

using support::Action;
using support::OpenOptions;
using support::OpenStatus;
using support::Status;
using support::Text;
using support::Unit;

constexpr support::SourceUnit at{"prova"};
// Both units lie within 1 to 199, the range the folder fixture closes after each test, so a test
// may leave them open.
constexpr Unit kIn{12};
constexpr Unit kOut{13};
const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

// The third field asks for records and the last gives their length in bytes; the text-file opens
// in these tests leave both out.
OpenOptions read_records(std::int32_t length) {
  return {OpenStatus::old, Action::read, true, length};
}
// The default status replaces the file, so a test that names no status starts from empty contents
// whatever was there.
OpenOptions write_records(std::int32_t length, OpenStatus status = OpenStatus::replace) {
  return {status, Action::write, true, length};
}

class Files : public testing_support::InFolder {};

// Reads records 1, 2, ... of a file and notes each status, stopping at the
// first failure.
std::vector<std::int32_t> read_all(Unit unit, std::string& got) {
  // The failing status is kept too, so a file of N one-byte records gives N + 1 codes. Bytes are
  // appended to `got`, which the caller must pass in empty.
  std::vector<std::int32_t> codes;
  Text<1> byte;
  Status status;
  // The loop has no upper limit: it ends because a read past the last record must fail.
  for (std::int32_t record = 1;; ++record) {
    support::read_record(at(1), unit, record, byte, status);
    codes.push_back(status.code);
    if (!status.ok()) return codes;
    got += byte[0];
  }
}

TEST_F(Files, EmptyFileFailsAtTheFirstRecord) {
  put("vuoto", "");
  support::open(at(1), kIn, "vuoto", read_records(1));
  std::string got;
  // The braces make a vector of one element with the value 213, not one of 213 elements; the very
  // first read has to fail.
  EXPECT_EQ(read_all(kIn, got), std::vector<std::int32_t>{213});
}

TEST_F(Files, FileOfNBytesGivesNRecordsThen213) {
  // The length 6 is given because the literal holds a NUL, at which a plain conversion to string
  // would stop. With the "z" the file has 7 bytes, so 8 codes are expected.
  const std::string bytes = std::string("ab\r\n\0\xff", 6) + "z";
  put("dati", bytes);
  support::open(at(1), kIn, "dati", read_records(1));
  std::string got;
  const auto codes = read_all(kIn, got);
  EXPECT_EQ(codes.size(), bytes.size() + 1);
  EXPECT_EQ(codes.back(), 213);
  EXPECT_EQ(got, bytes);  // every byte unchanged, CR, LF and NUL included
}

// The value is compared as two bytes even when the variable has one; the second byte then has to
// be the "?" it started with.
struct RecordReadCase {
  const char* why;
  std::string file;
  std::int32_t record_length;
  std::int32_t record;
  std::size_t variable;  // 1 or 2 bytes
  std::int32_t code;
  std::string value;  // the variable afterwards (it starts as "??")
};

// Test names and failure messages show the case by its reason.
void PrintTo(const RecordReadCase& c, std::ostream* os) { *os << c.why; }

// A record one byte wider than the file buffer, for the tables below.
constexpr auto kWide = static_cast<std::int32_t>(support::kFileBuffer + 1);

const RecordReadCase kReadCases[] = {
    {"SecondRecordOfTwo", "abcd", 2, 2, 2, 0, "cd"},
    {"PartialLastRecordIsOutside", "abcde", 2, 3, 2, 213, "??"},
    {"ShorterVariableTakesTheRecordHead", "abcd", 2, 2, 1, 0, "c?"},
    {"RecordZero", "abcd", 1, 0, 1, 201, "??"},
    {"NegativeRecord", "abcd", 1, -3, 1, 201, "??"},
    {"VariableWiderThanRecord", "abcd", 1, 1, 2, 215, "??"},
    {"FarBeyondTheEnd", "abcd", 1, 2000000000, 1, 213, "??"},
    {"RecordWiderThanTheBuffer", std::string(2 * kWide - 2, 'w') + "xy", kWide, 2, 2, 0, "ww"},
    {"WideRecordOutside", std::string(2 * kWide - 2, 'w'), kWide, 2, 2, 213, "??"},
};

// Joins the temporary folder with the table's parameter, so that each case gets a folder of its
// own and no case sees another's "dati".
class RecordRead : public testing_support::InFolder,
                   public ::testing::WithParamInterface<RecordReadCase> {};

TEST_P(RecordRead, Case) {
  const RecordReadCase& c = GetParam();
  put("dati", c.file);
  support::open(at(1), kIn, "dati", read_records(c.record_length));
  Text<2> two("??");
  Text<1> one("?");
  // No case expects 99, so an expected 0 shows that the read set the status and did not merely
  // leave it alone.
  Status status{99};
  if (c.variable == 2) {
    support::read_record(at(1), kIn, c.record, two, status);
  } else {
    support::read_record(at(1), kIn, c.record, one, status);
    // Brings the one-byte result into the two-byte form of the table: reading "c" from record "cd"
    // gives "c?".
    two[0] = one[0];
  }
  EXPECT_EQ(status.code, c.code);
  EXPECT_EQ(two.view(), c.value);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.why); });

// `writes` and `codes` run in parallel: the first code belongs to the first write, and so on.
// `after` is the whole file once the unit is closed.
struct RecordWriteCase {
  const char* why;
  std::string before;  // the file before; "-" for no file
  OpenStatus open_status;
  std::int32_t record_length;
  std::vector<std::pair<std::int32_t, std::string>> writes;
  std::vector<std::int32_t> codes;
  std::string after;
};

// Test names and failure messages show the case by its reason.
void PrintTo(const RecordWriteCase& c, std::ostream* os) { *os << c.why; }

// Record r of length n starts at offset (r - 1) * n, and bytes skipped on the way read as zeros.
// In LongItemFails the three-byte item is refused with 216 and stores nothing, so record 2 lands
// at offset 2 behind two zeros. In OutsideTheBufferAndBack, "ab" and kWide - 3 zeros fill kWide -
// 1 bytes, which puts "z" exactly at record kWide and "y" right after it.
const RecordWriteCase kWriteCases[] = {
    {"ReplaceTruncates",
     std::string(1000, 'x'),
     OpenStatus::replace,
     2,
     {{1, "ab"}, {2, "cd"}},
     {0, 0},
     "abcd"},
    {"ShortItemIsBlankFilled", "-", OpenStatus::replace, 2, {{1, "a"}}, {0}, "a "},
    {"LongItemFails",
     "-",
     OpenStatus::replace,
     2,
     {{1, "abc"}, {2, "de"}},
     {216, 0},
     std::string("\0\0de", 4)},
    {"RecordZeroFails", "-", OpenStatus::replace, 1, {{0, "a"}, {-1, "b"}}, {201, 201}, ""},
    {"BeyondTheEndExtends",
     "-",
     OpenStatus::replace,
     1,
     {{5, "e"}},
     {0},
     std::string("\0\0\0\0e", 5)},
    {"NeverShortens", "0123456789", OpenStatus::old, 2, {{2, "ab"}}, {0}, "01ab456789"},
    {"UnknownKeepsTheFile", "0123", OpenStatus::unknown, 1, {{4, "x"}}, {0}, "012x"},
    {"NewCreates", "-", OpenStatus::new_file, 1, {{1, "n"}}, {0}, "n"},
    {"AnyOrder",
     "-",
     OpenStatus::replace,
     1,
     {{3, "c"}, {1, "a"}, {2, "b"}, {1, "A"}},
     {0, 0, 0, 0},
     "Abc"},
    {"OutsideTheBufferAndBack",
     "-",
     OpenStatus::replace,
     1,
     {{1, "a"}, {kWide, "z"}, {2, "b"}, {kWide + 1, "y"}},
     {0, 0, 0, 0},
     "ab" + std::string(kWide - 3, '\0') + "zy"},
    {"RecordWiderThanTheBuffer",
     "-",
     OpenStatus::replace,
     kWide,
     {{2, "q"}, {1, "p"}},
     {0, 0},
     "p" + std::string(kWide - 1, ' ') + "q" + std::string(kWide - 1, ' ')},
};

class RecordWrite : public testing_support::InFolder,
                    public ::testing::WithParamInterface<RecordWriteCase> {};

TEST_P(RecordWrite, Case) {
  const RecordWriteCase& c = GetParam();
  // A marker is needed because an empty string would mean something else: a file that exists with
  // no bytes.
  if (c.before != "-") put("uscita", c.before);
  support::open(at(1), kOut, "uscita", write_records(c.record_length, c.open_status));
  std::vector<std::int32_t> codes;
  for (const auto& [record, bytes] : c.writes) {
    Status status{99};
    support::write_record(at(2), kOut, record, bytes, status);
    codes.push_back(status.code);
  }
  // The comparison has to wait for the close, since records may still be in the buffer until then.
  support::close(at(3), kOut);
  EXPECT_EQ(codes, c.codes);
  EXPECT_EQ(bytes_of("uscita"), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.why); });

// Each unit is used against the action it was opened with. Both directions give the same code, and
// the refused read leaves the variable as it was.
TEST_F(Files, WrongDirectionIs206) {
  put("dati", "abc");
  support::open(at(1), kIn, "dati", read_records(1));
  support::open(at(2), kOut, "uscita", write_records(1));
  Status status;
  support::write_record(at(3), kIn, 1, "x", status);
  EXPECT_EQ(status.code, 206);
  Text<1> byte("?");
  support::read_record(at(4), kOut, 1, byte, status);
  EXPECT_EQ(status.code, 206);
  EXPECT_EQ(byte.view(), "?");
}

// The same unit takes a new name in each round, so anything left over from the last file would
// spoil a later open or its bytes. The last round writes 'n', since 299 % 26 is 13.
TEST_F(Files, ReopeningOneUnitManyTimes) {
  for (int i = 0; i < 300; ++i) {
    const std::string name = "parte" + std::to_string(i);
    support::open(at(1), kOut, name, write_records(1));
    Status status;
    support::write_record(at(2), kOut, 1, std::string(1, static_cast<char>('a' + i % 26)), status);
    ASSERT_TRUE(status.ok());
    support::close(at(3), kOut);
  }
  EXPECT_EQ(bytes_of("parte0"), "a");
  EXPECT_EQ(bytes_of("parte299"), std::string(1, static_cast<char>('a' + 299 % 26)));
}

TEST_F(Files, LargeUnitNumbersWork) {
  support::open(at(1), Unit{4200}, "grande", write_records(1));
  Status status;
  support::write_record(at(2), Unit{4200}, 2, "b", status);
  EXPECT_TRUE(status.ok());
  // The fixture's sweep stops at unit 199, so this unit must be closed here, before its bytes are
  // read and its folder is removed.
  support::close(at(3), Unit{4200});
  EXPECT_EQ(bytes_of("grande"), std::string("\0b", 2));
}

// A text write puts the bytes out as they are, while a list write begins with a blank. In a list a
// number is set off by a blank, two texts are joined without one, and no items at all give a bare
// CR LF. The old contents are longer than a single new line, so remains of them would show.
TEST_F(Files, TextFileLinesLikeTheConsole) {
  put("pi-cifre.htm", "old contents that are longer than the new ones\r\n");
  support::open(at(1), Unit{12}, "pi-cifre.htm", {OpenStatus::replace, Action::write});
  support::write_text(at(2), Unit{12}, "<html>");
  support::write_list(at(3), Unit{12}, "Cifre:", std::int32_t{350});
  support::write_list(at(4), Unit{12}, "a", "b");
  support::write_list(at(5), Unit{12});
  support::close(at(6), Unit{12});
  EXPECT_EQ(bytes_of("pi-cifre.htm"), "<html>\r\n Cifre: 350\r\n ab\r\n\r\n");
}

// Unlike a record write, which keeps what lies behind it, a text write makes its end the end of
// the file: 50000 old bytes shrink to 7, even though the open status is old and not replace.
TEST_F(Files, TextWriteOverOldContentsEndsWhereTheDataEnd) {
  put("testo", std::string(50000, 'o'));
  support::open(at(1), Unit{12}, "testo", {OpenStatus::old, Action::write});
  support::write_text(at(2), Unit{12}, "nuovo");
  support::close(at(3), Unit{12});
  EXPECT_EQ(bytes_of("testo"), "nuovo\r\n");
}

// The short line leaves the buffer partly filled when the wide one arrives, so the waiting bytes
// have to go out first or the lines would change places. Repeating the pair checks the buffer's
// state after a wide line as well.
TEST_F(Files, TextLinesLongerThanTheBuffer) {
  const std::string wide(3 * support::kFileBuffer + 5, 'w');
  support::open(at(1), Unit{12}, "testo", {OpenStatus::replace, Action::write});
  std::string expected;
  for (int i = 0; i < 3; ++i) {
    support::write_text(at(2), Unit{12}, "riga");
    support::write_text(at(3), Unit{12}, wide);
    expected += "riga\r\n" + wide + "\r\n";
  }
  support::close(at(4), Unit{12});
  EXPECT_EQ(bytes_of("testo"), expected);
}

// The line writer's buffer filled to its edge and past it: a line that
// ends the buffer one byte short, exactly, one byte over; a line of the
// buffer's size and one byte more; and runs of the pi page's line sizes,
// whose ends fall at every place around the edge.
TEST_F(Files, TextLinesAtTheBuffersEdge) {
  // CR LF adds two bytes to each length: a line of n - 3 ends at n - 1, one of n - 2 exactly at n,
  // and one of n - 1 at n + 1, so that its CR is the buffer's last byte and its LF falls outside.
  const std::size_t n = support::kFileBuffer;
  const struct {
    const char* why;
    std::vector<std::size_t> lengths;  // of each line, without its CR LF
  } cases[] = {
      {"the first line ends one byte short of the edge", {n - 3, 10}},
      {"the first line ends at the edge", {n - 2, 10}},
      {"the first line ends one byte past the edge", {n - 1, 10}},
      {"a line of the buffer's size", {5, n, 5}},
      {"a line one byte wider than the buffer", {5, n + 1, 5}},
      {"a line its CR LF makes wider than the buffer", {n - 1, n - 1}},
      {"lines of 52 bytes", std::vector<std::size_t>(700, 52)},
      {"lines of 77 bytes", std::vector<std::size_t>(700, 77)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // Every case uses the same unit and name, so replace is needed to drop the bytes of the case
    // before.
    support::open(at(1), Unit{12}, "testo", {OpenStatus::replace, Action::write});
    std::string expected;
    for (std::size_t i = 0; i < c.lengths.size(); ++i) {
      // Neighbouring lines get different letters, so a line lost, doubled or out of place changes
      // the bytes and not just the size.
      const std::string line(c.lengths[i], static_cast<char>('a' + i % 26));
      support::write_text(at(2), Unit{12}, line);
      expected += line + "\r\n";
    }
    support::close(at(3), Unit{12});
    EXPECT_EQ(bytes_of("testo"), expected);
  }
}

TEST_F(Files, TextFileReadWithStatus) {
  // The lines mix CR LF with LF, and double with single quotes, and the last one starts with
  // blanks; the reads have to take all of these alike.
  put("glificatoreini.txt", "1\r\n\"a.txt\" \"x99\"\n  'b c'\n");
  support::open(at(1), Unit{11}, "glificatoreini.txt", {OpenStatus::old, Action::read});
  Status status;
  std::int32_t modo = 0;
  Text<128> nome;
  Text<4> ext;
  support::read_list(at(2), Unit{11}, status, modo);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(modo, 1);
  support::read_list(at(3), Unit{11}, status, nome, ext);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(nome.trimmed(), "a.txt");
  // Three characters in a variable of four: the rest is filled with a blank.
  EXPECT_EQ(ext.view(), "x99 ");
  support::read_list(at(4), Unit{11}, status, nome);
  EXPECT_EQ(status.code, 0);
  EXPECT_EQ(nome.trimmed(), "b c");
  // The file has no fourth line. The end shows as -1, and the name keeps the value of the read
  // before.
  support::read_list(at(5), Unit{11}, status, nome);
  EXPECT_EQ(status.code, -1);
  EXPECT_EQ(nome.trimmed(), "b c");
}

// An item that is not a number gives 208 and leaves the variable at 7. Reading unit 6, the
// console's output, counts as the wrong direction. For a unit that is not open only the sign is
// checked: errors are positive, while the end of a file is -1.
TEST_F(Files, TextFileReadErrorsAreCodes) {
  put("pilota", "x\n");
  support::open(at(1), Unit{11}, "pilota", {OpenStatus::old, Action::read});
  Status status;
  std::int32_t modo = 7;
  support::read_list(at(2), Unit{11}, status, modo);
  EXPECT_EQ(status.code, 208);
  EXPECT_EQ(modo, 7);
  support::read_list(at(3), Unit{6}, status, modo);
  EXPECT_EQ(status.code, 206);
  support::read_list(at(4), Unit{77}, status, modo);
  EXPECT_GT(status.code, 0);
}

// Blanks at the end of a name do not count, for names that exist and for names that do not. A
// folder exists as a file does.
TEST_F(Files, ExistenceTest) {
  put("c'è", "");
  EXPECT_TRUE(support::exists("c'è"));
  EXPECT_TRUE(support::exists("c'è   "));
  EXPECT_FALSE(support::exists("manca"));
  EXPECT_FALSE(support::exists("manca   "));
  // The six bytes are c, the apostrophe, two for the accented letter, NUL and x. A name cut at the
  // NUL would match the file made above and wrongly give true.
  EXPECT_FALSE(support::exists(std::string("c'è\0x", 6)));
  std::filesystem::create_directory("cartella");
  EXPECT_TRUE(support::exists("cartella"));
  // A name open on a unit exists even when it is gone from the folder.
  support::open(at(1), kOut, "aperto", write_records(1));
  std::filesystem::remove("aperto");
  EXPECT_TRUE(support::exists("aperto  "));
}

// Names of 259 bytes are names like any other; from 260 bytes on they never
// exist, even when the system has such a file.
TEST_F(Files, NamesOf259And260Bytes) {
  // The length is split between a folder and a file because common file systems limit one part of
  // a path to 255 bytes: 200 + 1 + 58 makes 259.
  const std::string folder(200, 'd');
  std::filesystem::create_directory(folder);
  const std::string name259 = folder + "/" + std::string(58, 'f');
  const std::string name260 = folder + "/" + std::string(59, 'f');
  ASSERT_EQ(name259.size(), 259u);
  put(name259, "x");
  put(name260, "y");
  // Shows that the system does have the longer file, so the false expected below can only come
  // from the file layer's own limit.
  ASSERT_TRUE(std::filesystem::exists(name260));
  EXPECT_TRUE(support::exists(name259));
  // With its four blanks the argument has 263 bytes; the limit applies to the name without them.
  EXPECT_TRUE(support::exists(name259 + "    "));
  EXPECT_FALSE(support::exists(name260));
  support::open(at(1), kIn, name259 + "  ", read_records(1));
  Text<1> byte;
  Status status;
  support::read_record(at(2), kIn, 1, byte, status);
  EXPECT_EQ(byte.view(), "x");
}

// An open with a status result reports what the fatal open would end the run
// with, and leaves the unit not open; the run goes on.
TEST_F(Files, OpenWithStatusReportsInsteadOfEndingTheRun) {
  put("c'è", "old");
  put("pilota", "1\n");
  std::filesystem::create_directory("cartella");
  // Stays open through the whole table, since the last case needs the file to be in use on another
  // unit.
  support::open(at(1), Unit{11}, "pilota", {OpenStatus::old, Action::read});
  const struct {
    const char* why;
    std::string name;
    OpenOptions options;
    std::int32_t code;
    std::string text;
  } cases[] = {
      {"a missing file", "manca.bin", read_records(1), ENOENT, e2e::os_text(ENOENT)},
      {"a new file that is there", "c'è", write_records(1, OpenStatus::new_file), EEXIST,
       e2e::os_text(EEXIST)},
      {"a name of 260 bytes", std::string(260, 'n'), write_records(1),
       support::os::name_too_long_error(), support::name_too_long_text()},
      {"a folder", "cartella", read_records(1), EISDIR, e2e::os_text(EISDIR)},
      {"a file open on another unit", "pilota  ", read_records(1), support::kAlreadyOpenElsewhere,
       "File already opened in another unit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Status status;
    support::open(at(2), kIn, c.name, c.options, status);
    // The exact code is compared everywhere for the two failures that have a code of the support
    // layer's own; for the others only where the system reports errno values.
    if (!e2e::windows_target() || c.code == support::kAlreadyOpenElsewhere ||
        c.code == support::os::name_too_long_error()) {
      EXPECT_EQ(status.code, c.code);
      EXPECT_EQ(support::open_failure_text(status), c.text);
    } else {
      EXPECT_NE(status.code, 0);  // the Windows body numbers its errors its own way
    }
    Text<1> byte;
    // The read puts its own code into the same status, so the checks of the open's code have to
    // come before it.
    support::read_record(at(3), kIn, 1, byte, status);
    EXPECT_EQ(status.code, support::kUnitNotOpen);
  }
  // The refused open for a new file must not have emptied the file that was there.
  EXPECT_EQ(bytes_of("c'è"), "old");

  // After five refusals the same unit must still take a good open and read the file to its end.
  Status status;
  support::open(at(4), kIn, "c'è", read_records(1), status);
  EXPECT_EQ(status.code, 0);
  std::string got;
  EXPECT_EQ(read_all(kIn, got).back(), support::kRecordOutsideFile);
  EXPECT_EQ(got, "old");
  support::close(at(5), kIn);
  support::close(at(6), Unit{11});
}

// --- Failures that end the run, each in a child process ---

struct FatalCase {
  const char* why;
  // Called in the child process, as it is meant to end the run; the test process only looks at the
  // outcome.
  std::function<void()> body;
  // File names with their contents, there before the body runs: NewExisting, for one, can only
  // fail if its file is already present.
  std::map<std::string, std::string> files;
  std::string err;
};

// Test names and failure messages show the case by its reason.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.why; }

// The form for an open the system refuses: it names the file and no unit. The name is expected
// without its end blanks, so "dati.bin  " is shown as "dati.bin".
std::string open_line(int line, const std::string& name) {
  return "At line " + std::to_string(line) + " of file prova file: \"" + name + "\"\n" + kTraceback;
}

// Must stand before the table, like the traceback text: objects at this level are built in the
// order they are written, and the table's rows read both while they are being built.
const std::string kLong(300, 'n');

// Three forms of location appear here. A refused open names the file, a file already in use on
// another unit gives the line alone, and a write on an open unit gives the unit's number and its
// file.
const FatalCase kFatalCases[] = {
    {"OldMissing",
     [] { support::open(at(252), kIn, "dati.bin  ", read_records(1)); },
     {},
     open_line(252, "dati.bin") + "Quernal runtime error: " + e2e::os_text(ENOENT) + "\n"},
    {"NewExisting",
     [] { support::open(at(7), kOut, "c'è", write_records(1, OpenStatus::new_file)); },
     {{"c'è", ""}},
     open_line(7, "c'è") + "Quernal runtime error: " + e2e::os_text(EEXIST) + "\n"},
    {"NameOf260Bytes",
     [] { support::open(at(8), kOut, kLong, write_records(1)); },
     {},
     open_line(8, kLong) + "Quernal runtime error: " + e2e::os_text(ENAMETOOLONG) + "\n"},
    {"Folder",
     [] { support::open(at(9), kIn, ".", read_records(1)); },
     {},
     open_line(9, ".") + "Quernal runtime error: " + e2e::os_text(EISDIR) + "\n"},
    {"AlreadyOpenOnAnotherUnit",
     [] {
       support::open(at(10), Unit{11}, "pilota", {OpenStatus::old, Action::read});
       // The added blanks make the two names differ as bytes, yet they have to be recognised as
       // the same file.
       support::open(at(11), kIn, "pilota   ", read_records(1));
     },
     {{"pilota", "1\n"}},
     "At line 11 of file prova\n" + kTraceback +
         "Quernal runtime error: File already opened in another unit\n"},
    {"TextWriteOnAReadUnit",
     [] {
       support::open(at(10), Unit{11}, "pilota", {OpenStatus::old, Action::read});
       support::write_text(at(12), Unit{11}, "x");
     },
     {{"pilota", "1\n"}},
     "At line 12 of file prova (Unit 11 \"pilota\")\n" + kTraceback +
         "Quernal runtime error: Cannot write to file opened for READ\n"},
};

class FatalFailure : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalFailure, Case) {
  const FatalCase& c = GetParam();
  e2e::Setup setup;
  setup.files = c.files;
  const auto outcome = e2e::run_in_child(c.body, setup);
  // No case writes to the console, and every one ends with status 2, so the table holds only the
  // error text.
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, c.err);
  EXPECT_EQ(outcome.status, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, FatalFailure, ::testing::ValuesIn(kFatalCases),
                         [](const auto& info) { return std::string(info.param.why); });

// A file that another process holds without sharing it cannot be opened: the
// system's refusal ends the run naming the file. Only Windows has such locks.
TEST(LockedFile, AFileHeldByAnotherProcessIsRefusedAtTheOpen) {
  if (!e2e::locks_files()) GTEST_SKIP() << "POSIX locks are advisory: a file cannot be held so";
  // One name for the test and the child that runs its open.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "qf-bloccato.bin";
  // The stream is a temporary that closes at the end of this statement, so the test's own handle
  // is gone before the file is locked.
  std::ofstream(file) << "x";
  // The lock has to last until the child has ended; it is given up before the removal, since a
  // file held this way cannot be deleted.
  auto held = e2e::hold_exclusively(file);
  const std::string name = file.string();
  const auto outcome =
      e2e::run_in_child([name] { support::open(at(3), kIn, name, read_records(1)); });
  held.reset();
  std::filesystem::remove(file);
  EXPECT_EQ(outcome.err,
            open_line(3, name) + "Quernal runtime error: " + e2e::os_text(EBUSY) + "\n");
  EXPECT_EQ(outcome.status, 2);
}

// Everything written is in the files at a fatal end, and at a normal end.
TEST(RunEnd, OpenFilesAreCompleteAtAFatalEnd) {
  // Neither file is closed by the body, so the 20000 bytes of records and the text line can only
  // be complete if the fatal end itself finishes the open units.
  const auto outcome = e2e::run_in_child([] {
    support::open(at(1), kOut, "dati.txt", write_records(2));
    Status status;
    for (std::int32_t record = 1; record <= 10000; ++record)
      support::write_record(at(2), kOut, record, "ab", status);
    support::open(at(3), Unit{12}, "pagina", {OpenStatus::replace, Action::write});
    support::write_text(at(4), Unit{12}, "<p>");
    std::int32_t n = 0;
    // The child gets no input, so this read fails and stands for an error that has nothing to do
    // with the two open files.
    support::read_list(at(5), n);  // end of input: fatal
  });
  EXPECT_EQ(outcome.err, "At line 5 of file prova (Unit 5)\n" + kTraceback +
                             "Quernal runtime error: End of file\n");
  EXPECT_EQ(outcome.status, 2);
  std::string expected;
  for (int i = 0; i < 10000; ++i) expected += "ab";
  EXPECT_EQ(outcome.files.at("dati.txt"), expected);
  EXPECT_EQ(outcome.files.at("pagina"), "<p>\r\n");
}

// The same without an error: the body leaves the unit open, and end_run has to bring the waiting
// line to the file.
TEST(RunEnd, OpenFilesAreCompleteAtANormalEnd) {
  const auto outcome = e2e::run_in_child([] {
    support::open(at(1), Unit{12}, "pagina", {OpenStatus::replace, Action::write});
    support::write_list(at(2), Unit{12}, "fine", std::int32_t{1});
    support::end_run();
  });
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.files.at("pagina"), " fine 1\r\n");
}

// Unit 6 is the console: list writes and "(1a)" writes naming it are console
// lines.
TEST(ConsoleUnit, WritesNamingUnit6GoToTheConsole) {
  const auto outcome = e2e::run_in_child([] {
    support::write_list(at(1), support::kConsoleOutput, "Ha finito.", std::int32_t{3});
    support::write_text(at(2), support::kConsoleOutput, "<p>");
    // Unit 5 is the console's input, so this write ends the run. It comes last so that the two
    // lines before it can be seen in the output.
    support::write_text(at(3), support::kConsoleInput, "x");
  });
  EXPECT_EQ(outcome.out, " Ha finito. 3\r\n<p>\r\n");
  EXPECT_EQ(outcome.err, "At line 3 of file prova (Unit 5)\n" + kTraceback +
                             "Quernal runtime error: Cannot write to file opened for READ\n");
  EXPECT_EQ(outcome.status, 2);
}

// A full disk: the refusal shows as a status on the record write during which
// the buffer was handed over; a text write cannot go on and ends the run; the
// refusal while closing ends the run unless a record write reported one.
TEST(FullDisk, RecordWriteGetsTheSystemsCode) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  e2e::Setup setup;
  // The child opens the name "pieno" like any file, but the link leads to a device that refuses
  // every write with ENOSPC.
  setup.links = {{"pieno", "/dev/full"}};
  const auto outcome = e2e::run_in_child(
      [] {
        support::open(at(1), kOut, "pieno", write_records(1));
        Status status;
        std::int32_t record = 1;
        // The limit only keeps the loop finite should no refusal come; the test expects the break.
        // Leaving by break skips the increment, so `record` still names the write that failed.
        for (; record <= 100000; ++record) {
          support::write_record(at(2), kOut, record, "x", status);
          if (!status.ok()) break;
        }
        support::write_list(at(3), "record", record, "codice", status.code);
        // A write after the refusal is accepted again. Its byte is also refused in the end, but
        // the close stays silent because a record write has already reported the failure, and
        // "chiuso" is printed.
        support::write_record(at(4), kOut, record + 1, "x", status);
        support::close(at(5), kOut);
        support::write_list(at(6), "chiuso");
      },
      setup);
  // Records of one byte fill the buffer with exactly kFileBuffer of them; the next one forces the
  // hand-over and gets the error.
  EXPECT_EQ(outcome.out, " record " + std::to_string(support::kFileBuffer + 1) + " codice " +
                             std::to_string(ENOSPC) + "\r\n chiuso\r\n");
  EXPECT_EQ(outcome.status, 0);
}

TEST(FullDisk, TextWriteEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  e2e::Setup setup;
  setup.links = {{"pieno", "/dev/full"}};
  const auto outcome = e2e::run_in_child(
      [] {
        support::open(at(1), Unit{12}, "pieno", {OpenStatus::replace, Action::write});
        for (int i = 0; i < 10000; ++i) support::write_text(at(2), Unit{12}, "0123456789");
      },
      setup);
  EXPECT_EQ(outcome.err, "At line 2 of file prova (Unit 12 \"pieno\")\n" + kTraceback +
                             "Quernal runtime error: " + e2e::os_text(ENOSPC) + "\n");
  EXPECT_EQ(outcome.status, 2);
}

// Data that wait in the buffer until the close and are refused there would
// otherwise be lost without a word: the close ends the run naming the file.
TEST(FullDisk, CloseThatLosesDataEndsTheRun) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  e2e::Setup setup;
  setup.links = {{"pieno", "/dev/full"}, {"pieno2", "/dev/full"}};
  const std::string expected_error = "Quernal runtime error: " + e2e::os_text(ENOSPC) + "\n";
  const auto text = e2e::run_in_child(
      [] {
        support::open(at(1), Unit{12}, "pieno", {OpenStatus::replace, Action::write});
        support::write_text(at(2), Unit{12}, "poche righe");
        support::close(at(3), Unit{12});
        support::write_list(at(4), "chiuso");
      },
      setup);
  EXPECT_EQ(text.out, "");
  EXPECT_EQ(text.err, "At line 3 of file prova file: \"pieno\"\n" + kTraceback + expected_error);
  EXPECT_EQ(text.status, 2);

  // The same with records: the write reports 0 since its two bytes are merely waiting, which
  // leaves the close as the first place where the loss can be told.
  const auto records = e2e::run_in_child(
      [] {
        support::open(at(1), kOut, "pieno2", write_records(2));
        Status status;
        support::write_record(at(2), kOut, 1, "ab", status);
        support::write_list(at(3), "codice", status.code);
        support::close(at(4), kOut);
        support::write_list(at(5), "chiuso");
      },
      setup);
  EXPECT_EQ(records.out, " codice 0\r\n");
  EXPECT_EQ(records.err,
            "At line 4 of file prova file: \"pieno2\"\n" + kTraceback + expected_error);
  EXPECT_EQ(records.status, 2);
}

// The same close with a status result tells the refusal and the run goes
// on; a refusal a record write has told already is not told again.
TEST(FullDisk, CloseWithStatusReportsTheRefusal) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  e2e::Setup setup;
  setup.links = {{"pieno", "/dev/full"}};
  const auto outcome = e2e::run_in_child(
      [] {
        Status status;
        support::open(at(1), kOut, "pieno", write_records(2));
        support::write_record(at(2), kOut, 1, "ab", status);
        support::close(at(3), kOut, status);
        support::write_list(at(4), "chiusura", status.code);
        // The failed close has still released the unit: closing it again finds nothing open and
        // gives 0 in place of the ENOSPC left in the status.
        support::close(at(5), kOut, status);
        support::write_list(at(6), "unita chiusa", status.code);

        support::open(at(7), kOut, "pieno", write_records(1));
        std::int32_t record = 1;
        // Writes until a record write has been told of the refusal, which is the state the
        // following close needs.
        do support::write_record(at(8), kOut, record++, "x", status);
        while (status.ok());
        // The status comes in holding the write's error, so the 0 printed next must have been set
        // by this close.
        support::close(at(9), kOut, status);
        support::write_list(at(10), "gia detto", status.code);
      },
      setup);
  EXPECT_EQ(outcome.out,
            " chiusura " + std::to_string(ENOSPC) + "\r\n unita chiusa 0\r\n gia detto 0\r\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.status, 0);
}

}  // namespace
