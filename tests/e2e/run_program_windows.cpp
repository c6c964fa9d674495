// The Windows runner: the same contract as the POSIX one, with processes
// instead of fork. A program runs with its standard handles on pipes. A
// function runs in a fresh copy of the test program started on the test that
// called it: the copy reaches the same call, takes the pipes and the folder
// from its environment, runs the function there and exits. The earlier calls
// of that test give the copy the outcomes they gave the parent, so that the
// test takes the same path to the call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "folder_files.h"
#include "run_program.h"
#include "support/os/os.h"

#ifndef QF_BIN_DIR
#error "QF_BIN_DIR must name the folder of the built programs"
#endif

namespace fs = std::filesystem;

namespace e2e {
namespace {

using detail::put_files;
using detail::take_files;

// How a copy of the test program learns which call it is to run.
constexpr const wchar_t* kChildTest = L"QF_CHILD_TEST";
constexpr const wchar_t* kChildCall = L"QF_CHILD_CALL";
constexpr const wchar_t* kChildFolder = L"QF_CHILD_FOLDER";
constexpr const wchar_t* kChildHandles = L"QF_CHILD_HANDLES";
constexpr const wchar_t* kChildEarlier = L"QF_CHILD_EARLIER";

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::wstring environment(const wchar_t* name) {
  wchar_t value[32768];
  const DWORD n = GetEnvironmentVariableW(name, value, 32768);
  return n > 0 && n < 32768 ? std::wstring(value, n) : std::wstring();
}

fs::path make_folder() {
  static unsigned made = 0;
  for (;;) {
    const fs::path folder =
        fs::temp_directory_path() /
        ("qf-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
    if (fs::create_directory(folder)) return folder;
  }
}

// A pipe whose child end is inherited and whose parent end is not.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};
Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Pipe p;
  if (!CreatePipe(&p.read, &p.write, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(child_reads ? p.write : p.read, HANDLE_FLAG_INHERIT, 0);
  return p;
}

void drain(HANDLE from, std::string& sink) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
  CloseHandle(from);
}

void feed(HANDLE to, const std::string& bytes) {
  std::size_t done = 0;
  DWORD put = 0;
  while (done < bytes.size()) {
    const DWORD step = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 65536));
    if (!WriteFile(to, bytes.data() + done, step, &put, nullptr)) break;
    done += put;
  }
  CloseHandle(to);
}

// Starts `command` in `folder` with the given standard handles (or, for a
// copy of the test program, with NUL ones and the pipes named in its
// environment), exchanges the bytes and waits for its end.
Outcome start_and_wait(std::wstring command, const fs::path& folder, const Setup& setup,
                       bool handles_by_environment) {
  Pipe in = make_pipe(true), out = make_pipe(false), err = make_pipe(false);
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  if (handles_by_environment) {
    start.hStdInput = start.hStdOutput = start.hStdError = nul;
    const std::wstring handles = std::to_wstring(reinterpret_cast<std::uintptr_t>(in.read)) + L"," +
                                 std::to_wstring(reinterpret_cast<std::uintptr_t>(out.write)) +
                                 L"," +
                                 std::to_wstring(reinterpret_cast<std::uintptr_t>(err.write));
    SetEnvironmentVariableW(kChildHandles, handles.c_str());
  } else {
    start.hStdInput = in.read;
    start.hStdOutput = out.write;
    start.hStdError = err.write;
  }
  // The child inherits this process's environment, with the setup's
  // variables set for it alone.
  std::vector<std::pair<std::wstring, std::wstring>> restore;
  for (const auto& [name, value] : setup.environment) {
    const std::wstring key = wide(name);
    restore.emplace_back(key, environment(key.c_str()));
    SetEnvironmentVariableW(key.c_str(), wide(value).c_str());
  }
  PROCESS_INFORMATION child{};
  std::cout.flush();
  std::cerr.flush();
  // Wine now and then refuses a start when many come one after another: a
  // few tries, a moment apart, before the run counts as failed.
  BOOL started = FALSE;
  for (int attempt = 0; attempt < 5 && !started; ++attempt) {
    if (attempt > 0) Sleep(500);
    started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             folder.wstring().c_str(), &start, &child);
  }
  for (const wchar_t* name : {kChildHandles, kChildTest, kChildCall, kChildFolder, kChildEarlier})
    SetEnvironmentVariableW(name, nullptr);
  for (const auto& [name, value] : restore)
    SetEnvironmentVariableW(name.c_str(), value.empty() ? nullptr : value.c_str());
  CloseHandle(in.read);
  CloseHandle(out.write);
  CloseHandle(err.write);
  CloseHandle(nul);
  Outcome outcome;
  if (!started) {
    CloseHandle(in.write);
    CloseHandle(out.read);
    CloseHandle(err.read);
    throw std::runtime_error("CreateProcess failed");
  }
  std::thread writer(feed, in.write, std::cref(setup.stdin_bytes));
  std::thread out_reader(drain, out.read, std::ref(outcome.out));
  std::thread err_reader(drain, err.read, std::ref(outcome.err));
  const DWORD limit = static_cast<DWORD>(setup.time_limit_seconds * 1000);
  if (WaitForSingleObject(child.hProcess, limit) == WAIT_TIMEOUT) {
    outcome.timed_out = true;
    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, INFINITE);
  }
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  outcome.status = outcome.timed_out ? -1 : static_cast<int>(status);
  writer.join();
  out_reader.join();
  err_reader.join();
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return outcome;
}

Outcome run(const std::wstring& command, const Setup& setup, bool handles_by_environment,
            const fs::path& folder) {
  Outcome outcome = start_and_wait(command, folder, setup, handles_by_environment);
  take_files(folder, setup, outcome);
  if (setup.keep_folder) {
    std::cerr << "kept folder " << folder << "\n";
  } else {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  return outcome;
}

// The outcomes of a test's earlier calls, kept in a file for the copy.
void put_text(std::ostream& to, const std::string& text) { to << text.size() << ' ' << text; }
std::string get_text(std::istream& from) {
  std::size_t size = 0;
  from >> size;
  from.get();
  std::string text(size, '\0');
  from.read(text.data(), static_cast<std::streamsize>(size));
  return text;
}

void save(const std::vector<Outcome>& outcomes, const fs::path& file) {
  std::ofstream to(file, std::ios::binary);
  to << outcomes.size() << ' ';
  for (const Outcome& o : outcomes) {
    put_text(to, o.out);
    put_text(to, o.err);
    to << o.status << ' ' << o.timed_out << ' ' << o.file_sizes.size() << ' ';
    for (const auto& [name, size] : o.file_sizes) {
      put_text(to, name);
      const auto bytes = o.files.find(name);
      to << size << ' ' << (bytes != o.files.end()) << ' ';
      if (bytes != o.files.end()) put_text(to, bytes->second);
    }
  }
}

std::vector<Outcome> load(const fs::path& file) {
  std::ifstream from(file, std::ios::binary);
  std::size_t count = 0;
  from >> count;
  std::vector<Outcome> outcomes(count);
  for (Outcome& o : outcomes) {
    o.out = get_text(from);
    o.err = get_text(from);
    std::size_t files = 0;
    from >> o.status >> o.timed_out >> files;
    for (std::size_t i = 0; i < files; ++i) {
      const std::string name = get_text(from);
      bool captured = false;
      from >> o.file_sizes[name] >> captured;
      if (captured) o.files[name] = get_text(from);
    }
  }
  return outcomes;
}

std::string current_test() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

// In the copy of the test program: takes the pipes and the folder, runs the
// function and exits.
[[noreturn]] void run_here(const std::function<void()>& body) {
  std::wistringstream handles(environment(kChildHandles));
  std::uintptr_t value[3] = {};
  wchar_t comma;
  handles >> value[0] >> comma >> value[1] >> comma >> value[2];
  SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(value[0]));
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(value[1]));
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(value[2]));
  // The C runtime's streams too, for functions that print with them.
  for (int fd = 0; fd < 3; ++fd) {
    const int opened =
        _open_osfhandle(static_cast<std::intptr_t>(value[fd]), fd == 0 ? _O_RDONLY : 0);
    _dup2(opened, fd);
  }
  SetCurrentDirectoryW(environment(kChildFolder).c_str());
  body();
  std::fflush(stdout);
  std::fflush(stderr);
  ExitProcess(0);
}

}  // namespace

std::string program_path(std::string_view name) {
  return (fs::path(QF_BIN_DIR) / (std::string(name) + ".exe")).string();
}

namespace {

// One argument of a command line, quoted so that the C runtime's split gives
// it back as it is: backslashes double only before a double quote, which is
// escaped itself.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

}  // namespace

// Whether a run ended as a process that Wine started but whose program never
// ran: status 1 and not one byte on either stream. The programs never end so:
// a job that fails says so before the run ends with 1.
bool never_ran(const Outcome& outcome) {
  return !outcome.timed_out && outcome.status == 1 && outcome.out.empty() && outcome.err.empty();
}

Outcome run_program(std::string_view name, const Setup& setup) {
  std::wstring command = quoted(wide(program_path(name)));
  for (const std::string& argument : setup.arguments) command += L" " + quoted(wide(argument));
  // Wine now and then ends a process it has started before the program's
  // first instruction, with status 1, on a loaded machine: the run is made
  // again, in a fresh folder, a few times, and each time is told.
  Outcome outcome;
  for (int attempt = 1;; ++attempt) {
    const fs::path folder = make_folder();
    put_files(folder, setup);
    outcome = run(command, setup, false, folder);
    if (!never_ran(outcome) || attempt == 3) return outcome;
    std::cerr << "run_program: " << name << " ended with status 1 and no output; run again\n";
  }
}

Outcome run_program(std::string_view name, std::string_view stdin_bytes) {
  Setup setup;
  setup.stdin_bytes = std::string(stdin_bytes);
  return run_program(name, setup);
}

Outcome run_in_child(const std::function<void()>& body, const Setup& setup) {
  // Calls are numbered within their test, so that the copy knows its own.
  if (!environment(kChildTest).empty()) {
    // The copy runs one test: its calls are counted from its start.
    static std::size_t calls = 0;
    static std::vector<Outcome> replay;
    if (++calls == 1) replay = load(environment(kChildEarlier));
    if (environment(kChildCall) == std::to_wstring(calls)) run_here(body);
    // An earlier call of this test: the outcome the parent had.
    return calls <= replay.size() ? replay[calls - 1] : Outcome{};
  }
  static std::string counted_test;
  static std::vector<Outcome> earlier;
  const std::string test = current_test();
  if (test != counted_test) {
    counted_test = test;
    earlier.clear();
  }
  const std::size_t call = earlier.size() + 1;
  const fs::path folder = make_folder();
  const fs::path earlier_file = folder.string() + ".earlier";
  save(earlier, earlier_file);
  put_files(folder, setup);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  SetEnvironmentVariableW(kChildTest, wide(test).c_str());
  SetEnvironmentVariableW(kChildCall, std::to_wstring(call).c_str());
  SetEnvironmentVariableW(kChildFolder, folder.wstring().c_str());
  SetEnvironmentVariableW(kChildEarlier, earlier_file.wstring().c_str());
  const std::wstring command =
      L"\"" + std::wstring(self) + L"\" --gtest_filter=" + wide(test) + L" --gtest_brief=1";
  Outcome outcome = run(command, setup, true, folder);
  std::error_code ignored;
  fs::remove(earlier_file, ignored);
  earlier.push_back(outcome);
  return outcome;
}

bool windows_target() { return true; }

void make_stdin_refuse_reads() {
  const HANDLE write_only = CreateFileW(L"scrivi-soltanto", GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  SetStdHandle(STD_INPUT_HANDLE, write_only);
}

int stdin_refusal_error() { return EACCES; }

bool locks_files() { return true; }

std::shared_ptr<void> hold_exclusively(const fs::path& file) {
  const HANDLE held = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return nullptr;
  return std::shared_ptr<void>(held, [](void* h) { CloseHandle(h); });
}

std::string os_text(int posix_error) {
  // The platform's own text for the error the POSIX number stands for.
  int error = 0;
  switch (posix_error) {
    case ENOENT:
      error = ERROR_FILE_NOT_FOUND;
      break;
    case EEXIST:
      error = ERROR_FILE_EXISTS;
      break;
    case ENAMETOOLONG:
      error = ERROR_FILENAME_EXCED_RANGE;
      break;
    case EISDIR:
      error = ERROR_ACCESS_DENIED;
      break;
    case EACCES:
      error = ERROR_ACCESS_DENIED;
      break;
    case ENOSPC:
      error = ERROR_DISK_FULL;
      break;
    case ENOMEM:
      error = ERROR_NOT_ENOUGH_MEMORY;
      break;
    case EBADF:
      error = ERROR_INVALID_HANDLE;
      break;
    case EBUSY:
      error = ERROR_SHARING_VIOLATION;
      break;
    default:
      error = posix_error;
      break;
  }
  return support::os::message(error);
}

std::string with_platform_text(const std::string& actual, const std::string&) { return actual; }

}  // namespace e2e
