// The rule by which a name becomes a full path, and its extended form.
#include "support/os/full_path.h"

#include <vector>

namespace support::os {
namespace {

bool separator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool drive_letter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

wchar_t upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

// "\\?\..." or "\\.\..." (either separator): passed to the system as it is.
bool device_or_extended(std::wstring_view name) {
  return name.size() >= 4 && separator(name[0]) && separator(name[1]) &&
         (name[2] == L'?' || name[2] == L'.') && separator(name[3]);
}

// "X:" at the front.
bool has_drive(std::wstring_view name) {
  return name.size() >= 2 && drive_letter(name[0]) && name[1] == L':';
}

// The component at the front of `rest` (up to a separator), taken away.
std::wstring_view take_component(std::wstring_view& rest) {
  std::size_t n = 0;
  while (n < rest.size() && !separator(rest[n])) ++n;
  const std::wstring_view component = rest.substr(0, n);
  rest.remove_prefix(n < rest.size() ? n + 1 : n);
  return component;
}

// A full path cut in two: its root ("C:" or "\\server\share") and the rest.
struct Rooted {
  std::wstring root;
  std::wstring_view rest;
};

// The root of a path that has one ("X:..." or "\\server\share...").
Rooted split_root(std::wstring_view path) {
  if (has_drive(path)) return {std::wstring{upper(path[0]), L':'}, path.substr(2)};
  std::wstring_view rest = path.substr(2);
  const std::wstring_view server = take_component(rest);
  const std::wstring_view share = take_component(rest);
  std::wstring root = L"\\\\";
  root.append(server);
  root += L'\\';
  root.append(share);
  return {root, rest};
}

// The current folder without an extended prefix, as a plain full path.
std::wstring plain_folder(std::wstring_view folder) {
  if (!device_or_extended(folder) || folder[2] != L'?') return std::wstring(folder);
  folder.remove_prefix(4);
  if (folder.size() >= 4 && upper(folder[0]) == L'U' && upper(folder[1]) == L'N' &&
      upper(folder[2]) == L'C' && separator(folder[3]))
    return L"\\\\" + std::wstring(folder.substr(4));
  return std::wstring(folder);
}

// Adds the components of `rest` to `components`, resolving "." and "..".
// `last` says that the final component is the path's last one.
void add_components(std::vector<std::wstring>& components, std::wstring_view rest, bool last) {
  while (!rest.empty()) {
    std::wstring_view component = take_component(rest);
    if (component.empty() || component == L".") continue;
    if (component == L"..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    if (last && rest.empty()) {
      while (!component.empty() && (component.back() == L'.' || component.back() == L' '))
        component.remove_suffix(1);
    } else if (component.back() == L'.' &&
               component.find_first_not_of(L'.') != std::wstring_view::npos) {
      component.remove_suffix(1);
    }
    if (!component.empty()) components.emplace_back(component);
  }
}

}  // namespace

std::wstring full_path(std::wstring_view folder_given, std::wstring_view name) {
  if (device_or_extended(name)) return std::wstring(name);
  const std::wstring folder = plain_folder(folder_given);
  const Rooted here = split_root(folder);
  // Where the name starts from: a root, and the folder components under it.
  std::wstring root;
  std::wstring_view base;
  std::wstring_view rest = name;
  if (name.size() >= 2 && separator(name[0]) && separator(name[1])) {
    const Rooted share = split_root(name);
    root = share.root;
    rest = share.rest;
  } else if (has_drive(name)) {
    root = {upper(name[0]), L':'};
    rest = name.substr(2);
    if (!rest.empty() && !separator(rest[0]) && root == here.root) base = here.rest;
  } else {
    root = here.root;
    if (name.empty() || !separator(name[0])) base = here.rest;
  }
  const bool ends_with_separator = !name.empty() && separator(name.back());
  std::vector<std::wstring> components;
  add_components(components, base, false);
  add_components(components, rest, !ends_with_separator);
  std::wstring path = root;
  for (const std::wstring& component : components) path += L'\\' + component;
  if (components.empty() || ends_with_separator) path += L'\\';
  return path;
}

std::wstring extended_path(std::wstring_view full) {
  if (device_or_extended(full)) return std::wstring(full);
  if (full.size() >= 2 && separator(full[0]) && separator(full[1]))
    return L"\\\\?\\UNC\\" + std::wstring(full.substr(2));
  return L"\\\\?\\" + std::wstring(full);
}

}  // namespace support::os
