// POSIX bodies of the platform layer.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "support/os/fault_point.h"
#include "support/os/os.h"

namespace support::os {

// Positions and sizes pass through off_t: a 32-bit off_t would make a file of
// 2 GiB or more seem missing (stat fails with EOVERFLOW) and wrap positions
// past 2^32. The build asks for 64 bits on 32-bit systems.
static_assert(sizeof(off_t) == 8, "file offsets must be 64-bit (_FILE_OFFSET_BITS=64)");

namespace {

int fd(Handle handle) { return static_cast<int>(handle); }

int open_flags(Disposition disposition, Direction direction) {
  int flags = O_CLOEXEC | (direction == Direction::read_only ? O_RDONLY : O_WRONLY);
  switch (disposition) {
    case Disposition::open_existing:
      break;
    case Disposition::create_or_truncate:
      flags |= O_CREAT | O_TRUNC;
      break;
    case Disposition::create_new:
      flags |= O_CREAT | O_EXCL;
      break;
    case Disposition::open_or_create:
      flags |= O_CREAT;
      break;
  }
  return flags;
}

// Where write_every_byte puts the bytes: where the last write ended
// (standard output, a pipe), or from a position of the file on.
struct Place {
  bool positioned;
  std::int64_t offset;
};

ssize_t put(int descriptor, const char* bytes, std::size_t size, const Place& place) {
  return place.positioned ? ::pwrite(descriptor, bytes, size, static_cast<off_t>(place.offset))
                          : ::write(descriptor, bytes, size);
}

// Waits until an output its parent left non-blocking takes bytes again (or
// reports why it never will: the next write then says so); 0 or the error.
int wait_until_writable(int descriptor) {
  pollfd output{descriptor, POLLOUT, 0};
  if (::poll(&output, 1, -1) < 0 && errno != EINTR) return errno;
  return 0;
}

// The loop of both writes: hands every byte over, completing short writes,
// making an interrupted call again and waiting where a non-blocking output
// is full. `no_byte_error` is the error of a call that takes no byte and
// gives no reason. A fault of the seam that fails after part of the bytes
// writes that part, then fails.
int write_every_byte(Handle handle, const void* data, std::size_t size, Place place,
                     fault::Verdict v, int no_byte_error) {
  const auto* bytes = static_cast<const char*>(data);
  if (v.error && v.shorten && put(fd(handle), bytes, fault::shortened(size), place) < 0)
    return errno;
  if (v.error) return v.error;
  // The bytes handed to the first call.
  std::size_t step = v.shorten ? fault::shortened(size) : size;
  while (size > 0) {
    const ssize_t n = put(fd(handle), bytes, step < size ? step : size, place);
    step = size;
    if (n < 0) {
      const int e = errno;
      if (e == EAGAIN || e == EWOULDBLOCK) {
        if (const int error = wait_until_writable(fd(handle)); error != 0) return error;
      } else if (e != EINTR) {
        return e;
      }
      continue;
    }
    if (n == 0) return no_byte_error;
    bytes += n;
    place.offset += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int open(const std::string& name, Disposition disposition, Direction direction, Handle& handle) {
  if (const fault::Verdict v = fault::point(fault::Call::open); v.error) return v.error;
  if (name.find('\0') != std::string::npos) return EINVAL;
  // Opened without waiting: a named pipe with nobody at its other end would
  // hold a blocking open for ever. Read-only it opens at once (and then
  // reads as empty until a writer comes), write-only it is refused at once
  // (ENXIO). The transfers then wait as for any file.
  const int flags = open_flags(disposition, direction) | O_NONBLOCK;
  for (;;) {
    const int opened = ::open(name.c_str(), flags, 0666);
    if (opened >= 0) {
      struct stat st {};
      if (::fstat(opened, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(opened);
        return EISDIR;
      }
      const int status = ::fcntl(opened, F_GETFL);
      if (status == -1 || ::fcntl(opened, F_SETFL, status & ~O_NONBLOCK) == -1) {
        const int e = errno;
        ::close(opened);
        return e;
      }
      handle = Handle{opened};
      return 0;
    }
    if (const int e = errno; e != EINTR) return e;
  }
}

int close(Handle handle) {
  if (const fault::Verdict v = fault::point(fault::Call::close); v.error) {
    (void)::close(fd(handle));
    return v.error;
  }
  return ::close(fd(handle)) == 0 ? 0 : errno;
}

Result read(Handle handle, void* data, std::size_t size) {
  const fault::Verdict v = fault::point(fault::Call::read);
  if (v.error) return {-1, v.error};
  if (v.shorten) size = fault::shortened(size);
  for (;;) {
    const ssize_t n = ::read(fd(handle), data, size);
    if (n >= 0) return {n, 0};
    const int e = errno;
    if (e == EAGAIN || e == EWOULDBLOCK) {
      // A standard input its parent left non-blocking: wait for input as a
      // blocking one would, then read again.
      pollfd input{fd(handle), POLLIN, 0};
      if (::poll(&input, 1, -1) < 0 && errno != EINTR) return {-1, errno};
      continue;
    }
    if (e != EINTR) return {-1, e};
  }
}

Result read_at(Handle handle, void* data, std::size_t size, std::int64_t offset) {
  const fault::Verdict v = fault::point(fault::Call::read_at);
  if (v.error) return {-1, v.error};
  // The bytes asked of the first call.
  std::size_t step = v.shorten ? fault::shortened(size) : size;
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(data);
  while (done < size) {
    const ssize_t n = ::pread(fd(handle), bytes + done, step - done,
                              static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    step = size;
    if (n == 0) break;
    if (n < 0) {
      if (const int e = errno; e != EINTR) return {-1, e};
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  return {static_cast<std::int64_t>(done), 0};
}

int write_all(Handle handle, const void* data, std::size_t size) {
  // A write that takes no byte and gives no reason would never end.
  return write_every_byte(handle, data, size, {false, 0}, fault::point(fault::Call::write), EIO);
}

int write_all_at(Handle handle, const void* data, std::size_t size, std::int64_t offset) {
  // A file that takes no more bytes and gives no reason is taken to be full.
  return write_every_byte(handle, data, size, {true, offset}, fault::point(fault::Call::write_at),
                          ENOSPC);
}

Result size(Handle handle) {
  if (const fault::Verdict v = fault::point(fault::Call::size); v.error) return {-1, v.error};
  struct stat st {};
  if (::fstat(fd(handle), &st) != 0) return {-1, errno};
  return {static_cast<std::int64_t>(st.st_size), 0};
}

int truncate(Handle handle, std::int64_t size) {
  if (const fault::Verdict v = fault::point(fault::Call::truncate); v.error) return v.error;
  for (;;) {
    if (::ftruncate(fd(handle), static_cast<off_t>(size)) == 0) return 0;
    if (const int e = errno; e != EINTR) return e;
  }
}

bool exists(const std::string& name) {
  if (fault::point(fault::Call::exists).error) return false;
  if (name.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

bool is_regular_file(const std::string& name) {
  if (fault::point(fault::Call::exists).error) return false;
  if (name.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int identify(Handle handle, FileId& id) {
  if (const fault::Verdict v = fault::point(fault::Call::identify); v.error) return v.error;
  struct stat st {};
  if (::fstat(fd(handle), &st) != 0) return errno;
  id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return 0;
}

bool identify(const std::string& name, FileId& id) {
  if (fault::point(fault::Call::identify).error) return false;
  if (name.find('\0') != std::string::npos) return false;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return false;
  id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return true;
}

int rename(const std::string& from, const std::string& to, bool replace) {
  if (const fault::Verdict v = fault::point(fault::Call::rename); v.error) return v.error;
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // A file system without the flag says so; any other error is the answer.
  if (const int e = errno; e != EINVAL && e != ENOSYS && e != ENOTSUP) return e;
#endif
  // A hard link is made only where no file has the name: then the old name
  // goes. Between the two steps the file has both names, never a part.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

int remove(const std::string& name) {
  if (const fault::Verdict v = fault::point(fault::Call::remove); v.error) return v.error;
  return ::unlink(name.c_str()) == 0 ? 0 : errno;
}

namespace {

// The names to remove at a stop, in memory that the handler can read without
// a lock or an allocation: a slot is filled while it is free, then marked.
struct StopSlot {
  volatile std::sig_atomic_t used = 0;
  char name[4096] = {};
};
constexpr int kStopSlots = 8;
StopSlot stop_slots[kStopSlots];
constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: unlink, then the stop's own default action,
// which ends the process as soon as the handler returns (the signal is held
// while the handler runs).
void on_stop(int signal) {
  for (const StopSlot& slot : stop_slots)
    if (slot.used) (void)::unlink(slot.name);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  (void)::sigaction(signal, &fallback, nullptr);
  (void)::raise(signal);
}

// Installed at the first name watched, for the stops not ignored: a process
// started with SIGHUP ignored (nohup) keeps it ignored.
void handle_stops() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (const int signal : kStops) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &on_stop;
    ::sigemptyset(&action.sa_mask);
    for (const int other : kStops) ::sigaddset(&action.sa_mask, other);
    (void)::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

int watch_when_stopped(const std::string& name) {
  if (name.size() >= sizeof(StopSlot::name)) return -1;
  handle_stops();
  for (int i = 0; i < kStopSlots; ++i) {
    StopSlot& slot = stop_slots[i];
    if (slot.used) continue;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.used = 1;
    return i;
  }
  return -1;
}

void forget_when_stopped(int slot) {
  if (slot >= 0 && slot < kStopSlots) stop_slots[slot].used = 0;
}

std::uint64_t process_id() { return static_cast<std::uint64_t>(::getpid()); }

std::string message(int error) { return std::strerror(error); }

int out_of_memory_error() { return ENOMEM; }

int name_too_long_error() { return ENAMETOOLONG; }

bool already_exists(int error) { return error == EEXIST; }

int already_exists_error() { return EEXIST; }

std::string_view folder_of(std::string_view name) {
  return name.substr(0, name.find_last_of('/') + 1);
}

int cannot_position_error() { return ESPIPE; }

int invalid_text_error() { return EILSEQ; }

std::int64_t now_100ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100;
}

void* allocate(std::size_t bytes, int& error) {
  if (const fault::Verdict v = fault::point(fault::Call::allocate); v.error) {
    error = v.error;
    return nullptr;
  }
  errno = 0;
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  error = p ? 0 : (errno ? errno : ENOMEM);
  return p;
}

void prepare_process() {
  std::signal(SIGPIPE, SIG_IGN);
  fault::at_start();
}

// A program here runs in the terminal it was started from, which stays.
bool console_window_of_its_own() { return false; }

void ask_for_enter(std::string_view) {}

// The system hands the arguments over as bytes, the names among them as
// they stand in the file system.
std::vector<std::string> arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool names_may_hold_quotes() { return true; }

void exit(int status) {
  fault::at_exit();
  ::_exit(status);
}

}  // namespace support::os
