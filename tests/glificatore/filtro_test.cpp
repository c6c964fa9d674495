// glificatore in a pipe: "-" as a FILE reads standard input and writes the
// text, or the decoded bytes, to standard output, which then carries the
// data alone while the console lines go to standard error. A closed or full
// output is told with its reason and makes the job fail (status 1), never a
// hang or a death by signal. And a standard output that the parent left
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

std::string righe_codifica(std::size_t letti) {
  return righe({" Digita il nome del file da trasformare in esadecimale", " Cerco -",
                " Apertura riuscita", " Ha letto  " + std::to_string(letti) + "  caratteri.",
                " Chiusura riuscita di -"});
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
      EXPECT_EQ(r.err, righe_codifica(n));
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
    EXPECT_EQ(r.err,
              righe({" Digita il nome del file da decodificare", " Cerco -", " Apertura riuscita",
                     " Ha letto  " + std::to_string(testo.size()) + "  caratteri.",
                     " Chiusura riuscita file con estensione .x2345"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.files.empty());
  }
}

// Every section's bytes one after another, no file made; a glyph text without
// -d is encoded like any other input.
TEST(Filtro, SectionsFollowOneAnotherAndATextIsDecodedOnlyWithD) {
  const std::string testo = dialogo::glifi("prima") + "\xD0" + dialogo::glifi("seconda");
  const e2e::Outcome r = in_pipe({"-d", "-e", ".bin", "-"}, testo);
  EXPECT_EQ(r.out, "primaseconda");
  EXPECT_EQ(r.err, righe({" Digita il nome del file da decodificare", " Cerco -",
                          " Apertura riuscita", " Apre il file  2346",
                          " Ha letto  " + std::to_string(testo.size()) + "  caratteri.",
                          " Chiusura riuscita file con estensione .bin2346"}));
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
  const e2e::Outcome r = in_pipe({"-c", "a.bin", "-", "manca.bin"}, "dati", {{"a.bin", "uno"}});
  EXPECT_EQ(r.out, dialogo::glifi("dati"));
  EXPECT_EQ(
      r.err,
      righe({" Digita il nome del file da trasformare in esadecimale", " Cerco a.bin",
             " Apertura riuscita", " Ha letto  3  caratteri.", " Chiusura riuscita di a.bin.txt"}) +
          righe_codifica(4) +
          righe({" Digita il nome del file da trasformare in esadecimale", " Cerco manca.bin",
                 " Non trovo manca.bin", " ...altro tentativo..."}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.files, (Files{{"a.bin", "uno"}, {"a.bin.txt", dialogo::glifi("uno")}}));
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
// input) or only at the end (a small one). The job says why and fails alone.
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
      // A large input fails at the first hand-over of the buffer: the record
      // after the 8192 that fill it, which holds source byte 7969. A small
      // one is refused only at the end.
      const std::string atteso =
          righe({" Digita il nome del file da trasformare in esadecimale", " Cerco -",
                 " Apertura riuscita",
                 n < kBuffer ? " Ha letto  10  caratteri."
                             : " Errore scrittura a  8193  avendo letto  7969",
                 " Chiusura riuscita di -",
                 " Errore di scrittura sullo standard output: " + e2e::os_text(c.error)});
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(e2e::with_platform_text(r.err, atteso), atteso);
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.status, 1);
    }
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

TEST(NonBlockingOutput, EveryConsoleLineArrivesWhole) {
  e2e::Setup setup;
  std::vector<std::string> arguments = {"-c"};
  std::string expected;
  for (int i = 0; i < 300; ++i) {
    // Built by appending, which GCC 12 does not mistake for an overlapping copy.
    std::string name = "file";
    name += std::to_string(1000 + i);
    name += ".bin";
    setup.files.emplace(name, "x");
    arguments.push_back(name);
    expected += righe({" Digita il nome del file da trasformare in esadecimale", " Cerco " + name,
                       " Apertura riuscita", " Ha letto  1  caratteri.",
                       " Chiusura riuscita di " + name + ".txt"});
  }
  const e2e::Outcome r = with_nonblocking_output(arguments, setup);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(NonBlockingOutput, EveryByteOfTheFilterArrives) {
  e2e::Setup setup;
  setup.stdin_bytes = dialogo::casuali(100000, 11);
  const e2e::Outcome r = with_nonblocking_output({"-c", "-"}, setup);
  EXPECT_EQ(r.out, dialogo::glifi(setup.stdin_bytes));
  EXPECT_EQ(r.err, righe_codifica(100000));
  EXPECT_EQ(r.status, 0);
}

}  // namespace
