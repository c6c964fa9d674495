// The console on Windows: typed characters are read as UTF-16 and handed up
// as UTF-8, the encoding of names; the end-of-input key is Ctrl+Z at the
// start of a line; a console window opened for one program waits for Enter.
#include <iterator>

#include "support/os/windows/body.h"

namespace support::os {
namespace windows {
namespace {

// The end-of-input key of the console: Ctrl-Z at the start of a line.
constexpr wchar_t kConsoleEnd = 0x1A;

// How long a console read that Ctrl+C or Ctrl+Break interrupted waits before
// it is asked again: time for the control handler, which the system runs in
// a thread of its own, to end the process.
constexpr DWORD kInterruptGraceMs = 100;

// Reads typed characters from the console: 0 with `got` above 0, or the
// error number. A read that ends with no character was interrupted by Ctrl+C
// or Ctrl+Break (Ctrl+Z arrives as a character), whose handler is about to
// end the process as their default action does; the read is asked again
// meanwhile, so that an interrupt is never taken for the end of the input.
int read_console(HANDLE console, wchar_t* typed, DWORD size, DWORD& got) {
  for (;;) {
    got = 0;
    if (!::ReadConsoleW(console, typed, size, &got, nullptr)) {
      const int error = last_error();
      if (error != ERROR_OPERATION_ABORTED) return error;
      got = 0;
    }
    if (got > 0) return 0;
    ::Sleep(kInterruptGraceMs);
  }
}

// Console input: the characters the user typed, as UTF-8 bytes. A read
// returns at most one typed line; what does not fit in the caller's buffer
// waits here for the next read, and so does half a surrogate pair.
class ConsoleInput {
 public:
  Result read(HANDLE console, char* data, std::size_t size) {
    if (next_ == pending_.size()) {
      if (ended_) return {0, 0};
      const int error = fill(console);
      if (error != 0) return {-1, error};
      if (ended_) return {0, 0};
    }
    std::size_t n = pending_.size() - next_;
    if (n > size) n = size;
    pending_.copy(data, n, next_);
    next_ += n;
    return {static_cast<std::int64_t>(n), 0};
  }

 private:
  int fill(HANDLE console) {
    wchar_t typed[4096];
    std::size_t held = 0;
    if (high_surrogate_ != 0) typed[held++] = high_surrogate_;
    high_surrogate_ = 0;
    DWORD got = 0;
    if (const int error =
            read_console(console, typed + held, static_cast<DWORD>(std::size(typed) - held), got))
      return error;
    std::size_t units = held + got;
    if (at_line_start_ && held == 0 && typed[0] == kConsoleEnd) {
      ended_ = true;
      return 0;
    }
    // Half a surrogate pair waits for its other half.
    if (typed[units - 1] >= 0xD800 && typed[units - 1] <= 0xDBFF) high_surrogate_ = typed[--units];
    pending_ = utf8(typed, static_cast<int>(units));
    next_ = 0;
    if (!pending_.empty()) at_line_start_ = pending_.back() == '\n';
    return 0;
  }

  std::string pending_;
  std::size_t next_ = 0;
  wchar_t high_surrogate_ = 0;
  bool at_line_start_ = true;
  bool ended_ = false;
};

}  // namespace

Result read_console_input(HANDLE console, char* data, std::size_t size) {
  static ConsoleInput input;
  return input.read(console, data, size);
}

}  // namespace windows

using windows::is_console;
using windows::win;

bool console_window_of_its_own() {
  if (!is_console(win(kStdin)) || !is_console(win(kStdout)) || !is_console(win(kStderr)))
    return false;
  DWORD processes[2];
  return ::GetConsoleProcessList(processes, 2) == 1;
}

void ask_for_enter(std::string_view question) {
  // The Enter must come after the user has seen the question: keys typed
  // before it are dropped. The console gives a read nothing until Enter;
  // what was typed with it is dropped too.
  const HANDLE console = win(kStdin);
  ::FlushConsoleInputBuffer(console);
  (void)write_all(kStdout, question.data(), question.size());
  wchar_t typed[256];
  DWORD got = 0;
  (void)windows::read_console(console, typed, static_cast<DWORD>(std::size(typed)), got);
}

}  // namespace support::os
