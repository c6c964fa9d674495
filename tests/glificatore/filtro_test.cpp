// glificatore in a pipe: "-" as a FILE reads standard input and writes the
// text, or the decoded bytes, to standard output, which carries the data
// alone; the jobs say nothing unless they fail or -v asks, and then on
// standard error. A closed or full output is told with its reason, stops
// the job at once (as little input read as was in flight) and makes it fail
// (status 1), never a hang or a death by signal. A filter makes no names, so
// its sections have no limit. And a standard output that the parent left
// non-blocking is waited on: no line or byte is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;
using Files = std::map<std::string, std::string>;

e2e::Outcome in_pipe(std::vector<std::string> argomenti, std::string ingresso, Files files = {}) {
  e2e::Setup setup;
  setup.arguments = std::move(argomenti);
  setup.stdin_bytes = std::move(ingresso);
  setup.files = std::move(files);
  return e2e::run_program("glificatore", setup);
}

std::string failure(const std::string& name, const std::string& reason) {
  return "glificatore: " + name + ": " + reason + "\n";
}

// Sources around the encoder's line (36 bytes) and the file layer's 16 KB
// buffer, which both standard input and output pass through.
constexpr std::size_t kBuffer = 16384;
const std::size_t kLunghezze[] = {
    0, 1, 35, 36, 37, kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer + 1, 200000};

TEST(Filtro, EncodesStandardInputToStandardOutput) {
  for (const std::size_t n : kLunghezze) {
    SCOPED_TRACE(n);
    const std::string sorgente = dialogo::casuali(n, static_cast<std::uint32_t>(n) + 1);
    // -c, and with neither -c nor -d, which never reads ahead to choose.
    for (const std::vector<std::string>& argomenti :
         {std::vector<std::string>{"-c", "-"}, std::vector<std::string>{"-"}}) {
      const e2e::Outcome r = in_pipe(argomenti, sorgente);
      EXPECT_EQ(r.out, dialogo::glifi(sorgente));
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.files.empty());
    }
  }
}

TEST(Filtro, DecodesStandardInputToStandardOutput) {
  for (const std::size_t n : kLunghezze) {
    SCOPED_TRACE(n);
    const std::string sorgente = dialogo::casuali(n, static_cast<std::uint32_t>(n) + 7);
    const std::string testo = dialogo::glifi(sorgente);
    const e2e::Outcome r = in_pipe({"-d", "-"}, testo);
    EXPECT_EQ(r.out, sorgente);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.files.empty());
  }
}

// Every section's bytes one after another, no file made; a glyph text without
// -d is encoded like any other input.
TEST(Filtro, SectionsFollowOneAnotherAndATextIsDecodedOnlyWithD) {
  const std::string testo = dialogo::glifi("prima") + "\xD0" + dialogo::glifi("seconda");
  const e2e::Outcome r = in_pipe({"-d", "-e", ".bin", "-v", "-"}, testo);
  EXPECT_EQ(r.out, "primaseconda");
  EXPECT_EQ(r.err,
            "standard input: 5 byte -> standard output\n"
            "standard input: 7 byte -> standard output\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.files.empty());

  const std::string glifi = dialogo::glifi("parola");
  const e2e::Outcome codificato = in_pipe({"-"}, glifi);
  EXPECT_EQ(codificato.out, dialogo::glifi(glifi));
  EXPECT_EQ(codificato.status, 0);
}

// Beside files: every job's lines go to standard error, so that standard
// output holds the data of "-" alone; the files are made as ever.
TEST(Filtro, OtherJobsTalkOnStandardErrorToo) {
  const e2e::Outcome r =
      in_pipe({"-v", "-c", "a.bin", "-", "manca.bin"}, "dati", {{"a.bin", "uno"}});
  EXPECT_EQ(r.out, dialogo::glifi("dati"));
  const std::string atteso =
      "a.bin: 3 byte -> a.bin.txt\n"
      "standard input: 4 byte -> standard output\n" +
      failure("manca.bin", e2e::os_text(ENOENT));
  EXPECT_EQ(e2e::with_platform_text(r.err, atteso), atteso);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.files, (Files{{"a.bin", "uno"}, {"a.bin.txt", dialogo::glifi("uno")}}));
}

// Every job runs, whatever the jobs before it did, and any failure makes the
// status 1: the filter's job after a failed one, a failed filter's job
// before another, and a failed job after the filter's.
TEST(Filtro, EveryJobRunsWhateverTheOnesBeforeDid) {
  const std::string manca = failure("manca.bin", e2e::os_text(ENOENT));
  {
    SCOPED_TRACE("- after a failed job");
    const e2e::Outcome r = in_pipe({"-c", "manca.bin", "-"}, "dati");
    EXPECT_EQ(r.out, dialogo::glifi("dati"));
    EXPECT_EQ(e2e::with_platform_text(r.err, manca), manca);
    EXPECT_EQ(r.status, 1);
  }
  {
    SCOPED_TRACE("a failed job after -");
    const e2e::Outcome r = in_pipe({"-c", "-", "manca.bin"}, "dati");
    EXPECT_EQ(r.out, dialogo::glifi("dati"));
    EXPECT_EQ(e2e::with_platform_text(r.err, manca), manca);
    EXPECT_EQ(r.status, 1);
  }
  {
    SCOPED_TRACE("a job after a failed -");
    e2e::Setup setup;
    setup.files = {{"a.bin", "uno"}};
    const e2e::Outcome r = e2e::run_in_child(
        [] {
          e2e::make_stdin_refuse_reads();
          e2e::exec_program("glificatore", {"-d", "-", "a.bin"});
        },
        setup);
    const std::string atteso = failure("standard input", e2e::os_text(e2e::stdin_refusal_error()));
    EXPECT_EQ(e2e::with_platform_text(r.err, atteso), atteso);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dialogo::file(r, "a.bin.x2345"), "") << "a.bin decoded all the same";
  }
}

// A filter's sections have no names, and so no counter to run out: every
// one of them passes, far past the 7655 a file's decoding can name.
TEST(Filtro, SectionsHaveNoLimit) {
  std::string testo, atteso;
  for (int i = 0; i < 10001; ++i) {
    const std::string byte(1, static_cast<char>('a' + i % 26));
    testo += dialogo::glifi(byte) + "\xD0";
    atteso += byte;
  }
  const e2e::Outcome r = in_pipe({"-d", "-"}, testo);
  EXPECT_EQ(r.out, atteso);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Standard input can be read only once.
TEST(Filtro, DashTwiceIsAUsageError) {
  const e2e::Outcome r = in_pipe({"-c", "-", "-"}, "dati");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("glificatore: - (lo standard input) si legge una volta sola\n"))
      << r.err;
  EXPECT_EQ(r.status, 2);
}

// A standard output that refuses the data: a reader gone (a pipe closed at
// its other end) or a full device, at a hand-over of the buffer (a large
// input) or only at the end (a small one). The job says why, once, and fails.
TEST(Filtro, RefusedOutputIsToldWithItsReasonAndStatusOne) {
  const struct {
    const char* why;
    int error;
    bool full;  // /dev/full, else a pipe nobody reads
  } cases[] = {{"a reader gone", EPIPE, false}, {"a full device", ENOSPC, true}};
  for (const auto& c : cases) {
    for (const std::size_t n : {std::size_t{10}, 3 * kBuffer}) {
      SCOPED_TRACE(std::string(c.why) + ", " + std::to_string(n) + " bytes");
      e2e::Setup setup;
      setup.stdin_bytes = dialogo::casuali(n, 3);
      const bool full = c.full;
      const e2e::Outcome r = e2e::run_in_child(
          [full] {
            int output = -1;
            if (full) {
              output = ::open("/dev/full", O_WRONLY);
            } else {
              int ends[2];
              if (::pipe(ends) != 0) ::_exit(126);
              ::close(ends[0]);
              output = ends[1];
            }
            ::dup2(output, 1);
            e2e::exec_program("glificatore", {"-c", "-"});
          },
          setup);
      // Told once, whether a record write met it (a large input, at the
      // first hand-over of the buffer) or only the close (a small one).
      const std::string atteso = failure("standard output", e2e::os_text(c.error));
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(e2e::with_platform_text(r.err, atteso), atteso);
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 1);
    }
  }
}

// A reader gone stops the filter at once: of thousands of small sections,
// each handed to the system at its own close, no more input is read than the
// one buffer in flight when the output was refused.
TEST(Filtro, AReaderGoneStopsTheFilterAtOnce) {
  std::string testo;
  for (int i = 0; i < 5000; ++i) testo += dialogo::glifi(std::string(100, 'x')) + "\xD0";
  ASSERT_GT(testo.size(), 50 * kBuffer);
  e2e::Setup setup;
  setup.files = {{"in.txt", testo}};
  const e2e::Outcome r = e2e::run_in_child(
      [] {
        // Standard input a file shared with this child, whose offset then
        // tells how much the program read; standard output a pipe whose
        // reader has gone.
        const int input = ::open("in.txt", O_RDONLY);
        int ends[2];
        if (input < 0 || ::pipe(ends) != 0) ::_exit(126);
        ::close(ends[0]);
        const pid_t program = ::fork();
        if (program == 0) {
          ::dup2(input, 0);
          ::dup2(ends[1], 1);
          e2e::exec_program("glificatore", {"-d", "-"});
        }
        ::close(ends[1]);
        int status = 0;
        if (::waitpid(program, &status, 0) != program || !WIFEXITED(status)) ::_exit(124);
        const std::string read_so_far = std::to_string(::lseek(input, 0, SEEK_CUR));
        if (::write(1, read_so_far.data(), read_so_far.size()) < 0) ::_exit(125);
        ::_exit(WEXITSTATUS(status));
      },
      setup);
  const std::string atteso = failure("standard output", e2e::os_text(EPIPE));
  EXPECT_EQ(e2e::with_platform_text(r.err, atteso), atteso);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.signal, 0);
  // Wine keeps a Windows file's place apart from the POSIX descriptor's.
  if (!e2e::windows_target()) {
    EXPECT_LE(std::stoll(r.out), static_cast<long long>(kBuffer));
  }
}

// Reads everything from `from`, a little at a time with a pause between the
// reads, so that a writer much faster than this reader fills the pipe.
std::string read_slowly(int from) {
  std::string got;
  char piece[512];
  for (;;) {
    const ssize_t n = ::read(from, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got;
    got.append(piece, static_cast<std::size_t>(n));
    ::usleep(500);
  }
}

// Runs glificatore with `argomenti` and its standard output a non-blocking
// pipe, made small, with a slow reader; standard output of the child that
// runs this is what the reader got, and its status the program's.
e2e::Outcome with_nonblocking_output(std::vector<std::string> argomenti, const e2e::Setup& setup) {
  return e2e::run_in_child(
      [argomenti] {
        int ends[2];
        if (::pipe(ends) != 0) ::_exit(126);
        (void)::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
        const pid_t program = ::fork();
        if (program == 0) {
          ::close(ends[0]);
          ::dup2(ends[1], 1);
          ::close(ends[1]);
          e2e::exec_program("glificatore", argomenti);
        }
        ::close(ends[1]);
        const std::string got = read_slowly(ends[0]);
        for (std::size_t done = 0; done < got.size();) {
          const ssize_t n = ::write(1, got.data() + done, got.size() - done);
          if (n <= 0) ::_exit(125);
          done += static_cast<std::size_t>(n);
        }
        int status = 0;
        if (::waitpid(program, &status, 0) != program || !WIFEXITED(status)) ::_exit(124);
        ::_exit(WEXITSTATUS(status));
      },
      setup);
}

// The console lines of a pilot file's 300 jobs.
TEST(NonBlockingOutput, EveryConsoleLineArrivesWhole) {
  e2e::Setup setup;
  std::string pilot = "1\n";
  std::string expected = righe(
      {" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"});
  for (int i = 0; i < 300; ++i) {
    // Built by appending, which GCC 12 does not mistake for an overlapping copy.
    std::string name = "file";
    name += std::to_string(1000 + i);
    name += ".bin";
    setup.files.emplace(name, "x");
    pilot += name + "\n";
    expected += righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + name,
                       " Apertura riuscita", " Ha letto  1  caratteri.",
                       " Chiusura riuscita di " + name + ".txt"});
  }
  setup.files.emplace("glificatoreinu.txt", pilot);
  setup.stdin_bytes = "5\n\n";
  expected += dialogo::kFine;
  const e2e::Outcome r = with_nonblocking_output({}, setup);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(NonBlockingOutput, EveryByteOfTheFilterArrives) {
  e2e::Setup setup;
  setup.stdin_bytes = dialogo::casuali(100000, 11);
  const e2e::Outcome r = with_nonblocking_output({"-c", "-"}, setup);
  EXPECT_EQ(r.out, dialogo::glifi(setup.stdin_bytes));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
