// File faults end to end: a full disk under the encoder, the decoder and the
// pi page (links to /dev/full), folders where files should be, and sources
// that shrink or are no files at all between the existence test and the reads.
// No case may end in a crash signal, a hang, or a file passed off as complete.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialogo.h"
#include "run_program.h"

namespace {

using dialogo::righe;

const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

bool have_dev_full() { return std::filesystem::exists("/dev/full"); }

// Why a full-disk case cannot run here, or nothing when it can.
const char* no_full_disk() {
  if (!have_dev_full()) return "no /dev/full here";
  if (e2e::windows_target())
    return "Wine opens no POSIX device: /dev/full, the stand-in for a full disk, cannot be "
           "reached from a Windows program";
  return nullptr;
}

// The diagnostic of a refusal by the system at `line` of `unit`, naming the file.
std::string rifiuto(const char* unit, int line, const std::string& name, int error) {
  return "At line " + std::to_string(line) + " of file " + unit + " file: \"" + name + "\"\n" +
         kTraceback + "Quernal runtime error: " + e2e::os_text(error) + "\n";
}

struct CasoCodec {
  const char* why;
  std::string typed;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> links;
  std::string folder;  // a folder made under this name, if any
  std::string out;
  std::string err;
  int status;
  std::map<std::string, std::string> files_after;
};

void run_cases(const CasoCodec* begin, const CasoCodec* end) {
  for (const CasoCodec* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->why);
    e2e::Setup setup = dialogo::con(c->files, c->typed);
    setup.links = c->links;
    setup.time_limit_seconds = 60;
    if (!c->folder.empty()) {
      setup.prepare = [name = c->folder](const std::filesystem::path& folder) {
        std::filesystem::create_directory(folder / name);
      };
    }
    const e2e::Outcome r = e2e::run_program("glificatore", setup);
    EXPECT_EQ(r.out, c->out);
    EXPECT_EQ(e2e::with_platform_text(r.err, c->err), c->err);
    EXPECT_EQ(r.status, c->status);
    EXPECT_EQ(r.signal, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.files, c->files_after);
  }
}

// Data that wait in the buffer until the close used to vanish on a full disk
// while the run went on as if the file were written: now the close ends the
// run, naming the file. Larger files report the refusal on a record write
// (the codec's own tests) and close as the codec says.
TEST(ProgramsOnFullDisk, SmallFilesEndTheRunAtTheirClose) {
  if (const char* why = no_full_disk()) GTEST_SKIP() << why;
  const std::string abc = "abc";
  const CasoCodec casi[] = {
      {"encoder's target",
       dialogo::kManualeCodifica + "dati.bin\n\n",
       {{"dati.bin", abc}},
       {{"dati.bin.txt", "/dev/full"}},
       "",
       dialogo::avvio_codifica() +
           righe({" Cerco dati.bin", " Apertura riuscita", " Ha letto  3  caratteri."}),
       rifiuto("glificatore", 188, "dati.bin.txt", ENOSPC),
       2,
       {{"dati.bin", abc}}},
      {"decoder's only output",
       dialogo::kManualeDecodifica + "in.txt\n\n",
       {{"in.txt", dialogo::glifi(abc)}},
       {{"in.txt.x2345", "/dev/full"}},
       "",
       dialogo::avvio_decodifica() +
           righe({" Cerco in.txt", " Apertura riuscita", " Ha letto  18  caratteri."}),
       rifiuto("glificatore", 289, "in.txt.x2345", ENOSPC),
       2,
       {{"in.txt", dialogo::glifi(abc)}}},
      {"decoder's first section, closed at the separator",
       dialogo::kManualeDecodifica + "in.txt\n\n",
       {{"in.txt", "\xC6\xC1\xD0\xC6\xC2"}},
       {{"in.txt.x2345", "/dev/full"}},
       "",
       dialogo::avvio_decodifica() + righe({" Cerco in.txt", " Apertura riuscita"}),
       rifiuto("glificatore", 277, "in.txt.x2345", ENOSPC),
       2,
       {{"in.txt", "\xC6\xC1\xD0\xC6\xC2"}}},
  };
  run_cases(std::begin(casi), std::end(casi));
}

TEST(FolderForAFile, AFolderWhereAFileShouldBe) {
  const std::string abc = "abc";
  const CasoCodec casi[] = {
      {"encoder's source",
       dialogo::kManualeCodifica + "dati.bin\n\n",
       {},
       {},
       "dati.bin",
       dialogo::avvio_codifica() + righe({" Cerco dati.bin", " Apertura riuscita"}),
       rifiuto("glificatore", 159, "dati.bin", EISDIR),
       2,
       {}},
      {"decoder's input",
       dialogo::kManualeDecodifica + "in.txt\n\n",
       {},
       {},
       "in.txt",
       dialogo::avvio_decodifica() + righe({" Cerco in.txt", " Apertura riuscita"}),
       rifiuto("glificatore", 252, "in.txt", EISDIR),
       2,
       {}},
      {"the pilot file",
       "5\n\n",
       {{"dati.bin", abc}},
       {},
       "glificatoreinu.txt",
       righe(
           {" Digita 0 per operare COMUNQUE manualmente", " Pilotato dal file glificatoreinu.txt"}),
       rifiuto("glificatore", 58, "glificatoreinu.txt", EISDIR),
       2,
       {{"dati.bin", abc}}},
  };
  run_cases(std::begin(casi), std::end(casi));
}

// The file a job reads is also the file it would write, through a link: the
// open of the output is refused as for a file already open on another unit,
// before its status "replace" could empty the file being read. The file
// stays as it was.
std::string gia_aperto(int line) {
  return "At line " + std::to_string(line) + " of file glificatore\n" + kTraceback +
         "Quernal runtime error: File already opened in another unit\n";
}

TEST(VanishingSource, ALinkToItsOwnTargetIsRefused) {
  const std::string vecchio = dialogo::casuali(20000, 8);
  const CasoCodec casi[] = {
      {"encoder: the source is a link to its target",
       dialogo::kManualeCodifica + "dati.bin\n\n",
       {{"dati.bin.txt", vecchio}},
       {{"dati.bin", "dati.bin.txt"}},
       "",
       dialogo::avvio_codifica() + righe({" Cerco dati.bin", " Apertura riuscita"}),
       gia_aperto(161),
       2,
       {{"dati.bin.txt", vecchio}}},
      {"decoder: the input is a link to its first output",
       dialogo::kManualeDecodifica + "in.txt\n\n",
       {{"in.txt.x2345", dialogo::glifi(vecchio)}},
       {{"in.txt", "in.txt.x2345"}},
       "",
       dialogo::avvio_decodifica() + righe({" Cerco in.txt", " Apertura riuscita"}),
       gia_aperto(254),
       2,
       {{"in.txt.x2345", dialogo::glifi(vecchio)}}},
  };
  run_cases(std::begin(casi), std::end(casi));
}

// The input is a link to its second output: the separator's output open is
// refused, the first output keeps what was decoded before it, and the input
// stays whole.
TEST(VanishingSource, ALinkToALaterOutputIsRefusedAtItsSeparator) {
  std::string ingresso;
  for (int i = 0; i < 100; ++i) ingresso += "\xC6\xC1";
  ingresso += '\xD0';
  for (int i = 0; i < 15000; ++i) ingresso += "\xC6\xC2";
  e2e::Setup setup =
      dialogo::con({{"in.txt.x2346", ingresso}}, dialogo::kManualeDecodifica + "in.txt\n\n");
  setup.links["in.txt"] = "in.txt.x2346";
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  EXPECT_EQ(r.out, dialogo::avvio_decodifica() +
                       righe({" Cerco in.txt", " Apertura riuscita", " Apre il file  2346"}));
  EXPECT_EQ(r.err, gia_aperto(283));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(dialogo::file(r, "in.txt.x2345"), std::string(100, 'a'));
  EXPECT_EQ(dialogo::file(r, "in.txt.x2346"), ingresso);
}

// A named pipe passes the existence test but has no records: its first
// positioned read fails, and the encoder reports that it read nothing and
// why, naming the pipe. The writer on the other end is a child of the test,
// bounded by an alarm.
TEST(VanishingSource, ANamedPipeHasNoRecords) {
  if (e2e::windows_target())
    GTEST_SKIP() << "a named pipe in a folder (mkfifo) is a POSIX file type; Windows has no file "
                    "of that kind";
  pid_t writer = -1;
  e2e::Setup setup = dialogo::con({}, dialogo::kManualeCodifica + "tubo.bin\n\n");
  setup.time_limit_seconds = 120;
  setup.prepare = [&writer](const std::filesystem::path& folder) {
    const std::string fifo = (folder / "tubo.bin").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writer = fork();
    if (writer == 0) {
      alarm(300);
      const int fd = open(fifo.c_str(), O_WRONLY);
      if (fd >= 0 && write(fd, "abc", 3) == 3) _exit(0);
      _exit(1);
    }
  };
  const e2e::Outcome r = e2e::run_program("glificatore", setup);
  int writer_status = 0;
  if (writer > 0) waitpid(writer, &writer_status, 0);
  EXPECT_EQ(r.out, dialogo::avvio_codifica() +
                       righe({" Cerco tubo.bin", " Apertura riuscita", " Ha letto  0  caratteri.",
                              " Errore di lettura dal file tubo.bin: " +
                                  std::string(std::strerror(ESPIPE)),
                              " Chiusura riuscita di tubo.bin.txt"}) +
                       dialogo::kFine);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(dialogo::file(r, "tubo.bin.txt"), dialogo::glifi(""));
}

// A named pipe made where a program looks for a file, and the other end,
// when the case has one. A writer is a child of the test that writes a few
// bytes into it, bounded by an alarm set well past the run's own limit (a
// loaded machine may take long to start the program); the test ends it after
// the run. A reader is the test itself, which opens the pipe for reading and
// writing (on Linux that never waits) before the program starts and closes it
// after the run: so the reader is there when the program opens the pipe,
// however late a child would have been scheduled.
enum class AltroCapo { nessuno, scrive, legge };

void tubo(const std::filesystem::path& fifo, AltroCapo capo, pid_t& figlio, int& lettore) {
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  if (capo == AltroCapo::nessuno) return;
  if (capo == AltroCapo::legge) {
    lettore = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lettore, 0);
    return;
  }
  figlio = fork();
  if (figlio != 0) return;
  alarm(300);
  const int fd = open(fifo.c_str(), O_WRONLY);
  _exit(fd >= 0 && write(fd, "abc", 3) == 3 ? 0 : 1);
}

// A named pipe with nobody at its other end is met as one with somebody
// there: opening never waits. The encoder's source has no records (its first
// positioned read fails), the decoder's output and the pi page are refused
// (at the open, which finds no reader, or at the first positioned write),
// and a pilot file reads as the pipe gives it: nothing, without a writer, so
// the pilot file's help. Every run ends within seconds.
TEST(NamedPipe, NobodyAtTheOtherEndEndsTheRunAsWithSomebodyThere) {
  if (e2e::windows_target())
    GTEST_SKIP() << "a named pipe in a folder (mkfifo) is a POSIX file type; Windows has no file "
                    "of that kind";
  const std::string abc_glifi = dialogo::glifi("abc");
  const std::string letto_da_tubo =
      dialogo::avvio_codifica() +
      righe({" Cerco tubo.bin", " Apertura riuscita", " Ha letto  0  caratteri.",
             " Errore di lettura dal file tubo.bin: " + std::string(std::strerror(ESPIPE)),
             " Chiusura riuscita di tubo.bin.txt"}) +
      dialogo::kFine;
  const std::string decodifica =
      dialogo::avvio_decodifica() + righe({" Cerco in.txt", " Apertura riuscita"});
  const std::string pi_cifre =
      righe({" Usa sei vettori di  2075  cifre ossia in tutto 49800   ottetti", ""});
  const struct {
    const char* why;
    const char* program;
    std::string typed;
    const char* fifo;
    AltroCapo capo;
    std::string out_ends;  // the end of standard output
    std::string err;
    int status;
  } casi[] = {
      {"encoder's source, nobody writing", "glificatore",
       dialogo::kManualeCodifica + "tubo.bin\n\n", "tubo.bin", AltroCapo::nessuno, letto_da_tubo,
       "", 0},
      {"encoder's source, a writer there", "glificatore",
       dialogo::kManualeCodifica + "tubo.bin\n\n", "tubo.bin", AltroCapo::scrive, letto_da_tubo, "",
       0},
      {"decoder's output, nobody reading", "glificatore",
       dialogo::kManualeDecodifica + "in.txt\n\n", "in.txt.x2345", AltroCapo::nessuno, decodifica,
       dialogo::apertura_rifiutata(254, "in.txt.x2345", ENXIO), 2},
      {"decoder's output, a reader there", "glificatore",
       dialogo::kManualeDecodifica + "in.txt\n\n", "in.txt.x2345", AltroCapo::legge,
       decodifica + righe({" Ha letto  18  caratteri."}),
       rifiuto("glificatore", 289, "in.txt.x2345", ESPIPE), 2},
      {"the pi page, nobody reading", "cerchiometro", "2001\n\n", "pi-cifre.htm",
       AltroCapo::nessuno, pi_cifre, rifiuto("cerchiometro", 205, "pi-cifre.htm", ENXIO), 2},
      {"the pi page, a reader there", "cerchiometro", "2001\n\n", "pi-cifre.htm", AltroCapo::legge,
       "", rifiuto("cerchiometro", 217, "pi-cifre.htm", ESPIPE), 2},
      {"the pilot file, nobody writing", "glificatore", "1\n1\n\n", "glificatoreini.txt",
       AltroCapo::nessuno,
       righe({" Pilotato dal file glificatoreini.txt"}) +
           dialogo::aiuto_pilota("glificatoreini.txt") + dialogo::kFine,
       "", 0},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.why);
    pid_t figlio = -1;
    int lettore = -1;
    e2e::Setup setup = dialogo::con({{"in.txt", abc_glifi}}, c.typed);
    setup.time_limit_seconds = 120;
    setup.prepare = [&c, &figlio, &lettore](const std::filesystem::path& folder) {
      tubo(folder / c.fifo, c.capo, figlio, lettore);
    };
    const e2e::Outcome r = e2e::run_program(c.program, setup);
    if (figlio > 0) kill(figlio, SIGKILL), waitpid(figlio, nullptr, 0);
    if (lettore >= 0) close(lettore);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.out.ends_with(c.out_ends)) << r.out;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// A standard input its parent left non-blocking, fed by a writer that
// pauses: the program waits for the answer instead of taking the empty pipe
// as a refusal. The first answer, 0 and 16383 blanks, fills the console's
// buffer; the rest of its line ("1") comes after the pause and is dropped
// with it, so the next line's 2 makes the job decode.
TEST(NonBlockingInput, IsWaitedOn) {
  if (e2e::windows_target())
    GTEST_SKIP() << "a non-blocking pipe (O_NONBLOCK) is a POSIX mode; Windows pipes have none";
  const std::string abc_glifi = dialogo::glifi("abc");
  e2e::Setup setup = dialogo::con({{"in.txt", abc_glifi}});
  setup.time_limit_seconds = 120;
  const e2e::Outcome r = e2e::run_in_child(
      [] {
        int tubo[2];
        if (pipe(tubo) != 0) _exit(126);
        if (fork() == 0) {
          close(tubo[0]);
          const std::string prima = "0" + std::string(16383, ' ');
          const std::string dopo = "1\n2\nin.txt\n\n";
          usleep(200000);
          if (write(tubo[1], prima.data(), prima.size()) != static_cast<ssize_t>(prima.size()))
            _exit(1);
          usleep(300000);
          _exit(write(tubo[1], dopo.data(), dopo.size()) == static_cast<ssize_t>(dopo.size()) ? 0
                                                                                              : 1);
        }
        close(tubo[1]);
        dup2(tubo[0], 0);
        close(tubo[0]);
        fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
        e2e::exec_program("glificatore");
      },
      setup);
  EXPECT_EQ(r.out, dialogo::avvio_decodifica() +
                       righe({" Cerco in.txt", " Apertura riuscita", " Ha letto  18  caratteri.",
                              " Chiusura riuscita file con estensione .x2345"}) +
                       dialogo::kFine);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(dialogo::file(r, "in.txt.x2345"), "abc");
}

// The pi page on a full disk: a page that fits the buffer is refused at its
// close, a longer one at the digit line that hands the full buffer over.
TEST(ProgramsOnFullDisk, ThePiPage) {
  if (const char* why = no_full_disk()) GTEST_SKIP() << why;
  struct Caso {
    const char* count;
    std::string err;
  };
  const Caso casi[] = {
      {"2001", rifiuto("cerchiometro", 217, "pi-cifre.htm", ENOSPC)},
      {"3500", "At line 79 of file cerchiometro (Unit 12 \"pi-cifre.htm\")\n" + kTraceback +
                   "Quernal runtime error: " + e2e::os_text(ENOSPC) + "\n"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.count);
    e2e::Setup setup;
    setup.stdin_bytes = std::string(c.count) + "\n\n";
    setup.links["pi-cifre.htm"] = "/dev/full";
    setup.time_limit_seconds = 120;
    const e2e::Outcome r = e2e::run_program("cerchiometro", setup);
    EXPECT_EQ(e2e::with_platform_text(r.err, c.err), c.err);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.signal, 0);
    // The run stops before it asks for the closing Enter.
    EXPECT_NE(r.out.find(" Attendere...\r\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Un invio per finire"), std::string::npos);
    EXPECT_TRUE(r.files.empty());
  }
}

}  // namespace
