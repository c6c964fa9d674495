// For the Win32 body's files only (files.cpp, console.cpp, names.cpp,
// process.cpp): the few helpers they all need.
//
// Console, pipes and files carry raw bytes: no text-mode translation in
// either direction; the layers above write CR LF and drop a CR before LF.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/os/os.h"

namespace support::os::windows {

// The system's handle behind a handle of the layer: the standard streams by
// number, any other as it was opened.
inline HANDLE win(Handle handle) {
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

inline int last_error() { return static_cast<int>(::GetLastError()); }

// True for a console (not a pipe, a file or the NUL device).
inline bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode);
}

// names.cpp: the name as UTF-16 for the wide-character calls, or the error
// number that refuses it (a NUL byte cannot reach the system).
[[nodiscard]] int wide_name(const std::string& name, std::wstring& wide);
// UTF-16 text as UTF-8.
[[nodiscard]] std::string utf8(const wchar_t* text, int units);

// console.cpp: the characters typed at the console, as UTF-8 bytes.
[[nodiscard]] Result read_console_input(HANDLE console, char* data, std::size_t size);

}  // namespace support::os::windows
