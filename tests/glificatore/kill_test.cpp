// A stop that no handler sees (SIGKILL; under Wine it ends the Windows
// process as TerminateProcess does) at random moments of an encoding and a
// decoding of a large file: each time the output's name holds nothing or the
// whole output, and with -f the old file or the whole new one. A temporary
// may remain: its name says what it is (".incompleto"). The moments are
// drawn from a seed, printed with any failure; QF_TEST_SEED repeats them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_seed.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Some hundred MB on Linux; for a program started through Wine or an
// emulator, each of whose runs takes many times longer, a smaller sample.
bool started_through_a_wrapper() { return e2e::program_command("glificatore").size() > 1; }
std::size_t source_size() { return started_through_a_wrapper() ? (16u << 20) : (160u << 20); }
int moments() { return started_through_a_wrapper() ? 10 : 50; }

bool same_bytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  std::vector<char> pa(1 << 20), pb(1 << 20);
  while (fa && fb) {
    fa.read(pa.data(), static_cast<std::streamsize>(pa.size()));
    fb.read(pb.data(), static_cast<std::streamsize>(pb.size()));
    if (fa.gcount() != fb.gcount() || !std::equal(pa.begin(), pa.begin() + fa.gcount(), pb.begin()))
      return false;
  }
  return true;
}

// Starts glificatore in `folder`; its process.
pid_t start(const fs::path& folder, const std::vector<std::string>& arguments) {
  const pid_t program = ::fork();
  if (program == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    e2e::exec_program("glificatore", arguments);
  }
  return program;
}

int wait_for(pid_t program) {
  int status = 0;
  while (::waitpid(program, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// A whole run, timed.
Clock::duration run_whole(const fs::path& folder, const std::vector<std::string>& arguments) {
  const auto begin = Clock::now();
  const int status = wait_for(start(folder, arguments));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return Clock::now() - begin;
}

struct Job {
  const char* what;
  std::vector<std::string> arguments;
  std::string output;
  fs::path whole;  // what the output holds when whole
  Clock::duration length{};
};

TEST(KillAtAnyMoment, NoTornOutputStandsUnderItsName) {
  const test_seed::Seed seed;
  std::mt19937_64 random(seed.value());
  const fs::path folder = fs::temp_directory_path() / ("qf-kill-" + std::to_string(::getpid()));
  const fs::path references = folder / "riferimenti";
  fs::create_directories(references);
  {
    std::vector<std::uint64_t> words(source_size() / 8);
    for (auto& w : words) w = random();
    std::ofstream(folder / "dati.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(words.data()),
               static_cast<std::streamsize>(words.size() * 8));
  }
  fs::copy_file(folder / "dati.bin", references / "dati.bin");
  // The whole outputs, made by whole runs that also give each job's length.
  std::vector<Job> jobs = {
      {"encoding", {"-c", "dati.bin"}, "dati.bin.txt", references / "testo"},
      {"decoding", {"-d", "testo.txt"}, "testo.txt.x2345", references / "dati.bin"}};
  jobs[0].length = run_whole(folder, jobs[0].arguments);
  fs::rename(folder / "dati.bin.txt", references / "testo");
  fs::copy_file(references / "testo", folder / "testo.txt");
  jobs[1].length = run_whole(folder, jobs[1].arguments);
  ASSERT_TRUE(same_bytes(folder / jobs[1].output, references / "dati.bin"));
  fs::remove(folder / jobs[1].output);

  const std::string old_bytes = "il vecchio file";
  std::map<std::string, int> seen;
  for (int moment = 0; moment < moments(); ++moment) {
    const Job& job = jobs[random() % jobs.size()];
    const bool force = random() % 2 == 1;
    // Across the whole run and a little past it.
    const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(job.length) *
                       static_cast<long>(random() % 1200) / 1000;
    SCOPED_TRACE(std::string(job.what) + (force ? " with -f" : "") + ", killed after " +
                 std::to_string(delay.count()) + " us");
    if (force) std::ofstream(folder / job.output, std::ios::binary) << old_bytes;
    std::vector<std::string> arguments = job.arguments;
    if (force) arguments.insert(arguments.begin(), "-f");

    const pid_t program = start(folder, arguments);
    ::usleep(static_cast<useconds_t>(delay.count()));
    ::kill(program, SIGKILL);
    (void)wait_for(program);

    const fs::path output = folder / job.output;
    std::string found = "nothing";
    if (fs::exists(output)) {
      std::ifstream f(output, std::ios::binary);
      std::string start(old_bytes.size() + 1, '\0');
      f.read(start.data(), static_cast<std::streamsize>(start.size()));
      start.resize(static_cast<std::size_t>(f.gcount()));
      if (force && start == old_bytes)
        found = "the old file";
      else if (same_bytes(output, job.whole))
        found = "the whole output";
      else
        found = "a torn output";
    }
    EXPECT_NE(found, "a torn output");
    if (force) {
      EXPECT_NE(found, "nothing") << "the old file goes only when the new one is whole";
    }
    ++seen[found];
    // What else remains is a temporary, named as one; cleared for the next.
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name == "dati.bin" || name == "testo.txt" || name == "riferimenti") continue;
      if (entry.path() != output) {
        EXPECT_TRUE(name.ends_with(".incompleto")) << name;
      }
      fs::remove(entry.path());
    }
  }
  std::string tally;
  for (const auto& [found, count] : seen) tally += found + ": " + std::to_string(count) + "; ";
  std::cout << "[ seed " << seed.value() << " ] " << tally << "\n";
  fs::remove_all(folder);
}

}  // namespace
