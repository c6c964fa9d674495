// File names on Windows: the programs hold names as bytes, UTF-8 as a rule;
// bytes that are not UTF-8 come from a pilot file saved in the legacy ANSI
// code page and are taken in that code page (the rule of name_runs.h, whose
// own table runs everywhere). The names are checked as the system lists
// them, in UTF-16.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>

#include "file_fixture.h"
#include "support/os/full_path.h"
#include "support/os/os.h"

namespace {

// The system locale's ANSI code page, which the expected names below assume.
unsigned ansi_code_page() {
  DWORD page = 0;
  ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                   reinterpret_cast<wchar_t*>(&page), sizeof page / sizeof(wchar_t));
  return page;
}

class WindowsNames : public testing_support::InFolder {};

TEST_F(WindowsNames, NamesThatAreNotUtf8AreInTheAnsiCodePage) {
  if (ansi_code_page() != 1252)
    GTEST_SKIP() << "the system's ANSI code page is " << ansi_code_page()
                 << ", not 1252 (under Wine it follows LC_ALL or LANG; C.UTF-8 gives 1252)";
  const struct {
    const char* why;
    std::string name;
    std::wstring listed;
  } cases[] = {
      {"UTF-8", "perch\xC3\xA9.bin", L"perch\u00E9.bin"},
      {"UTF-8 beyond the basic plane", "\xF0\x9F\x98\x80.txt", L"\U0001F600.txt"},
      {"Windows-1252", "perch\xE9.bin", L"perch\u00E9.bin"},
      {"Windows-1252 that has only bytes 80 to BF", "\x80uro \xA3.txt", L"\u20ACuro \u00A3.txt"},
      {"a lone continuation byte after UTF-8: only that byte is ANSI",
       "perch\xC3\xA9.gl.\xA9"
       "2345",
       L"perch\u00E9.gl.\u00A92345"},
      {"an ANSI letter, then UTF-8: each run in its own encoding", "caff\xE8 gi\xC3\xA0",
       L"caff\u00E8 gi\u00E0"},
      {"a surrogate written as UTF-8 is not UTF-8", "\xED\xA0\x80.txt", L"\u00ED\u00A0\u20AC.txt"},
      {"an overlong form is not UTF-8", "\xC0\xAF.txt", L"\u00C0\u00AF.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    support::os::Handle handle = support::os::kNoHandle;
    ASSERT_EQ(support::os::open(c.name, support::os::Disposition::create_new,
                                support::os::Direction::write_only, handle),
              0);
    ASSERT_EQ(support::os::close(handle), 0);
    std::wstring listed;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      listed = entry.path().filename().wstring();
      ++count;
    }
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(listed == c.listed) << "listed as another name";
    EXPECT_TRUE(support::os::exists(c.name));
    std::filesystem::remove(std::filesystem::path(c.listed));
  }
}

}  // namespace

namespace {

// The full path the rule makes agrees with the one the system makes of the
// same name in the current folder (names on the current drive: another
// drive's own current folder lives in the environment of cmd, which the
// programs do not consult). A folder named "..." is left out: Wine makes it
// "..", where Windows keeps three dots as a name.
TEST_F(WindowsNames, TheFullPathRuleAgreesWithTheSystem) {
  wchar_t folder[4096];
  ASSERT_GT(::GetCurrentDirectoryW(4096, folder), 0u);
  const wchar_t* names[] = {
      L"a.txt",          L"sotto\\..\\b.txt", L".\\c\\.\\d",      L"\\radice.txt", L"x/y/../z",
      L"..\\..\\su.txt", L"nota. . ",         L"cartella.\\f",    L"dir\\",        L"a\\\\b",
      L"C:\\x\\..\\y",   L"\\\\srv\\sh\\f",   L"//srv/sh/a/../b",
  };
  for (const wchar_t* name : names) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    wchar_t full[4096];
    const DWORD units = ::GetFullPathNameW(name, 4096, full, nullptr);
    ASSERT_GT(units, 0u);
    EXPECT_EQ(support::os::full_path(folder, name), std::wstring(full, units));
  }
}

}  // namespace
