// The program's arguments on Windows. main's own arguments come converted to
// the ANSI code page, where a name with characters outside it (an accent of
// another language, a dropped file from a folder named in Greek) would lose
// them; the wide-character command line holds every name as the system has
// it, and each argument goes on as UTF-8, as every name in the programs does.
#include "support/os/windows/body.h"
// After windows.h, which it needs.
#include <shellapi.h>

namespace support::os {

std::vector<std::string> arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Only memory that cannot be had makes the split fail: main's arguments
  // are then the best there is.
  if (!wide)
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i)
    out.push_back(windows::utf8(wide[i], static_cast<int>(::wcslen(wide[i]))));
  ::LocalFree(wide);
  return out;
}

}  // namespace support::os
