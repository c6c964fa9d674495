// A small Windows program for the console tests: it tells what a program
// leaves behind in the console it shares.
//
//   console_probe run PROGRAM [ARGUMENTS...]
//     writes the console's output code page, runs PROGRAM in the same
//     console and waits for it, then writes the code page again and the
//     program's exit code. Ctrl+C and Ctrl+Break reach both processes; this
//     one stays to tell what happened.
//   console_probe wait
//     reads the console with no control handler of its own: Ctrl+C ends it
//     with the system's default action, the model of how Ctrl+C ends a
//     process.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

BOOL WINAPI stay(DWORD) { return TRUE; }

void say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The command line for CreateProcessW: every argument in double quotes.
std::wstring command_line(int count, wchar_t** arguments) {
  std::wstring line;
  for (int i = 0; i < count; ++i) {
    if (i > 0) line += L' ';
    line += L'"';
    line += arguments[i];
    line += L'"';
  }
  return line;
}

int run(int count, wchar_t** arguments) {
  ::SetConsoleCtrlHandler(&stay, TRUE);
  say("code page before: " + std::to_string(::GetConsoleOutputCP()));
  std::wstring line = command_line(count, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    say("cannot start the program: error " + std::to_string(::GetLastError()));
    return 3;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  say("code page after: " + std::to_string(::GetConsoleOutputCP()));
  say("exit code: " + std::to_string(code));
  return 0;
}

int wait() {
  say("waiting");
  wchar_t typed[256];
  DWORD got = 0;
  ::ReadConsoleW(::GetStdHandle(STD_INPUT_HANDLE), typed, 256, &got, nullptr);
  say("read " + std::to_string(got));
  return 0;
}

}  // namespace

int wmain(int count, wchar_t** arguments) {
  const std::wstring mode = count > 1 ? arguments[1] : L"";
  if (mode == L"run" && count > 2) return run(count - 2, arguments + 2);
  if (mode == L"wait") return wait();
  say("usage: console_probe run PROGRAM [ARGUMENTS...] | console_probe wait");
  return 3;
}
