// The full path of a name and its extended form, run on every platform: the
// Windows body opens a name whose full path reaches 260 characters through
// the extended form this rule makes.
#include "support/os/full_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using support::os::extended_path;
using support::os::full_path;

// The folder is passed in as an argument and stands for the current one, so the cases need neither
// a real drive nor a change of the process's directory. It also settles names that are not plainly
// relative: from C:\a\b, \x.bin becomes C:\x.bin, while from \\server\share\dir, \f.txt stops at
// the share.
TEST(FullPath, TakesTheNameWhereTheSystemWould) {
  const struct {
    const char* why;
    const wchar_t* folder;
    const wchar_t* name;
    // Backslashes only and an upper-case drive, so e:/x is expected as E:\x. The extended prefix
    // appears here only where the name itself came with it.
    const wchar_t* full;
  } cases[] = {
      {"a relative name", L"C:\\Utenti\\anna", L"foto.jpg", L"C:\\Utenti\\anna\\foto.jpg"},
      {"forward slashes", L"C:\\Utenti\\anna", L"viaggi/foto.jpg",
       L"C:\\Utenti\\anna\\viaggi\\foto.jpg"},
      {"the folder at a drive's root", L"D:\\", L"a.txt", L"D:\\a.txt"},
      {"dot components go", L"C:\\a", L".\\b\\.\\c", L"C:\\a\\b\\c"},
      {"dot dot takes a component away", L"C:\\a\\b", L"..\\c", L"C:\\a\\c"},
      {"never past the drive", L"C:\\a", L"..\\..\\..\\c", L"C:\\c"},
      {"doubled separators", L"C:\\a", L"b\\\\c//d", L"C:\\a\\b\\c\\d"},
      {"a full name", L"C:\\a", L"E:\\x\\y.bin", L"E:\\x\\y.bin"},
      {"a full name with a lower-case drive", L"C:\\a", L"e:/x", L"E:\\x"},
      {"rooted: the current drive's root", L"C:\\a\\b", L"\\x.bin", L"C:\\x.bin"},
      {"drive-relative on the current drive", L"C:\\a", L"c:x.bin", L"C:\\a\\x.bin"},
      {"drive-relative on another drive: its root", L"C:\\a", L"D:x.bin", L"D:\\x.bin"},
      {"a drive alone", L"C:\\a", L"D:", L"D:\\"},
      {"a share", L"C:\\a", L"\\\\server\\share\\dir\\f.txt", L"\\\\server\\share\\dir\\f.txt"},
      {"a share with forward slashes", L"C:\\a", L"//server/share/f.txt",
       L"\\\\server\\share\\f.txt"},
      {"never past the share", L"C:\\a", L"\\\\server\\share\\..\\..\\f", L"\\\\server\\share\\f"},
      {"relative in a shared folder", L"\\\\server\\share\\dir", L"..\\f.txt",
       L"\\\\server\\share\\f.txt"},
      {"rooted in a shared folder: the share's root", L"\\\\server\\share\\dir", L"\\f.txt",
       L"\\\\server\\share\\f.txt"},
      {"a folder in the extended form", L"\\\\?\\C:\\a", L"b", L"C:\\a\\b"},
      {"a shared folder in the extended form", L"\\\\?\\UNC\\server\\share\\a", L"b",
       L"\\\\server\\share\\a\\b"},
      {"the last component loses final dots and blanks", L"C:\\a", L"nota. . ", L"C:\\a\\nota"},
      {"a folder component loses one final dot", L"C:\\a", L"cartella.\\f", L"C:\\a\\cartella\\f"},
      {"three dots are a name", L"C:\\a", L"...\\f", L"C:\\a\\...\\f"},
      {"a final separator stays", L"C:\\a", L"b\\", L"C:\\a\\b\\"},
      {"an extended name is left alone", L"C:\\a", L"\\\\?\\C:\\x\\..\\y", L"\\\\?\\C:\\x\\..\\y"},
      {"a device name is left alone", L"C:\\a", L"\\\\.\\COM1", L"\\\\.\\COM1"},
  };
  for (const auto& c : cases) {
    // The trace puts the row's reason into a failure message, and EXPECT lets the remaining rows
    // run after a mismatch.
    SCOPED_TRACE(c.why);
    EXPECT_EQ(full_path(c.folder, c.name), c.full);
  }
}

TEST(FullPath, TheExtendedFormNamesTheSameFile) {
  const struct {
    const wchar_t* full;
    const wchar_t* extended;
  } cases[] = {
      {L"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
      {L"\\\\server\\share\\b.txt", L"\\\\?\\UNC\\server\\share\\b.txt"},
      {L"\\\\?\\C:\\a", L"\\\\?\\C:\\a"},
  };
  for (const auto& c : cases) EXPECT_EQ(extended_path(c.full), c.extended);
}

// A short name in a deep folder: its full path passes the limit, and the
// extended form keeps every component.
TEST(FullPath, AShortNameInADeepFolder) {
  // The start is 23 characters and each round adds 19, so the loop stops after twelve rounds at
  // 251. With the nine of \foto.jpg the full path is 260 long.
  std::wstring folder = L"C:\\Utenti\\anna\\OneDrive";
  while (folder.size() < 250) folder += L"\\Progetti di lavoro";
  const std::wstring full = full_path(folder, L"foto.jpg");
  EXPECT_EQ(full, folder + L"\\foto.jpg");
  // Exactly 260 here: a shorter folder or file name would drop below the limit and leave the long
  // case untested.
  EXPECT_GE(full.size(), support::os::kMaxPlainPath);
  EXPECT_EQ(extended_path(full), L"\\\\?\\" + folder + L"\\foto.jpg");
}

}  // namespace
