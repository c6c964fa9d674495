// The table of open units.
#include <algorithm>

#include "support/file_entry.h"

namespace support::detail {

FileEntry* small_units[kSmallUnits] = {};

namespace {

// The open entries, and the entry of the last unit removed, emptied but for
// its name's room and its buffer, kept for the next one: the decoder closes
// and opens a unit for every section it writes.
struct UnitTable {
  std::vector<std::unique_ptr<FileEntry>> open;
  std::unique_ptr<FileEntry> spare;
};

UnitTable& table() {
  static UnitTable units;
  return units;
}

std::vector<std::unique_ptr<FileEntry>>& entries() { return table().open; }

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
  std::unique_ptr<FileEntry>& spare = table().spare;
  auto entry = spare ? std::move(spare) : std::make_unique<FileEntry>();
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
  const auto found =
      std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.get() == &entry; });
  std::unique_ptr<FileEntry> removed = std::move(*found);
  all.erase(found);
  std::string name = std::move(removed->name);
  name.clear();
  std::unique_ptr<char[]> storage = std::move(removed->storage);
  *removed = FileEntry{};
  removed->name = std::move(name);
  removed->storage = std::move(storage);
  table().spare = std::move(removed);
}

}  // namespace support::detail
