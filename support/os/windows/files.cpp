// Files on Windows: open, close, sequential and positioned transfers, size,
// cut, existence and identity. Names reach the system as UTF-16 (names.cpp).
#include <winternl.h>

#include "support/os/fault_point.h"
#include "support/os/windows/body.h"

namespace support::os {
namespace {

using windows::last_error;
using windows::wide_name;
using windows::win;

// The largest transfer one ReadFile or WriteFile call is given.
constexpr std::size_t kMaxTransfer = 1u << 30;

DWORD transfer_size(std::size_t size) {
  return static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
}

// Positioned transfers call the native transfer functions with the offset
// and nothing to signal: ReadFile and WriteFile with an OVERLAPPED offset do
// the same, but also offer each transfer to a completion port, which costs
// Wine a round trip to its server for every transfer.
extern "C" NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, void* apc_routine,
                                     void* apc_context, IO_STATUS_BLOCK* io, void* buffer,
                                     ULONG length, LARGE_INTEGER* offset, ULONG* key);
extern "C" NTSTATUS NTAPI NtWriteFile(HANDLE file, HANDLE event, void* apc_routine,
                                      void* apc_context, IO_STATUS_BLOCK* io, const void* buffer,
                                      ULONG length, LARGE_INTEGER* offset, ULONG* key);

constexpr NTSTATUS kEndOfFile = static_cast<NTSTATUS>(0xC0000011L);

// Bytes read at `offset` (0 at the end of the file), or the error number.
Result read_at_once(HANDLE file, void* data, DWORD size, std::int64_t offset) {
  IO_STATUS_BLOCK io{};
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  const NTSTATUS status =
      NtReadFile(file, nullptr, nullptr, nullptr, &io, data, size, &at, nullptr);
  if (status == kEndOfFile) return {0, 0};
  if (status < 0) return {-1, static_cast<int>(::RtlNtStatusToDosError(status))};
  return {static_cast<std::int64_t>(io.Information), 0};
}

// Bytes written at `offset`, or the error number.
Result write_at_once(HANDLE file, const void* data, DWORD size, std::int64_t offset) {
  IO_STATUS_BLOCK io{};
  LARGE_INTEGER at{};
  at.QuadPart = offset;
  const NTSTATUS status =
      NtWriteFile(file, nullptr, nullptr, nullptr, &io, data, size, &at, nullptr);
  if (status < 0) return {-1, static_cast<int>(::RtlNtStatusToDosError(status))};
  return {static_cast<std::int64_t>(io.Information), 0};
}

// The volume serial number and file index of an open file: 0, or the error
// number.
int file_id(HANDLE file, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) return last_error();
  id = {info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return 0;
}

// A name in the device namespace ("\\.\pipe\x", "\\.\COM1") leads to no
// file on a disk. Such a name is never opened to be asked about: opening the
// name of a pipe connects to the pipe.
bool in_device_namespace(const std::string& name) {
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  return name.size() >= 4 && separator(name[0]) && separator(name[1]) && name[2] == '.' &&
         separator(name[3]);
}

// Opens `name` asking no access, only to read what the file is, whoever
// holds it; folders too. INVALID_HANDLE_VALUE when it cannot.
HANDLE open_to_look(const std::string& name) {
  std::wstring wide;
  if (wide_name(name, wide) != 0) return INVALID_HANDLE_VALUE;
  return ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

int open(const std::string& name, Disposition disposition, Direction direction, Handle& handle) {
  if (const fault::Verdict v = fault::point(fault::Call::open); v.error) return v.error;
  std::wstring wide;
  if (const int error = wide_name(name, wide); error != 0) return error;
  const DWORD access = direction == Direction::read_only ? GENERIC_READ : GENERIC_WRITE;
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  DWORD creation = OPEN_EXISTING;
  switch (disposition) {
    case Disposition::open_existing:
      creation = OPEN_EXISTING;
      break;
    case Disposition::create_or_truncate:  // cut below: CREATE_ALWAYS would
    case Disposition::open_or_create:      // refuse hidden and system files
      creation = OPEN_ALWAYS;
      break;
    case Disposition::create_new:
      creation = CREATE_NEW;
      break;
  }
  // A folder cannot be opened without backup semantics: the system refuses it.
  const HANDLE opened =
      ::CreateFileW(wide.c_str(), access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return last_error();
  // Only a file that was there is cut: cutting a new, empty one would make
  // some file systems write its data out at the close, as after replacing a
  // file's contents.
  const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
  if (disposition == Disposition::create_or_truncate && existed && !::SetEndOfFile(opened)) {
    const int error = last_error();
    ::CloseHandle(opened);
    return error;
  }
  handle = Handle{reinterpret_cast<std::intptr_t>(opened)};
  return 0;
}

int rename(const std::string& from, const std::string& to, bool replace) {
  if (const fault::Verdict v = fault::point(fault::Call::rename); v.error) return v.error;
  std::wstring wide_from, wide_to;
  if (const int error = wide_name(from, wide_from); error != 0) return error;
  if (const int error = wide_name(to, wide_to); error != 0) return error;
  // Without MOVEFILE_REPLACE_EXISTING the move refuses any file of the name.
  const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING : 0;
  return ::MoveFileExW(wide_from.c_str(), wide_to.c_str(), flags) ? 0 : last_error();
}

int remove(const std::string& name) {
  if (const fault::Verdict v = fault::point(fault::Call::remove); v.error) return v.error;
  std::wstring wide;
  if (const int error = wide_name(name, wide); error != 0) return error;
  return ::DeleteFileW(wide.c_str()) ? 0 : last_error();
}

int close(Handle handle) {
  if (const fault::Verdict v = fault::point(fault::Call::close); v.error) {
    (void)::CloseHandle(win(handle));
    return v.error;
  }
  return ::CloseHandle(win(handle)) ? 0 : last_error();
}

Result read(Handle handle, void* data, std::size_t size) {
  const fault::Verdict v = fault::point(fault::Call::read);
  if (v.error) return {-1, v.error};
  if (v.shorten) size = fault::shortened(size);
  const HANDLE from = win(handle);
  if (handle == kStdin && windows::is_console(from))
    return windows::read_console_input(from, static_cast<char*>(data), size);
  DWORD got = 0;
  if (::ReadFile(from, data, transfer_size(size), &got, nullptr)) return {got, 0};
  const int error = last_error();
  // A pipe whose writer has gone, or a file read past its end: no more bytes.
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return {0, 0};
  return {-1, error};
}

Result read_at(Handle handle, void* data, std::size_t size, std::int64_t offset) {
  const fault::Verdict v = fault::point(fault::Call::read_at);
  if (v.error) return {-1, v.error};
  // The bytes asked of the first call.
  std::size_t step = v.shorten ? fault::shortened(size) : size;
  const HANDLE from = win(handle);
  std::size_t done = 0;
  auto* bytes = static_cast<char*>(data);
  while (done < size) {
    const Result got = read_at_once(from, bytes + done, transfer_size(step - done),
                                    offset + static_cast<std::int64_t>(done));
    if (!got.ok()) return got;
    step = size;
    if (got.value == 0) break;
    done += static_cast<std::size_t>(got.value);
  }
  return {static_cast<std::int64_t>(done), 0};
}

int write_all(Handle handle, const void* data, std::size_t size) {
  const HANDLE to = win(handle);
  const fault::Verdict v = fault::point(fault::Call::write);
  // A fault that fails after part of the bytes writes that part, then fails.
  DWORD part = 0;
  if (v.error && v.shorten &&
      !::WriteFile(to, data, transfer_size(fault::shortened(size)), &part, nullptr))
    return last_error();
  if (v.error) return v.error;
  // The bytes handed to the first call.
  std::size_t step = v.shorten ? fault::shortened(size) : size;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    if (!::WriteFile(to, bytes, transfer_size(step < size ? step : size), &put, nullptr))
      return last_error();
    step = size;
    if (put == 0) return ERROR_WRITE_FAULT;
    bytes += put;
    size -= put;
  }
  return 0;
}

int write_all_at(Handle handle, const void* data, std::size_t size, std::int64_t offset) {
  const HANDLE to = win(handle);
  const fault::Verdict v = fault::point(fault::Call::write_at);
  // A fault that fails after part of the bytes writes that part, then fails.
  if (v.error && v.shorten) {
    const Result part = write_at_once(to, data, transfer_size(fault::shortened(size)), offset);
    if (!part.ok()) return part.error;
  }
  if (v.error) return v.error;
  // The bytes handed to the first call.
  std::size_t step = v.shorten ? fault::shortened(size) : size;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const Result put = write_at_once(to, bytes, transfer_size(step < size ? step : size), offset);
    if (!put.ok()) return put.error;
    step = size;
    if (put.value == 0) return ERROR_DISK_FULL;
    bytes += put.value;
    offset += put.value;
    size -= static_cast<std::size_t>(put.value);
  }
  return 0;
}

Result size(Handle handle) {
  if (const fault::Verdict v = fault::point(fault::Call::size); v.error) return {-1, v.error};
  LARGE_INTEGER bytes{};
  if (!::GetFileSizeEx(win(handle), &bytes)) return {-1, last_error()};
  return {static_cast<std::int64_t>(bytes.QuadPart), 0};
}

int truncate(Handle handle, std::int64_t size) {
  if (const fault::Verdict v = fault::point(fault::Call::truncate); v.error) return v.error;
  LARGE_INTEGER end{};
  end.QuadPart = size;
  const HANDLE file = win(handle);
  if (!::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file))
    return last_error();
  return 0;
}

bool exists(const std::string& name) {
  if (fault::point(fault::Call::exists).error) return false;
  std::wstring wide;
  if (wide_name(name, wide) != 0) return false;
  return ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_regular_file(const std::string& name) {
  if (fault::point(fault::Call::exists).error) return false;
  if (in_device_namespace(name)) return false;
  // Reserved device names (NUL, CON, COM1) open as character devices,
  // folders with their attribute.
  const HANDLE file = open_to_look(name);
  if (file == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool regular = ::GetFileType(file) == FILE_TYPE_DISK &&
                       ::GetFileInformationByHandle(file, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  ::CloseHandle(file);
  return regular;
}

int identify(Handle handle, FileId& id) {
  if (const fault::Verdict v = fault::point(fault::Call::identify); v.error) return v.error;
  return file_id(win(handle), id);
}

bool identify(const std::string& name, FileId& id) {
  if (fault::point(fault::Call::identify).error) return false;
  const HANDLE file = open_to_look(name);
  if (file == INVALID_HANDLE_VALUE) return false;
  const int error = file_id(file, id);
  ::CloseHandle(file);
  return error == 0;
}

}  // namespace support::os
