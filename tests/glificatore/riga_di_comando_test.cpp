// glificatore started with file names: one job for each, making the files a
// pilot file makes, asking nothing and saying nothing when all goes well. A
// job that fails says so in one line on standard error, "glificatore: NAME:
// REASON", and -v gives a line there for each output made. Every run here
// has an empty standard input, so a run that asked anything or waited for
// Enter would meet the end of its input and end with status 2 and "End of
// file".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dialogo.h"
#include "run_program.h"
#include "utf8_path.h"

namespace {

namespace fs = std::filesystem;
using dialogo::righe;
using Files = std::map<std::string, std::string>;

e2e::Setup with_arguments(std::vector<std::string> arguments, Files files = {}) {
  e2e::Setup setup;
  setup.arguments = std::move(arguments);
  setup.files = std::move(files);
  // Wine reads a Linux command line in the locale's character set: UTF-8
  // names need a UTF-8 locale to reach a Windows program whole.
  setup.environment["LC_ALL"] = "C.UTF-8";
  return setup;
}

e2e::Outcome run_with_arguments(std::vector<std::string> arguments, Files files = {}) {
  return e2e::run_program("glificatore", with_arguments(std::move(arguments), std::move(files)));
}

// The same jobs from "glificatoreinu.txt": the files it leaves but the pilot
// file (and the lines of its jobs, its opening and closing lines taken off).
struct PilotRun {
  std::string job_lines;
  Files files;
};
PilotRun run_from_pilot_file(const std::string& pilot, Files files) {
  files["glificatoreinu.txt"] = pilot;
  e2e::Setup setup = dialogo::con(files, "5\n\n");
  setup.environment["LC_ALL"] = "C.UTF-8";
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  const std::string opening = righe(
      {" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(opening) && r.out.ends_with(dialogo::kFine)) << r.out;
  PilotRun p{r.out.substr(opening.size(), r.out.size() - opening.size() - dialogo::kFine.size()),
             r.files};
  p.files.erase("glificatoreinu.txt");
  return p;
}

// The -v lines of a whole encoding and of a whole decoding of one section.
std::string encoded(const std::string& name, std::size_t bytes) {
  return name + ": " + std::to_string(bytes) + " byte -> " + name + ".txt\n";
}
std::string decoded(const std::string& name, std::size_t bytes) {
  return name + ": " + std::to_string(bytes) + " byte -> " + name + ".x2345\n";
}

// The line of a failed job.
std::string failure(const std::string& name, const std::string& reason) {
  return "glificatore: " + name + ": " + reason + "\n";
}
std::string kept(const std::string& name) {
  return failure(name, "esiste già: non lo sostituisco senza -f");
}

// Two sections, so that decoding makes two files.
const std::string kTwoSections = dialogo::glifi("prima") + "\xD0" + dialogo::glifi("seconda");

TEST(RigaDiComando, RunsTheJobsAPilotFileRuns) {
  const Files sources = {
      {"dati.bin", dialogo::casuali(1000, 7)},
      {"due parole.bin", dialogo::casuali(37, 8)},
      {"perché è.bin", "accenti"},
      {"sezioni.txt", kTwoSections},
      {"pagina.htm", "<html><!--\r\n" + dialogo::glifi("dentro") + "--></html>"},
  };
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    std::string pilot;
    int status;
    std::string err = "";
  } cases[] = {
      {"one file encoded", {"-c", "dati.bin"}, "1\n\"dati.bin\"\n", 0},
      {"several files, names with blanks and accents",
       {"-c", "dati.bin", "due parole.bin", "perché è.bin"},
       "1\n\"dati.bin\"\n\"due parole.bin\"\n\"perché è.bin\"\n",
       0},
      {"a missing file among good ones: the others are still done",
       {"-c", "dati.bin", "manca.bin", "due parole.bin"},
       "1\n\"dati.bin\"\n\"manca.bin\"\n\"due parole.bin\"\n",
       1,
       failure("manca.bin", e2e::os_text(ENOENT))},
      {"decoded with -d: manual mode's extension",
       {"-d", "sezioni.txt", "pagina.htm"},
       "0\n\"sezioni.txt\" \".x\"\n\"pagina.htm\" \".x\"\n",
       0},
      {"-d with a missing file",
       {"-d", "manca.txt", "sezioni.txt"},
       "0\n\"manca.txt\" \".x\"\n\"sezioni.txt\" \".x\"\n",
       1,
       failure("manca.txt", e2e::os_text(ENOENT))},
      {"-e gives the extension",
       {"-d", "-e", ".zip", "sezioni.txt"},
       "0\n\"sezioni.txt\" \".zip\"\n",
       0},
      {"-e's first character becomes a full stop, as in a pilot file",
       {"-dezip", "sezioni.txt"},
       "0\n\"sezioni.txt\" \"zip\"\n",
       0},
      {"-e of one character: a lone full stop",
       {"-d", "-e", "x", "sezioni.txt"},
       "0\n\"sezioni.txt\" \"x\"\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = run_with_arguments(c.arguments, sources);
    const PilotRun p = run_from_pilot_file(c.pilot, sources);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(e2e::with_platform_text(r.err, c.err), c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.files, p.files);
  }
}

// -e counts characters, not bytes: an accented letter is one, and a name
// never ends inside one.
TEST(RigaDiComando, TheExtensionIsOneToFourCharacters) {
  const struct {
    const char* why;
    std::string value;
    std::string output;  // the first output's name
  } cases[] = {
      {"one accented letter, made a full stop", "è", "f.txt.2345"},
      {"a full stop and three accented letters", ".èèè", "f.txt.èèè2345"},
      {"four letters of two, three and four bytes", "aé€\xF0\x9D\x84\x9E",
       "f.txt.é€\xF0\x9D\x84\x9E"
       "2345"},
      {"trailing blanks dropped, as from a pilot file", ".a  ", "f.txt.a2345"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string text = dialogo::glifi("ab");
    const e2e::Outcome r = run_with_arguments({"-d", "-e", c.value, "f.txt"}, {{"f.txt", text}});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files, (Files{{"f.txt", text}, {c.output, "ab"}}));
  }
}

// Without -c or -d a file is decoded only when it has the exact shape the
// encoder writes. Pages that open with a one-word comment, in code pages
// where the glyph bytes are ordinary letters, are all encoded; every text the
// encoder makes, of every length up to three lines and a bit, is decoded.
TEST(RigaDiComando, WithoutOptionsOnlyTheEncodersTextsAreDecoded) {
  const std::string page_end = "\r\n-->\r\n<html><body>pagina</body></html>\r\n";
  const Files pages = {
      {"latin1.htm", "<!--\r\n\xC0\xC7\xC8\xC9\r\n-->"},        // ÀÇÈÉ
      {"cp1251.htm", "<!--\r\n\xC1\xCB\xCE\xCA" + page_end},    // БЛОК
      {"koi8r.htm", "<!--\r\n\xCD\xC5\xCE\xC0" + page_end},     // меню
      {"cp1253.htm", "<!--\r\n\xC8\xC5\xCC\xC1" + page_end},    // ΘΕΜΑ
      {"gbk.htm", "<!--\r\n\xC4\xCF\xC3\xC0" + page_end},       // 南美
      {"shiftjis.htm", "<!--\r\n\xC4\xC5\xC6\xC7" + page_end},  // ﾄﾅﾆﾇ
      {"utf8.htm", "<!--\r\nMen\xC3\xB9" + page_end},           // Menù
      {"a whole line of letters.htm", "<!--\r\n" + std::string(70, '\xC1') + "\r\n-->"},
      {"an empty comment.htm", "<!--\r\n\r\n-->"},
  };
  std::vector<std::string> names;
  std::string lines;
  Files left = pages;
  for (const auto& [name, bytes] : pages) {
    names.push_back(name);
    lines += encoded(name, bytes.size());
    left[name + ".txt"] = dialogo::glifi(bytes);
  }
  names.insert(names.begin(), "-v");
  const e2e::Outcome r = run_with_arguments(names, pages);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, lines);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files, left);

  // The encoder's own texts, made by the program itself.
  constexpr std::size_t kLongest = 3 * 36 + 2;
  Files sources;
  std::vector<std::string> to_encode = {"-c"}, to_choose = {"--verbose"};
  std::string decoding_lines;
  for (std::size_t n = 0; n <= kLongest; ++n) {
    std::string name = std::to_string(n);
    name.insert(name.begin(), 's');
    sources[name] = dialogo::casuali(n, static_cast<std::uint32_t>(n));
    to_encode.push_back(name);
    to_choose.push_back(name + ".txt");
    decoding_lines += decoded(name + ".txt", n);
  }
  const e2e::Outcome texts = run_with_arguments(to_encode, sources);
  ASSERT_EQ(texts.status, 0) << texts.err;
  EXPECT_EQ(texts.out + texts.err, "") << "quiet without -v";
  const e2e::Outcome back = run_with_arguments(to_choose, texts.files);
  EXPECT_EQ(back.out, "");
  EXPECT_EQ(back.err, decoding_lines);
  EXPECT_EQ(back.status, 0);
  for (const auto& [name, bytes] : sources)
    EXPECT_EQ(dialogo::file(back, name + ".txt.x2345"), bytes);
}

TEST(RigaDiComando, ChoosesForEachFileAndTakesEveryName) {
  // Encoded, decoded and encoded again in one run; a name shorter than four
  // characters and names that look like options after "--" are used as they
  // are, never asked for. A file named "-" is "./-": "-" alone is standard
  // input.
  const e2e::Outcome r = run_with_arguments(
      {"-v", "a.b", "vecchio.txt", "./-", "--", "-c", "-d"},
      {{"a.b", "ab"}, {"vecchio.txt", dialogo::glifi("xy")}, {"-", "m"}, {"-c", "c"}, {"-d", "d"}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, encoded("a.b", 2) + decoded("vecchio.txt", 2) + encoded("./-", 1) +
                       encoded("-c", 1) + encoded("-d", 1));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.files.size(), 10u);
  EXPECT_EQ(dialogo::file(r, "a.b.txt"), dialogo::glifi("ab"));
  EXPECT_EQ(dialogo::file(r, "vecchio.txt.x2345"), "xy");
  EXPECT_EQ(dialogo::file(r, "-.txt"), dialogo::glifi("m"));
  EXPECT_EQ(dialogo::file(r, "-c.txt"), dialogo::glifi("c"));
  EXPECT_EQ(dialogo::file(r, "-d.txt"), dialogo::glifi("d"));
}

TEST(RigaDiComando, AnEmptyNameIsAFileNotFound) {
  const e2e::Outcome r = run_with_arguments({"-c", ""});
  EXPECT_EQ(r.out, "");
  const std::string expected = failure("", e2e::os_text(ENOENT));
  EXPECT_EQ(e2e::with_platform_text(r.err, expected), expected);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.files.empty());
}

// A FILE is the shell's word, whole: trailing (and leading) blanks are part
// of the name, and a name that differs from a file's only by them is
// another file.
TEST(RigaDiComando, AFileIsTakenAsGiven) {
  if (e2e::windows_target())
    GTEST_SKIP() << "Windows itself drops a name's trailing blanks, whoever passes it";
  const struct {
    const char* why;
    std::vector<std::string> arguments;
    Files files;
    std::string err;
    Files made;
  } cases[] = {
      {"a trailing blank", {"-c", "a "}, {{"a ", "x"}}, "", {{"a .txt", dialogo::glifi("x")}}},
      {"blanks both sides",
       {"-c", " b  "},
       {{" b  ", "y"}},
       "",
       {{" b  .txt", dialogo::glifi("y")}}},
      {"only the name without the blank is there",
       {"-c", "a "},
       {{"a", "z"}},
       failure("a ", e2e::os_text(ENOENT)),
       {}},
      {"decoded, its outputs named by the whole name",
       {"-d", "t "},
       {{"t ", dialogo::glifi("uv")}},
       "",
       {{"t .x2345", "uv"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const e2e::Outcome r = run_with_arguments(c.arguments, c.files);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(e2e::with_platform_text(r.err, c.err), c.err);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    Files left = c.files;
    left.insert(c.made.begin(), c.made.end());
    EXPECT_EQ(r.files, left);
  }
}

// -v (--verbose) tells each output as it is made whole: the source, its bytes
// (those read when encoding, those of the section when decoding) and the
// output's name; a decoding a line per section. Failures still come as their
// one line, in the order the jobs meet them.
TEST(RigaDiComando, VerboseTellsEachOutput) {
  const std::string three = dialogo::glifi("uno") + "\xD0" + "\xD0" + dialogo::glifi("tre");
  const e2e::Outcome r =
      run_with_arguments({"--verbose", "-e", ".b", "-d", "s.txt", "manca.txt", "v.txt"},
                         {{"s.txt", three}, {"v.txt", dialogo::glifi("")}});
  EXPECT_EQ(r.out, "");
  const std::string expected =
      "s.txt: 3 byte -> s.txt.b2345\n"
      "s.txt: 0 byte -> s.txt.b2346\n"
      "s.txt: 3 byte -> s.txt.b2347\n" +
      failure("manca.txt", e2e::os_text(ENOENT)) + "v.txt: 0 byte -> v.txt.b2345\n";
  EXPECT_EQ(e2e::with_platform_text(r.err, expected), expected);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(dialogo::file(r, "s.txt.b2346"), "");
  EXPECT_EQ(dialogo::file(r, "s.txt.b2347"), "tre");

  // Without -v the same run says only what failed.
  const e2e::Outcome quiet =
      run_with_arguments({"-d", "-f", "-e", ".b", "s.txt", "manca.txt"}, {{"s.txt", three}});
  EXPECT_EQ(quiet.out, "");
  const std::string only_failure = failure("manca.txt", e2e::os_text(ENOENT));
  EXPECT_EQ(e2e::with_platform_text(quiet.err, only_failure), only_failure);
  EXPECT_EQ(quiet.status, 1);
}

// A name that is no regular file is not read ahead to choose the job: a
// named pipe whose writer has it open and writes nothing gets at once what
// -c gives it, where a look at its start would wait for the writer.
TEST(RigaDiComando, APipeIsNotReadAhead) {
  if (e2e::windows_target()) GTEST_SKIP() << "a POSIX named pipe is no Windows pipe";
  pid_t writer = 0;
  e2e::Setup setup = with_arguments({"pipa", "b.bin"}, {{"b.bin", "b"}});
  // Far more than the run takes: a run that waited for the writer would
  // end killed, and the test would say so.
  setup.time_limit_seconds = 60;
  setup.prepare = [&writer](const fs::path& folder) {
    const std::string pipe = (folder / "pipa").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    writer = ::fork();
    if (writer == 0) {
      // Opens the pipe for writing (which waits for a reader) and then
      // holds it, writing nothing, until it is killed.
      const int fd = ::open(pipe.c_str(), O_WRONLY);
      if (fd >= 0) ::pause();
      ::_exit(0);
    }
  };
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, failure("pipa", e2e::os_text(ESPIPE)));
  EXPECT_EQ(r.status, 1);
  // The text of a source not read whole is no text: nothing is left of it.
  EXPECT_EQ(r.files, (Files{{"b.bin", "b"}, {"b.bin.txt", dialogo::glifi("b")}}));
}

// On the command line a job that cannot open, create or finish its files
// says why in one line on standard error and fails alone: the next job runs,
// and the status is 1. No file of the user's is replaced without -f.
TEST(RigaDiComando, AJobFailsAlone) {
  const std::string text = dialogo::glifi("ab");
  // A first section of a whole glyph line, so that the choice decodes it.
  const std::string first_section(36, 'a');
  const std::string two_sections = dialogo::glifi(first_section) + "\xD0" + dialogo::glifi("cd");
  // Names that pass the system's limit for one name (255 bytes), and the
  // file layer's for a whole one (259), in folders of their own.
  const std::string long_name(254, 'n');
  const std::string folders = std::string(100, 'l') + "/" + std::string(100, 'm');
  const std::string past_limit = folders + "/" + std::string(60, 'f');         // 262 bytes
  const std::string output_past_limit = folders + "/" + std::string(56, 'g');  // 258 + 4
  const auto make_folders = [folders](const fs::path& folder) {
    fs::create_directories(folder / folders);
    std::ofstream(folder / folders / std::string(60, 'f')) << "x";
    std::ofstream(folder / folders / std::string(56, 'g')) << "x";
  };
  const struct {
    const char* why;
    std::vector<std::string> arguments;  // b.bin follows them
    Files files;
    std::function<void(const fs::path&)> prepare;
    std::string err;
    Files left;  // besides b.bin and b.bin.txt
  } cases[] = {
      {"an existing text is kept",
       {"a.bin"},
       {{"a.bin", "a"}, {"a.bin.txt", "mine"}},
       {},
       kept("a.bin.txt"),
       {{"a.bin", "a"}, {"a.bin.txt", "mine"}}},
      {"the decoder's first output is kept",
       {"f.txt"},
       {{"f.txt", text}, {"f.txt.x2345", "mine"}},
       {},
       kept("f.txt.x2345"),
       {{"f.txt", text}, {"f.txt.x2345", "mine"}}},
      {"a later section's output is kept: the job stops there",
       {"f.txt"},
       {{"f.txt", two_sections}, {"f.txt.x2346", "mine"}},
       {},
       kept("f.txt.x2346"),
       {{"f.txt", two_sections}, {"f.txt.x2345", first_section}, {"f.txt.x2346", "mine"}}},
      {"an output that is a folder, even with -f",
       {"-f", "a.bin"},
       {{"a.bin", "a"}},
       [](const fs::path& folder) { fs::create_directory(folder / "a.bin.txt"); },
       failure("a.bin.txt", e2e::os_text(EISDIR)),
       {{"a.bin", "a"}}},
      {"an input that is a folder",
       {"a.bin"},
       {},
       [](const fs::path& folder) { fs::create_directory(folder / "a.bin"); },
       failure("a.bin", e2e::os_text(EISDIR)),
       {}},
      {"an output name too long for the system",
       {long_name},
       {{long_name, "a"}},
       {},
       failure(long_name + ".txt", e2e::os_text(ENAMETOOLONG)),
       {{long_name, "a"}}},
      {"a name past the file layer's limit",
       {past_limit},
       {},
       make_folders,
       failure(past_limit, e2e::os_text(ENAMETOOLONG)),
       {}},
      {"an output name past the file layer's limit",
       {output_past_limit},
       {},
       make_folders,
       failure(output_past_limit + ".txt", e2e::os_text(ENAMETOOLONG)),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("b.bin");
    Files files = c.files;
    files["b.bin"] = "b";
    e2e::Setup setup = with_arguments(arguments, files);
    setup.prepare = c.prepare;
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(e2e::with_platform_text(r.err, c.err), c.err);
    EXPECT_EQ(r.status, 1);
    Files left = c.left;
    left["b.bin"] = "b";
    left["b.bin.txt"] = dialogo::glifi("b");
    EXPECT_EQ(r.files, left);
  }
}

// An output is written beside its name and takes the name only when whole:
// with -f a link of that name to a device (here one that is always full) is
// replaced by the whole output, and nothing is written through it. (A full
// disk at the close is staged by the fault tests.)
TEST(RigaDiComando, AnOutputTakesItsNameOnlyWhenWhole) {
  if (e2e::windows_target()) GTEST_SKIP() << "Windows has no device that is always full";
  const struct {
    const char* why;
    std::string name;
    std::string bytes;
    std::string output;
    std::string made;
  } cases[] = {
      {"the encoder's text", "a.bin", "a", "a.bin.txt", dialogo::glifi("a")},
      {"the decoder's output", "f.txt", dialogo::glifi("ab"), "f.txt.x2345", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    e2e::Setup setup = with_arguments({"-f", c.name}, {{c.name, c.bytes}});
    setup.links[c.output] = "/dev/full";
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.files, (Files{{c.name, c.bytes}, {c.output, c.made}}));
  }
}

// With -f the outputs replace files of their names, as the pilot file's do.
TEST(RigaDiComando, WithForceOutputsReplaceAsAPilotFileDoes) {
  const Files files = {{"a.bin", "a"},
                       {"a.bin.txt", "old text"},
                       {"sezioni.txt", kTwoSections},
                       {"sezioni.txt.x2345", "old first"},
                       {"sezioni.txt.x2346", "old second"}};
  const e2e::Outcome encoding = run_with_arguments({"-f", "-c", "a.bin"}, files);
  const PilotRun encoding_pilot = run_from_pilot_file("1\n\"a.bin\"\n", files);
  EXPECT_EQ(encoding.out + encoding.err, "");
  EXPECT_EQ(encoding.status, 0);
  EXPECT_EQ(encoding.files, encoding_pilot.files);
  EXPECT_EQ(dialogo::file(encoding, "a.bin.txt"), dialogo::glifi("a"));

  const e2e::Outcome decoding = run_with_arguments({"-d", "-f", "sezioni.txt"}, files);
  const PilotRun decoding_pilot = run_from_pilot_file("0\n\"sezioni.txt\" \".x\"\n", files);
  EXPECT_EQ(decoding.out + decoding.err, "");
  EXPECT_EQ(decoding.status, 0);
  EXPECT_EQ(decoding.files, decoding_pilot.files);
  EXPECT_EQ(dialogo::file(decoding, "sezioni.txt.x2346"), "seconda");
}

// A folder of the test's own, beside the run's folder, with a file whose
// name has a blank and an accent, in a subfolder whose name has them too.
class AltraCartella : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qf-altra-" + std::to_string(::getpid()));
    fs::create_directories(folder_ / utf8_path("sotto cartella è"));
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path path(const std::string& name) const {
    return folder_ / utf8_path("sotto cartella è") / utf8_path(name);
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << f.rdbuf();
    return f ? bytes.str() : "<no file " + name + ">";
  }
  // The full path as the system of the programs under test writes it: a
  // file dropped on a Windows program comes with its drive and backslashes.
  std::string full_name(const std::string& name) const {
    const std::u8string utf8 = path(name).u8string();
    std::string full(utf8.begin(), utf8.end());
    if (!e2e::windows_target()) return full;
    for (char& c : full)
      if (c == '/') c = '\\';
    return "Z:" + full;
  }

 private:
  fs::path folder_;
};

TEST_F(AltraCartella, OutputsGoBesideTheirFile) {
  put("foto 1.jpg", "jpeg");
  put("vecchia.txt", dialogo::glifi("vecchia"));
  const std::string foto = full_name("foto 1.jpg");
  const std::string vecchia = full_name("vecchia.txt");
  const e2e::Outcome r = run_with_arguments({"-v", foto, vecchia});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, encoded(foto, 4) + decoded(vecchia, 7));
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.files.empty()) << "nothing in the current folder";
  EXPECT_EQ(read("foto 1.jpg.txt"), dialogo::glifi("jpeg"));
  EXPECT_EQ(read("vecchia.txt.x2345"), "vecchia");
}

const std::string kUsage =
    "Uso: glificatore [-c | -d] [-e EST] [-f] [-v] [--] FILE...\n"
    "     glificatore               (senza argomenti: il dialogo)\n"
    "Per saperne di più: glificatore --help\n";

TEST(RigaDiComando, AWrongCommandLineGivesTheUsage) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"-x", "dati.bin"}, "opzione sconosciuta: -x"},
      {{"-cx", "dati.bin"}, "opzione sconosciuta: -x"},
      {{"--codifica", "dati.bin"}, "opzione sconosciuta: --codifica"},
      {{"dati.bin", "-c", "-d"}, "-c e -d non vanno insieme"},
      {{"-cd", "dati.bin"}, "-c e -d non vanno insieme"},
      {{"dati.bin", "-e"}, "l'opzione -e vuole un valore"},
      {{"-c"}, "manca il nome di un file"},
      {{"--"}, "manca il nome di un file"},
      {{"-d", "-e", ".jpeg", "dati.bin"},
       "estensione \".jpeg\" non valida: vuole da 1 a 4 caratteri"},
      {{"-d", "-e", "", "dati.bin"}, "estensione \"\" non valida: vuole da 1 a 4 caratteri"},
      {{"-d", "-e", ".èèèè", "dati.bin"},
       "estensione \".èèèè\" non valida: vuole da 1 a 4 caratteri"},
      {{"-e.zip", "-e", ".jpeg", "dati.bin"},
       "estensione \".jpeg\" non valida: vuole da 1 a 4 caratteri"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    const e2e::Outcome r = run_with_arguments(c.arguments, {{"dati.bin", "abc"}});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "glificatore: " + c.error + "\n" + kUsage);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.files.size(), 1u) << "no job may run";
  }
}

// An extension that is not UTF-8 (a Latin-1 letter) could end a name inside
// no character at all: refused. Only a POSIX command line can carry it.
TEST(RigaDiComando, AnExtensionThatIsNotUtf8IsRefused) {
  if (e2e::windows_target()) GTEST_SKIP() << "a Windows command line is always Unicode";
  const e2e::Outcome r =
      run_with_arguments({"-d", "-e", ".\xE8", "dati.bin"}, {{"dati.bin", "abc"}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "glificatore: estensione \".\xE8\" non valida: vuole da 1 a 4 caratteri\n" + kUsage);
  EXPECT_EQ(r.status, 2);
}

}  // namespace
