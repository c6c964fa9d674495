// Win32 bodies of the platform layer.
//
// Names: the programs hold names as UTF-8 bytes (the executables carry a
// manifest that makes UTF-8 the process's active code page), and every name
// reaches the system through the wide-character calls after an exact
// UTF-8 to UTF-16 conversion. Console input is read as UTF-16 and handed up
// as UTF-8, and the console shows output as UTF-8 while a program runs, so a
// name typed at the console, one read from a pilot file and one listed in a
// folder are the same bytes and reach the same file. A name that is not
// UTF-8 comes from a pilot file saved in the system's legacy ANSI code page,
// as Notepad saved them until 2019 and as Windows programs of this kind have
// always read names: it is taken in that code page.
//
// Console, pipes and files carry raw bytes: no text-mode translation in
// either direction; the layers above write CR LF and drop a CR before LF.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/os/fault_point.h"
#include "support/os/os.h"

namespace support::os {
namespace {

// The largest transfer one ReadFile or WriteFile call is given.
constexpr std::size_t kMaxTransfer = 1u << 30;

// The end-of-input key of the console: Ctrl-Z at the start of a line.
constexpr wchar_t kConsoleEnd = 0x1A;

// How long a console read that Ctrl+C or Ctrl+Break interrupted waits before
// it is asked again: time for the control handler, which the system runs in
// a thread of its own, to end the process.
constexpr DWORD kInterruptGraceMs = 100;

HANDLE win(Handle handle) {
  switch (static_cast<std::intptr_t>(handle)) {
    case 0:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return ::GetStdHandle(STD_ERROR_HANDLE);
    default:
      return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
  }
}

int last_error() { return static_cast<int>(::GetLastError()); }

DWORD transfer_size(std::size_t size) {
  return static_cast<DWORD>(size < kMaxTransfer ? size : kMaxTransfer);
}

// Positioned transfers call the native transfer functions with the offset
// and nothing to signal: ReadFile and WriteFile with an OVERLAPPED offset do
// the same, but also offer each transfer to a completion port, which costs
// Wine a round trip to its server every time and made the codec run at half
// its speed there.
extern "C" NTSTATUS NTAPI NtReadFile(HANDLE file, HANDLE event, void* apc_routine,
                                     void* apc_context, IO_STATUS_BLOCK* io, void* buffer,
                                     ULONG length, LARGE_INTEGER* offset, ULONG* key);
extern "C" NTSTATUS NTAPI NtWriteFile(HANDLE file, HANDLE event, void* apc_routine,
                                      void* apc_context, IO_STATUS_BLOCK* io, const void* buffer,
                                      ULONG length, LARGE_INTEGER* offset, ULONG* key);

constexpr NTSTATUS kEndOfFile = static_cast<NTSTATUS>(0xC0000011L);

// Where the file pointer of each file opened here stands, as far as this
// layer knows. The handles are synchronous, so a positioned transfer leaves
// the pointer just after its bytes, and Wine makes one more system call (an
// lseek) after every positioned transfer to put it there: a tenth of the
// codec's time under Wine. A transfer at the very offset where the pointer
// stands is therefore asked at the file pointer, which is the same transfer
// without that call. After anything that leaves the place unknown (a failed
// transfer, a sequential one, a cut), the next transfer gives its offset.
class FilePointers {
 public:
  static constexpr std::int64_t kUnknown = -1;

  void opened(HANDLE file) { places_.push_back({file, 0}); }
  void closed(HANDLE file) {
    if (Place* p = find(file)) {
      *p = places_.back();
      places_.pop_back();
    }
  }
  // The offset to pass for a transfer at `offset`: nullptr (the file
  // pointer) where the pointer is known to stand there, else `offset`.
  LARGE_INTEGER* where(HANDLE file, std::int64_t offset, LARGE_INTEGER& storage) {
    const Place* p = find(file);
    if (p && p->at == offset) return nullptr;
    storage.QuadPart = offset;
    return &storage;
  }
  void now_at(HANDLE file, std::int64_t at) {
    if (Place* p = find(file)) p->at = at;
  }

 private:
  struct Place {
    HANDLE file;
    std::int64_t at;
  };
  Place* find(HANDLE file) {
    for (Place& p : places_)
      if (p.file == file) return &p;
    return nullptr;
  }
  std::vector<Place> places_;
};

FilePointers& pointers() {
  static FilePointers all;
  return all;
}

// Bytes read at `offset` (0 at the end of the file), or the error number.
// A read that reached or passed the end leaves the file pointer where the
// file system chooses (Wine puts it after the bytes read, Windows' own file
// systems need not), so after any read shorter than asked the place is
// unknown and the next transfer gives its offset.
Result read_at_once(HANDLE file, void* data, DWORD size, std::int64_t offset) {
  IO_STATUS_BLOCK io{};
  LARGE_INTEGER storage{};
  LARGE_INTEGER* where = pointers().where(file, offset, storage);
  const NTSTATUS status =
      NtReadFile(file, nullptr, nullptr, nullptr, &io, data, size, where, nullptr);
  if (status == kEndOfFile) {
    pointers().now_at(file, FilePointers::kUnknown);
    return {0, 0};
  }
  if (status < 0) {
    pointers().now_at(file, FilePointers::kUnknown);
    return {-1, static_cast<int>(::RtlNtStatusToDosError(status))};
  }
  pointers().now_at(file, io.Information < size
                              ? FilePointers::kUnknown
                              : offset + static_cast<std::int64_t>(io.Information));
  return {static_cast<std::int64_t>(io.Information), 0};
}

Result write_at_once(HANDLE file, const void* data, DWORD size, std::int64_t offset) {
  IO_STATUS_BLOCK io{};
  LARGE_INTEGER storage{};
  LARGE_INTEGER* where = pointers().where(file, offset, storage);
  const NTSTATUS status =
      NtWriteFile(file, nullptr, nullptr, nullptr, &io, data, size, where, nullptr);
  if (status < 0) {
    pointers().now_at(file, FilePointers::kUnknown);
    return {-1, static_cast<int>(::RtlNtStatusToDosError(status))};
  }
  pointers().now_at(file, offset + static_cast<std::int64_t>(io.Information));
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

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

// The length of the well-formed UTF-8 sequence that starts `bytes` (no
// overlong form, no surrogate, nothing above U+10FFFF), or 0.
std::size_t utf8_sequence(const unsigned char* bytes, std::size_t left) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;  // the bounds of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || bytes[1] < low || bytes[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
  return length;
}

bool is_continuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// What stands in the way of reading a name as UTF-8.
enum class Utf8Fault { none, lone_continuations, other };

Utf8Fault utf8_fault(const std::string& name) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  Utf8Fault fault = Utf8Fault::none;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = utf8_sequence(bytes + at, name.size() - at);
    if (length > 0) {
      at += length;
    } else if (is_continuation(bytes[at])) {
      fault = Utf8Fault::lone_continuations;
      ++at;
    } else {
      return Utf8Fault::other;
    }
  }
  return fault;
}

// The system locale's legacy ANSI code page (1252 on an Italian or English
// Windows). GetACP cannot tell it: the manifest makes it answer UTF-8. A
// locale with no ANSI code page of its own gets 1252.
UINT legacy_code_page() {
  static const UINT page = [] {
    DWORD number = 0;
    const int got =
        ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                         reinterpret_cast<wchar_t*>(&number), sizeof number / sizeof(wchar_t));
    if (got == 0 || number == CP_ACP || number == CP_UTF8 || !::IsValidCodePage(number))
      return UINT{1252};
    return static_cast<UINT>(number);
  }();
  return page;
}

bool single_byte(UINT code_page) {
  CPINFO info{};
  return ::GetCPInfo(code_page, &info) && info.MaxCharSize == 1;
}

// Appends `bytes` converted from `code_page`; false if they do not convert.
bool append_wide(UINT code_page, DWORD flags, std::string_view bytes, std::wstring& wide) {
  if (bytes.empty()) return true;
  const int length = static_cast<int>(bytes.size());
  const int units = ::MultiByteToWideChar(code_page, flags, bytes.data(), length, nullptr, 0);
  if (units == 0) return false;
  const std::size_t at = wide.size();
  wide.resize(at + static_cast<std::size_t>(units));
  ::MultiByteToWideChar(code_page, flags, bytes.data(), length, wide.data() + at, units);
  return true;
}

// The name as UTF-16 for the wide-character calls, or the error number that
// refuses it (a NUL byte cannot reach the system). A name that is valid
// UTF-8 is UTF-8. Any other name is taken in the legacy ANSI code page,
// which converts every byte in the single-byte code pages of Western
// Windows; so are the names the decoder makes from such a name. One case
// keeps its UTF-8: a name that is UTF-8 but for continuation bytes standing
// alone, as when the decoder's extension had its first byte, the lead byte
// of a letter such as "é", replaced by "."; only those bytes are taken in the
// legacy code page, when it has one byte a character.
int wide_name(const std::string& name, std::wstring& wide) {
  if (name.find('\0') != std::string::npos) return ERROR_INVALID_NAME;
  wide.clear();
  const Utf8Fault fault = utf8_fault(name);
  if (fault == Utf8Fault::none && append_wide(CP_UTF8, MB_ERR_INVALID_CHARS, name, wide)) return 0;
  wide.clear();
  const UINT legacy = legacy_code_page();
  if (fault == Utf8Fault::lone_continuations && single_byte(legacy)) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t run = 0;  // where the UTF-8 not yet converted starts
    for (std::size_t at = 0; at < name.size();) {
      const std::size_t length = utf8_sequence(bytes + at, name.size() - at);
      if (length > 0) {
        at += length;
        continue;
      }
      if (!append_wide(CP_UTF8, 0, std::string_view(name).substr(run, at - run), wide) ||
          !append_wide(legacy, 0, std::string_view(name).substr(at, 1), wide))
        return ERROR_NO_UNICODE_TRANSLATION;
      run = ++at;
    }
    if (!append_wide(CP_UTF8, 0, std::string_view(name).substr(run), wide))
      return ERROR_NO_UNICODE_TRANSLATION;
    return 0;
  }
  if (!append_wide(legacy, 0, name, wide)) return last_error();
  return 0;
}

std::string utf8(const wchar_t* text, int units) {
  if (units <= 0) return {};
  const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0)
    ::WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), bytes, nullptr, nullptr);
  return out;
}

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
// waits here for the next read.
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

// The console code page for output, as it was before the run (0: not
// changed). Read by the control handler, in a thread of its own.
std::atomic<UINT> saved_output_code_page{0};

// Ctrl+C, Ctrl+Break or the closing of the console: the console gets its
// code page back, then the next handler, in the end the system's default
// one, ends the process as it would have without this one.
BOOL WINAPI on_console_control(DWORD) {
  if (const UINT page = saved_output_code_page.load(); page != 0) ::SetConsoleOutputCP(page);
  return FALSE;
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
  pointers().opened(opened);
  handle = Handle{reinterpret_cast<std::intptr_t>(opened)};
  return 0;
}

int close(Handle handle) {
  pointers().closed(win(handle));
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
  if (handle == kStdin && is_console(from)) {
    static ConsoleInput console;
    return console.read(from, static_cast<char*>(data), size);
  }
  pointers().now_at(from, FilePointers::kUnknown);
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
  std::size_t step = v.shorten ? fault::shortened(size) : size;  // the bytes asked of the first call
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
  pointers().now_at(to, FilePointers::kUnknown);
  const fault::Verdict v = fault::point(fault::Call::write);
  // A fault that fails after part of the bytes writes that part, then fails.
  DWORD part = 0;
  if (v.error && v.shorten &&
      !::WriteFile(to, data, transfer_size(fault::shortened(size)), &part, nullptr))
    return last_error();
  if (v.error) return v.error;
  std::size_t step = v.shorten ? fault::shortened(size) : size;  // the bytes handed to the first call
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
  std::size_t step = v.shorten ? fault::shortened(size) : size;  // the bytes handed to the first call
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
  const HANDLE file = win(handle);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  pointers().now_at(file, FilePointers::kUnknown);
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

int identify(Handle handle, FileId& id) {
  if (const fault::Verdict v = fault::point(fault::Call::identify); v.error) return v.error;
  return file_id(win(handle), id);
}

bool identify(const std::string& name, FileId& id) {
  if (fault::point(fault::Call::identify).error) return false;
  std::wstring wide;
  if (wide_name(name, wide) != 0) return false;
  // No access asked: only the file's identity is read, whoever holds it.
  const HANDLE file =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const int error = file_id(file, id);
  ::CloseHandle(file);
  return error == 0;
}

std::string message(int error) {
  wchar_t* text = nullptr;
  const DWORD units = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (units == 0 || !text) return "Unknown error " + std::to_string(error);
  std::string out = one_line(utf8(text, static_cast<int>(units)));
  ::LocalFree(text);
  return out;
}

int out_of_memory_error() { return ERROR_NOT_ENOUGH_MEMORY; }

int name_too_long_error() { return ERROR_FILENAME_EXCED_RANGE; }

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
    ::SetConsoleCtrlHandler(&on_console_control, TRUE);
    ::SetConsoleOutputCP(CP_UTF8);
  }
  fault::at_start();
}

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
  (void)read_console(console, typed, static_cast<DWORD>(std::size(typed)), got);
}

bool names_may_hold_quotes() { return false; }

void exit(int status) {
  fault::at_exit();
  if (const UINT page = saved_output_code_page.load(); page != 0) ::SetConsoleOutputCP(page);
  ::ExitProcess(static_cast<UINT>(status));
}

}  // namespace support::os
