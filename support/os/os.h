// The platform layer: the only place that talks to the operating system.
// Every function is a thin wrapper with no policy and no buffering; failures
// come back as the operating system's own error number, captured in the same
// statement as the failing call. Interrupted calls are retried here and
// nowhere else. One body per platform (os_posix.cpp, the folder windows/, and
// os_memory.cpp for tests), each a small library of its own: an executable
// links exactly one, so nothing above this folder knows which one runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace support::os {

// An open file or standard stream, opaque to the layers above.
enum class Handle : std::intptr_t {};

inline constexpr Handle kStdin{0};
inline constexpr Handle kStdout{1};
inline constexpr Handle kStderr{2};
inline constexpr Handle kNoHandle{-1};

// How an open treats an existing or a missing file.
enum class Disposition {
  open_existing,  // fails when missing
  create_or_truncate,
  create_new,  // fails when present
  open_or_create,
};

enum class Direction { read_only, write_only };

// A byte count or handle, or the error number that stopped the call.
struct Result {
  std::int64_t value = 0;
  int error = 0;
  [[nodiscard]] bool ok() const { return error == 0; }
};

// Opens a regular file, shared for reading and writing with other processes;
// returns 0 and sets `handle`, or returns the error number. A name holding a
// NUL byte cannot be passed to the system and is refused; so is a folder,
// since its bytes cannot be transferred.
[[nodiscard]] int open(const std::string& name, Disposition, Direction, Handle& handle);
[[nodiscard]] int close(Handle);

// Reads up to `size` bytes; a value of 0 means end of input. A Windows
// console is the one source the layer holds bytes for: it gives typed
// characters a line at a time, as UTF-16, and the body hands them on as
// UTF-8, keeping for the next read what does not fit in `size` (and half of
// a surrogate pair until its other half is typed).
[[nodiscard]] Result read(Handle, void* data, std::size_t size);
[[nodiscard]] Result read_at(Handle, void* data, std::size_t size, std::int64_t offset);
// Writes every byte (retrying short writes); returns 0 or the error number.
[[nodiscard]] int write_all(Handle, const void* data, std::size_t size);
[[nodiscard]] int write_all_at(Handle, const void* data, std::size_t size, std::int64_t offset);
[[nodiscard]] Result size(Handle);
// Cuts or extends the file to `size` bytes; returns 0 or the error number.
[[nodiscard]] int truncate(Handle, std::int64_t size);

// Gives the file `from` the name `to`, in one step: no moment when `to`
// holds part of the file. With `replace` a file named `to` is replaced;
// without, it never is: the call then fails with an error for which
// already_exists() holds, even when the file appears just before it, and
// `from` keeps its name. Both names lie in one folder. 0 or the error number.
[[nodiscard]] int rename(const std::string& from, const std::string& to, bool replace);
// Removes the file `name`; 0 or the error number.
[[nodiscard]] int remove(const std::string& name);

// Files to remove should the process be stopped before they are done:
// SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and the closing
// of the console window). The stop removes every name of a fixed table, then
// ends the process as it would have ended it. (SIGPIPE is ignored from the
// start, so a reader gone is a refused write, which the layers above handle.)
// A name is watched in a slot of its own, taken by watch_when_stopped (-1
// when every slot is taken or the name does not fit), and given back by
// forget_when_stopped.
[[nodiscard]] int watch_when_stopped(const std::string& name);
void forget_when_stopped(int slot);

// The folder part of a name, up to and including its last separator (empty
// for a name in the current folder): a name made by appending to it lies in
// the same folder.
[[nodiscard]] std::string_view folder_of(std::string_view name);

// The number of this process, which no other process running has.
[[nodiscard]] std::uint64_t process_id();

// True when the operating system reports attributes for the name (false for
// a name holding a NUL byte).
[[nodiscard]] bool exists(const std::string& name);

// True when the name leads to a regular file: one whose bytes can be read
// at once from any position. False for a folder, a pipe, a device, a socket
// and a missing name; the answer comes from the name's attributes, without
// opening the file, so that asking never waits and never takes anything from
// a pipe.
[[nodiscard]] bool is_regular_file(const std::string& name);

// The file behind a name or a handle, the same whatever name or link leads
// to it: device and inode, or volume serial number and file index.
struct FileId {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};
// 0 and `id` set, or the error number.
[[nodiscard]] int identify(Handle, FileId& id);
// False when the name leads to no file.
[[nodiscard]] bool identify(const std::string& name, FileId& id);

// The operating system's message text for an error number.
[[nodiscard]] std::string message(int error);
// The error number an out-of-memory condition reports.
[[nodiscard]] int out_of_memory_error();
// The error number of a file name too long for the system.
[[nodiscard]] int name_too_long_error();
// The error number of a transfer asked of a place that a stream (a pipe,
// standard input or output) has already passed or not yet reached.
[[nodiscard]] int cannot_position_error();
// True for the error numbers that say a file of the name is there already
// (an open that creates a new file, a rename that replaces none).
[[nodiscard]] bool already_exists(int error);
// One such error number.
[[nodiscard]] int already_exists_error();
// The error number of text whose bytes are no valid characters of its
// encoding (broken UTF-16 in a text file).
[[nodiscard]] int invalid_text_error();

// Monotonic time in 100-nanosecond intervals from an arbitrary origin.
[[nodiscard]] std::int64_t now_100ns();

// Heap memory for run-time sized arrays; nullptr with `error` set on failure.
[[nodiscard]] void* allocate(std::size_t bytes, int& error);

// Ignores the broken-pipe signal so that a refused console write comes back as
// an error number instead of killing the process; on Windows also makes the
// console show UTF-8 while the program runs, and gives its old code page back
// however the process ends (Ctrl+C and Ctrl+Break included).
void prepare_process();

// True when standard input, output and error are all a console that no other
// process shares: a console window opened for this process alone, as when a
// program is started by double-click, which closes as soon as it ends.
// Always false where programs run in the terminal they were started from.
[[nodiscard]] bool console_window_of_its_own();

// Writes `question` to standard output, then waits until Enter is pressed at
// the console (or its end-of-input key is); keys typed before the question
// do not count. For a console window of its own.
void ask_for_enter(std::string_view question);

// The arguments the program was started with, its own name left out, in
// UTF-8. `argc` and `argv` are main's: POSIX hands them on byte for byte;
// Windows reads the wide-character command line instead (main's own
// arguments come in the ANSI code page, which cannot hold every name) and
// splits it as the C runtime does.
[[nodiscard]] std::vector<std::string> arguments(int argc, char** argv);

// False where no file name can hold a double quote (Windows); true where a
// name may hold any byte but the separator and NUL.
[[nodiscard]] bool names_may_hold_quotes();

[[noreturn]] void exit(int status);

}  // namespace support::os
