// The full path the system makes of a file name, and its extended form
// ("\\?\"), which the system opens whatever its length: a program that is not
// long-path aware cannot open a plain path of 260 characters or more, which a
// short name reaches inside a deep folder. A pure rule on UTF-16 text, the
// same on every platform, so that it is tested everywhere; the Windows body
// only asks the system for the current folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace support::os {

// The length from which a plain full path cannot be opened.
inline constexpr std::size_t kMaxPlainPath = 260;

// The full path of `name` as the system makes it, `folder` being the
// current folder (a full path: "C:\dir" or "\\server\share\dir"):
// - a relative name is taken in the current folder, one starting with a
//   separator at the root of the current folder's drive or share, "X:name"
//   in the current folder when it is on drive X and at the root of drive X
//   otherwise; "\\server\share\..." and "X:\..." are full already;
// - "/" is a separator as "\"; empty and "." components go, ".." takes the
//   component before it away (never the drive or the share);
// - a component loses one final ".", and the last one (when the name does
//   not end with a separator) every final "." and blank.
// A name already in the extended or device form ("\\?\", "\\.\") is left
// as it is.
[[nodiscard]] std::wstring full_path(std::wstring_view folder, std::wstring_view name);

// A full path in the extended form: "\\?\C:\..." or "\\?\UNC\server\share\...".
[[nodiscard]] std::wstring extended_path(std::wstring_view full);

}  // namespace support::os
