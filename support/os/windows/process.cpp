// The process on Windows: the console's code page while a program runs and
// after it ends, however it ends; error texts, the clock, memory, the exit.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "support/os/fault_point.h"
#include "support/os/windows/body.h"

namespace support::os {
namespace {

using windows::is_console;
using windows::win;

// The console code page for output, as it was before the run (0: not
// changed). Read by the control handler, in a thread of its own.
std::atomic<UINT> saved_output_code_page{0};

// Ctrl+C, Ctrl+Break or the closing of the console: the console gets its
// code page back, then the next handler, in the end the system's default
// one, ends the process as it would have without this one.
// The names to remove at a stop, read by the control handler in a thread of
// its own: a slot is filled while it is free, then marked.
constexpr std::size_t kStopName = 1024;
struct StopSlot {
  std::atomic<bool> used{false};
  wchar_t name[kStopName] = {};
};
constexpr int kStopSlots = 8;
StopSlot stop_slots[kStopSlots];

BOOL WINAPI on_console_control(DWORD) {
  // A file still open is removed when its last handle closes, as the
  // process's end closes it: every file here is open shared for deletion.
  for (const StopSlot& slot : stop_slots)
    if (slot.used.load()) (void)::DeleteFileW(slot.name);
  if (const UINT page = saved_output_code_page.load(); page != 0) ::SetConsoleOutputCP(page);
  return FALSE;
}

// The handler, once, for the whole run.
void handle_console_control() {
  static std::atomic<bool> installed{false};
  if (!installed.exchange(true)) ::SetConsoleCtrlHandler(&on_console_control, TRUE);
}

// Removes what the system's formatter leaves at the end of a message (line
// ends, blanks, the closing full stop) and joins its lines into one.
std::string one_line(std::string text) {
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  return text;
}

}  // namespace

std::string message(int error) {
  wchar_t* text = nullptr;
  const DWORD units = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (units == 0 || !text) return "Unknown error " + std::to_string(error);
  std::string out = one_line(windows::utf8(text, static_cast<int>(units)));
  ::LocalFree(text);
  return out;
}

int out_of_memory_error() { return ERROR_NOT_ENOUGH_MEMORY; }

std::int64_t now_100ns() {
  // The performance counter, scaled exactly: whole seconds and the remainder
  // apart, so that no product can overflow however long the run.
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f{};
    ::QueryPerformanceFrequency(&f);
    return static_cast<std::int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER counter{};
  ::QueryPerformanceCounter(&counter);
  const std::int64_t seconds = counter.QuadPart / frequency;
  const std::int64_t rest = counter.QuadPart % frequency;
  __extension__ using Wide = __int128;
  return seconds * 10'000'000 +
         static_cast<std::int64_t>(static_cast<Wide>(rest) * 10'000'000 / frequency);
}

void* allocate(std::size_t bytes, int& error) {
  if (const fault::Verdict v = fault::point(fault::Call::allocate); v.error) {
    error = v.error;
    return nullptr;
  }
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  error = p ? 0 : ERROR_NOT_ENOUGH_MEMORY;
  return p;
}

void prepare_process() {
  // No dialog box for a name on a drive without its medium: the open fails.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The console shows the programs' bytes as UTF-8, the encoding of names.
  if (is_console(win(kStdout)) || is_console(win(kStderr))) {
    saved_output_code_page = ::GetConsoleOutputCP();
    handle_console_control();
    ::SetConsoleOutputCP(CP_UTF8);
  }
  fault::at_start();
}

int watch_when_stopped(const std::string& name) {
  std::wstring wide;
  if (windows::wide_name(name, wide) != 0 || wide.size() >= kStopName) return -1;
  handle_console_control();
  for (int i = 0; i < kStopSlots; ++i) {
    StopSlot& slot = stop_slots[i];
    if (slot.used.load()) continue;
    std::copy(wide.begin(), wide.end(), slot.name);
    slot.name[wide.size()] = L'\0';
    slot.used.store(true);
    return i;
  }
  return -1;
}

void forget_when_stopped(int slot) {
  if (slot >= 0 && slot < kStopSlots) stop_slots[slot].used.store(false);
}

std::uint64_t process_id() { return ::GetCurrentProcessId(); }

void exit(int status) {
  fault::at_exit();
  if (const UINT page = saved_output_code_page.load(); page != 0) ::SetConsoleOutputCP(page);
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace support::os
