// Names on Windows. The programs hold names as UTF-8 bytes (the executables
// carry a manifest that makes UTF-8 the process's active code page), and
// every name reaches the system through the wide-character calls. Console
// input is handed up as UTF-8 (console.cpp), so a name typed at the console,
// one read from a pilot file and one listed in a folder are the same bytes
// and reach the same file. Which bytes of a name are UTF-8 and which are
// characters of the legacy ANSI code page is the rule of name_runs.h; here
// each run only goes through the system's conversion.
#include <string_view>

#include "support/os/full_path.h"
#include "support/os/name_runs.h"
#include "support/os/windows/body.h"

namespace support::os {
namespace windows {
namespace {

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

// Appends `bytes` converted from `code_page`; false if they do not convert.
bool append_wide(UINT code_page, std::string_view bytes, std::wstring& wide) {
  const int length = static_cast<int>(bytes.size());
  const int units = ::MultiByteToWideChar(code_page, 0, bytes.data(), length, nullptr, 0);
  if (units == 0) return false;
  const std::size_t at = wide.size();
  wide.resize(at + static_cast<std::size_t>(units));
  ::MultiByteToWideChar(code_page, 0, bytes.data(), length, wide.data() + at, units);
  return true;
}

// The current folder, or nothing if the system cannot tell it.
std::wstring current_folder() {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const DWORD units = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (units == 0) return {};
    if (units < folder.size()) {
      folder.resize(units);
      return folder;
    }
    folder.resize(units);  // the room it needs, its final NUL included
  }
}

}  // namespace

// A run of bytes that are not UTF-8 goes to the legacy code page whole, so
// that in a code page with two-byte characters they stay together. A name
// whose full path reaches the system's limit goes as the extended form of
// its full path, which the system opens whatever its length.
int wide_name(const std::string& name, std::wstring& wide) {
  if (name.find('\0') != std::string::npos) return ERROR_INVALID_NAME;
  wide.clear();
  for (std::string_view rest = name; !rest.empty();) {
    const NameRun run = first_name_run(rest);
    if (!append_wide(run.utf8 ? CP_UTF8 : legacy_code_page(), rest.substr(0, run.length), wide))
      return last_error();
    rest.remove_prefix(run.length);
  }
  if (wide.empty()) return 0;
  if (const std::wstring folder = current_folder(); !folder.empty()) {
    const std::wstring full = full_path(folder, wide);
    if (full.size() >= kMaxPlainPath) wide = extended_path(full);
  }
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

}  // namespace windows

int name_too_long_error() { return ERROR_FILENAME_EXCED_RANGE; }

bool already_exists(int error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

int already_exists_error() { return ERROR_FILE_EXISTS; }

// Either slash separates, and a drive's colon ends its part ("C:nome").
std::string_view folder_of(std::string_view name) {
  return name.substr(0, name.find_last_of("/\\:") + 1);
}

int cannot_position_error() { return ERROR_SEEK_ON_DEVICE; }

int invalid_text_error() { return ERROR_NO_UNICODE_TRANSLATION; }

bool names_may_hold_quotes() { return false; }

}  // namespace support::os
