// On the command line an output appears whole or not at all: it is written
// under a temporary name in its own folder and takes its name only when
// whole. Here the program is caught while its temporary stands (stopped
// with SIGSTOP the moment it appears), and then: a file of the output's name
// appears (without -f it is never replaced), or the old file is looked at
// (with -f it stays until the new one is whole), or a stop signal comes (the
// temporary goes with the process). A Wine process is stopped and let go on
// as any other; its stops are console events, tested in tests/console. The source is a sparse file
// of 128 MiB, so that the job lasts long enough to be caught and costs no disk to make.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialogo.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kSource = 128u << 20;

bool a_temporary_stands() {
  for (const auto& entry : fs::directory_iterator("."))
    if (entry.path().filename().string().ends_with(".incompleto")) return true;
  return false;
}

// In the child of run_in_child: the sparse source, then glificatore with
// `arguments`, stopped while its temporary stands. `output`, the job's
// output, is made afresh for each attempt: holding `old` when it is given,
// missing otherwise. A run that ends between the look and the stop (a busy
// machine) is tried again; the child exits 120 if none is caught.
pid_t start_and_catch(const std::vector<std::string>& arguments, const std::string& output,
                      const char* old = nullptr) {
  const int source = ::open("sorgente.bin", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (source < 0 || ::ftruncate(source, static_cast<off_t>(kSource)) != 0) ::_exit(126);
  ::close(source);
  for (int attempt = 0; attempt < 20; ++attempt) {
    fs::remove(output);
    if (old) std::ofstream(output) << old;
    const pid_t program = ::fork();
    if (program == 0) e2e::exec_program("glificatore", arguments);
    for (int i = 0; i < 600000 && !a_temporary_stands(); ++i) ::usleep(100);
    ::kill(program, SIGSTOP);
    // Once stopped it can no longer rename: the temporary standing now stays.
    int status = 0;
    if (::waitpid(program, &status, WUNTRACED) == program && WIFSTOPPED(status) &&
        a_temporary_stands())
      return program;
    ::kill(program, SIGCONT);
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) (void)::waitpid(program, nullptr, 0);
  }
  ::_exit(120);
}

// Lets the program go on and ends the child as the program ended: its
// status, or 100 plus the signal that ended it.
[[noreturn]] void go_on_and_end(pid_t program) {
  ::kill(program, SIGCONT);
  int status = 0;
  if (::waitpid(program, &status, 0) != program) ::_exit(125);
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
}

std::vector<std::string> names_left(const e2e::Outcome& r) {
  std::vector<std::string> names;
  for (const auto& [name, size] : r.file_sizes) names.push_back(name);
  return names;
}

TEST(WholeOutputs, AFileThatAppearsMeanwhileIsNotReplacedWithoutF) {
  for (const char* job : {"-c", "-d"}) {
    SCOPED_TRACE(job);
    const std::string output = std::string("sorgente.bin") + (job[1] == 'c' ? ".txt" : ".x2345");
    const e2e::Outcome r = e2e::run_in_child([job, output] {
      const pid_t program = start_and_catch({job, "sorgente.bin"}, output);
      std::ofstream(output) << "mine";
      go_on_and_end(program);
    });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "glificatore: " + output + ": esiste già: non lo sostituisco senza -f\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(dialogo::file(r, output), "mine");
    EXPECT_EQ(names_left(r), (std::vector<std::string>{"sorgente.bin", output}));
  }
}

TEST(WholeOutputs, WithFTheOldFileStaysUntilTheNewOneIsWhole) {
  const e2e::Outcome r = e2e::run_in_child([] {
    const pid_t program =
        start_and_catch({"-f", "-c", "sorgente.bin"}, "sorgente.bin.txt", "old text");
    std::ifstream old("sorgente.bin.txt");
    std::string seen;
    std::getline(old, seen);
    std::cout << "while written: " << seen << std::endl;
    go_on_and_end(program);
  });
  EXPECT_EQ(r.out, "while written: old text\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.file_sizes.at("sorgente.bin.txt"), dialogo::lunghezza_glifi(kSource));
  EXPECT_EQ(names_left(r), (std::vector<std::string>{"sorgente.bin", "sorgente.bin.txt"}));
}

// SIGINT (Ctrl+C), SIGTERM and SIGHUP end the program as they would, and
// take the temporary with them; no output stands.
TEST(WholeOutputs, AStopSignalRemovesTheTemporary) {
  if (e2e::windows_target())
    GTEST_SKIP() << "a Windows program's stops are console events (tests/console)";
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const char* job : {"-c", "-d"}) {
      SCOPED_TRACE(std::string(job) + " " + strsignal(signal));
      const e2e::Outcome r = e2e::run_in_child([job, signal] {
        const std::string output =
            std::string("sorgente.bin") + (job[1] == 'c' ? ".txt" : ".x2345");
        const pid_t program = start_and_catch({job, "sorgente.bin"}, output);
        ::kill(program, signal);
        go_on_and_end(program);
      });
      EXPECT_EQ(r.status, 100 + signal);
      EXPECT_EQ(r.out + r.err, "");
      EXPECT_EQ(names_left(r), (std::vector<std::string>{"sorgente.bin"}));
    }
  }
}

}  // namespace
