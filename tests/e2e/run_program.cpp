/*
 * Runs a child on three pipes in a temporary folder and gathers what it leaves into an Outcome.
 * run_program and run_in_child both end in run and differ only in what the child calls after fork:
 * exec_program or the caller's function. run fills the folder, forks, lets exchange move bytes
 * until both output pipes close or time runs out, reaps the child and only then reads the folder.
 * The remaining functions let tests cope with platform differences in error texts, file locks and
 * stdin.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "folder_files.h"

#ifndef QF_BIN_DIR
#error "QF_BIN_DIR must name the folder of the built programs"
#endif

namespace fs = std::filesystem;

namespace e2e {
namespace {

using detail::put_files;
using detail::take_files;

fs::path make_folder() {
  std::string pattern = (fs::temp_directory_path() / "qf-e2e-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// The monotonic clock keeps a change of the system's date from moving the deadline.
double seconds_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Feeds stdin and drains stdout and stderr together, so that neither side can
// block on a full pipe.
void exchange(pid_t child, int in_fd, int out_fd, int err_fd, const Setup& setup,
              Outcome& outcome) {
  std::string_view pending = setup.stdin_bytes;
  if (pending.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    // A pipe that polls writable may have room for less than a whole piece:
    // a blocking write would then wait for the child, which may itself wait
    // for its output to be read.
    fcntl(in_fd, F_SETFL, fcntl(in_fd, F_GETFL) | O_NONBLOCK);
  }
  const double deadline = seconds_now() + setup.time_limit_seconds;
  char buffer[65536];
  // Only the output pipes keep the loop going: once both are closed, stdin bytes not yet taken are
  // dropped.
  while (out_fd >= 0 || err_fd >= 0) {
    pollfd fds[3];
    int n = 0;
    int in_index = -1, out_index = -1, err_index = -1;
    if (in_fd >= 0) {
      in_index = n;
      fds[n++] = {in_fd, POLLOUT, 0};
    }
    if (out_fd >= 0) {
      out_index = n;
      fds[n++] = {out_fd, POLLIN, 0};
    }
    if (err_fd >= 0) {
      err_index = n;
      fds[n++] = {err_fd, POLLIN, 0};
    }
    const double left = deadline - seconds_now();
    if (left <= 0) {
      outcome.timed_out = true;
      kill(child, SIGKILL);
      break;
    }
    // The cast cuts off part of a millisecond; the added 1 makes poll sleep at least 1 ms, where
    // 0.0004 s left would otherwise give a timeout of 0 and a busy loop.
    const int ready = poll(fds, static_cast<nfds_t>(n), static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (in_index >= 0 && fds[in_index].revents) {
      const bool writable = (fds[in_index].revents & POLLOUT) != 0;
      const ssize_t w =
          writable ? write(in_fd, pending.data(), std::min<size_t>(pending.size(), 65536)) : -1;
      if (w > 0) pending.remove_prefix(static_cast<size_t>(w));
      // Full again before the write (another piece of the pipe taken): later.
      const bool again = writable && w < 0 && (errno == EAGAIN || errno == EINTR);
      // Closing after the last byte gives the child its end of input. An error without POLLOUT, as
      // when the child has closed its stdin, leaves w at -1 and ends the feeding too; errno is
      // then stale and is not consulted.
      if ((w < 0 && !again) || pending.empty()) {
        close(in_fd);
        in_fd = -1;
      }
    }
    for (auto [index, fd, sink] : {std::tuple{out_index, &out_fd, &outcome.out},
                                   std::tuple{err_index, &err_fd, &outcome.err}}) {
      // Any event leads to a read, a hang-up included: bytes still in the pipe come out first, and
      // the read of 0 after them closes this end.
      if (index < 0 || !fds[index].revents) continue;
      const ssize_t r = read(*fd, buffer, sizeof buffer);
      if (r > 0) {
        sink->append(buffer, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        close(*fd);
        *fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
}

Outcome run(const std::function<void()>& in_child, const Setup& setup) {
  const fs::path folder = make_folder();
  put_files(folder, setup);
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe failed");
  // fork copies unflushed text, which the child could then print into its captured output.
  std::cout.flush();
  std::cerr.flush();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // An ignored SIGPIPE survives both fork and exec, and the parent ignores it from its first run
    // on; the child gets the default action back.
    signal(SIGPIPE, SIG_DFL);
    if (chdir(folder.c_str()) != 0) _exit(127);
    for (const auto& [name, value] : setup.environment) setenv(name.c_str(), value.c_str(), 1);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The child must not keep the write end of its own stdin, or it would never see the end of its
    // input.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    in_child();
    _exit(0);
  }
  // While the parent held the write ends of the output pipes, its reads could not reach end of
  // file, and exchange would last until the time limit.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // The parent must survive a child that stops reading its stdin.
  signal(SIGPIPE, SIG_IGN);
  Outcome outcome;
  exchange(child, in_pipe[1], out_pipe[0], err_pipe[0], setup, outcome);
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // A child killed at the time limit keeps status -1 and gets signal SIGKILL.
  if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) outcome.signal = WTERMSIG(wait_status);
  take_files(folder, setup, outcome);
  if (setup.keep_folder) {
    std::cerr << "kept folder " << folder << "\n";
  } else {
    fs::remove_all(folder);
  }
  return outcome;
}

}  // namespace

// The environment variables of run_program.h point the runner at another
// build of the programs. Only this helper reads them; the programs read no
// environment variable.
std::string program_path(std::string_view name) {
  const char* folder = std::getenv("QF_BIN_DIR_OVERRIDE");
  const char* suffix = std::getenv("QF_PROGRAM_SUFFIX");
  // An empty override counts as unset. With the override /tmp/b and the suffix .exe, the name tool
  // gives /tmp/b/tool.exe.
  return (fs::path(folder && *folder ? folder : QF_BIN_DIR) /
          (std::string(name) + (suffix ? suffix : "")))
      .string();
}

// A build for another processor names the emulator that starts its programs.
#ifdef QF_DEFAULT_PROGRAM_WRAPPER
constexpr const char* kDefaultWrapper = QF_DEFAULT_PROGRAM_WRAPPER;
#else
constexpr const char* kDefaultWrapper = "";
#endif

std::vector<std::string> program_command(std::string_view name) {
  const std::string path = program_path(name);
  const char* wrapper = std::getenv("QF_PROGRAM_WRAPPER");
  // An empty variable falls back to the default too. The wrapper stays a single word, not split at
  // spaces, and execv does not search PATH for it.
  if (!wrapper || !*wrapper) wrapper = kDefaultWrapper;
  if (!*wrapper) return {path};
  return {wrapper, path};
}

void exec_program(std::string_view name, const std::vector<std::string>& arguments) {
  std::vector<std::string> command = program_command(name);
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of command, which must not change from here on. execv returns
  // only on failure; _exit then skips the exit handlers copied from the test program.
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

Outcome run_program(std::string_view name, const Setup& setup) {
  return run([name, &setup] { exec_program(name, setup.arguments); }, setup);
}

Outcome run_program(std::string_view name, std::string_view stdin_bytes) {
  Setup setup;
  setup.stdin_bytes = std::string(stdin_bytes);
  return run_program(name, setup);
}

Outcome run_in_child(const std::function<void()>& body, const Setup& setup) {
  return run(body, setup);
}

bool windows_target() {
  const char* suffix = std::getenv("QF_PROGRAM_SUFFIX");
  return suffix && std::string_view(suffix) == ".exe";
}

void make_stdin_refuse_reads() {
  // A folder can be opened for reading, but read on it fails with EISDIR, the error that
  // stdin_refusal_error reports.
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
  ::dup2(folder, 0);
}

int stdin_refusal_error() { return EISDIR; }

// POSIX locks are advisory: no process can keep another from opening a file.
bool locks_files() { return false; }
std::shared_ptr<void> hold_exclusively(const fs::path&) { return nullptr; }

// Stands for the platform's text of an error that the tests cannot compute.
constexpr std::string_view kPlatformText = "<the platform's error text>";

std::string os_text(int posix_error) {
  return windows_target() ? std::string(kPlatformText) : std::strerror(posix_error);
}

// With expected "x: " + placeholder + newline and actual "x: File not found" + newline, the text
// between prefix and suffix is one line, so expected comes back and an equality check passes. In
// any other case actual comes back, so that a failure shows the real text.
std::string with_platform_text(const std::string& actual, const std::string& expected) {
  const std::size_t at = expected.find(kPlatformText);
  if (at == std::string::npos) return actual;
  const std::string_view before(expected.data(), at);
  const std::string_view after(expected.data() + at + kPlatformText.size(),
                               expected.size() - at - kPlatformText.size());
  // The strict size test demands at least one byte of error text and keeps prefix and suffix from
  // overlapping in a short actual.
  if (actual.size() <= before.size() + after.size() || !actual.starts_with(before) ||
      !actual.ends_with(after))
    return actual;
  const std::string_view text(actual.data() + before.size(),
                              actual.size() - before.size() - after.size());
  return text.find('\n') == std::string_view::npos ? expected : actual;
}

}  // namespace e2e
