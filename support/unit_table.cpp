// The table of open units.
#include <algorithm>

#include "support/file_entry.h"

namespace support::detail {

FileEntry* small_units[kSmallUnits] = {};

namespace {
std::vector<std::unique_ptr<FileEntry>>& entries() {
  static std::vector<std::unique_ptr<FileEntry>> open;
  return open;
}
}  // namespace

const std::vector<std::unique_ptr<FileEntry>>& open_units() { return entries(); }

FileEntry* find_unit(std::int32_t unit) {
  if (FileEntry* small = small_unit(unit)) return small;
  if (static_cast<std::uint32_t>(unit) < static_cast<std::uint32_t>(kSmallUnits)) return nullptr;
  for (const auto& entry : entries())
    if (entry->unit == unit) return entry.get();
  return nullptr;
}

FileEntry& add_unit(std::int32_t unit) {
  auto entry = std::make_unique<FileEntry>();
  entry->unit = unit;
  FileEntry& added = *entry;
  entries().push_back(std::move(entry));
  if (static_cast<std::uint32_t>(unit) < static_cast<std::uint32_t>(kSmallUnits))
    small_units[unit] = &added;
  return added;
}

void remove_unit(FileEntry& entry) {
  if (small_unit(entry.unit) == &entry) small_units[entry.unit] = nullptr;
  auto& all = entries();
  all.erase(std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.get() == &entry; }));
}

}  // namespace support::detail
