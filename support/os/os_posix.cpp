// POSIX bodies of the platform layer.
#include "support/os/os.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace support::os {
namespace {

CallCounts counts;

int open_flags(Disposition disposition, Direction direction) {
  int flags = O_CLOEXEC | (direction == Direction::read_only ? O_RDONLY : O_WRONLY);
  switch (disposition) {
    case Disposition::open_existing: break;
    case Disposition::create_or_truncate: flags |= O_CREAT | O_TRUNC; break;
    case Disposition::create_new: flags |= O_CREAT | O_EXCL; break;
    case Disposition::open_or_create: flags |= O_CREAT; break;
  }
  return flags;
}

}  // namespace

Result open(const std::string& name, Disposition disposition, Direction direction) {
  if (name.find('\0') != std::string::npos) return {-1, EINVAL};
  const int flags = open_flags(disposition, direction);
  for (;;) {
    const int fd = ::open(name.c_str(), flags, 0666);
    if (fd >= 0) {
      struct stat st {};
      if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return {-1, EISDIR};
      }
      return {fd, 0};
    }
    if (const int e = errno; e != EINTR) return {-1, e};
  }
}

int close(Handle handle) { return ::close(handle) == 0 ? 0 : errno; }

Result read(Handle handle, void* data, std::size_t size) {
  ++counts.reads;
  for (;;) {
    const ssize_t n = ::read(handle, data, size);
    if (n >= 0) return {n, 0};
    if (const int e = errno; e != EINTR) return {-1, e};
  }
}

Result read_at(Handle handle, void* data, std::size_t size, std::int64_t offset) {
  ++counts.reads;
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(data);
  while (done < size) {
    const ssize_t n = ::pread(handle, bytes + done, size - done, static_cast<off_t>(offset + done));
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
  ++counts.writes;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(handle, bytes, size);
    if (n < 0) {
      if (const int e = errno; e != EINTR) return e;
      continue;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int write_all_at(Handle handle, const void* data, std::size_t size, std::int64_t offset) {
  ++counts.writes;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(handle, bytes, size, static_cast<off_t>(offset));
    if (n < 0) {
      if (const int e = errno; e != EINTR) return e;
      continue;
    }
    if (n == 0) return ENOSPC;
    bytes += n;
    offset += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

Result size(Handle handle) {
  struct stat st {};
  if (::fstat(handle, &st) != 0) return {-1, errno};
  return {static_cast<std::int64_t>(st.st_size), 0};
}

int truncate(Handle handle, std::int64_t size) {
  for (;;) {
    if (::ftruncate(handle, static_cast<off_t>(size)) == 0) return 0;
    if (const int e = errno; e != EINTR) return e;
  }
}

bool exists(const std::string& name) {
  if (name.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0;
}

std::string message(int error) { return std::strerror(error); }

int out_of_memory_error() { return ENOMEM; }

int name_too_long_error() { return ENAMETOOLONG; }

std::int64_t now_100ns() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 10'000'000 + ts.tv_nsec / 100;
}

void* allocate(std::size_t bytes, int& error) {
  errno = 0;
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  error = p ? 0 : (errno ? errno : ENOMEM);
  return p;
}

void prepare_process() { std::signal(SIGPIPE, SIG_IGN); }

void exit(int status) { ::_exit(status); }

const CallCounts& call_counts() { return counts; }

}  // namespace support::os
