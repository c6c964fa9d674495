// The platform layer in memory: files in a map, the console in strings.
// Calls behave as the POSIX bodies do for what the programs use (open with
// the four dispositions, positioned and sequential transfers, size, truncate,
// identity), with the same fault points for builds with the fault seam.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "support/os/fault_point.h"
#include "support/os/memory_fs.h"
#include "support/os/memory_sparse.h"
#include "support/os/os.h"

namespace support::os {
namespace {

using memory::Window;

struct MemoryFile {
  std::string bytes;        // all of them, unless the file is sparse
  std::uint64_t index = 0;  // the file's identity while it exists
  bool sparse = false;
  memory::SparseFile holes;  // a sparse file's size and stretches
  // A sparse file that keeps only the bytes written inside these windows.
  bool windows_only = false;
  std::vector<Window> windows;
};

struct OpenFile {
  MemoryFile* file = nullptr;  // nullptr: the slot is free
  Direction direction = Direction::read_only;
  std::int64_t position = 0;  // of sequential reads
};

using Files = std::unordered_map<std::string, MemoryFile>;

struct Store {
  // Nodes stay where they are while others come and go, so open files keep
  // pointing at their entries.
  Files files;
  // The nodes of forgotten files, name and bytes with their room, reused by
  // new files: a fuzz execution that writes a thousand files then costs no
  // allocation once an earlier one made as many.
  std::vector<Files::node_type> spare;
  std::vector<OpenFile> open;  // by handle number minus kFirstFile
  std::uint64_t next_index = 1;
  // Names whose files keep only some windows of what is written to them.
  std::unordered_map<std::string, std::vector<Window>> kept;
  std::string input;
  std::size_t input_read = 0;
  std::string output;
  std::string errors;
};

constexpr std::intptr_t kFirstFile = 3;

Store& store() {
  static Store s;
  return s;
}

OpenFile* open_file(Handle handle) {
  const auto slot = static_cast<std::intptr_t>(handle) - kFirstFile;
  auto& open = store().open;
  if (slot < 0 || slot >= static_cast<std::intptr_t>(open.size())) return nullptr;
  OpenFile& f = open[static_cast<std::size_t>(slot)];
  return f.file ? &f : nullptr;
}

// Bytes of `source` from `offset` on, at most `size` of them, into `data`.
std::int64_t copy_out(const std::string& source, void* data, std::size_t size,
                      std::int64_t offset) {
  if (offset >= static_cast<std::int64_t>(source.size())) return 0;
  const std::size_t n = std::min(size, source.size() - static_cast<std::size_t>(offset));
  std::memcpy(data, source.data() + offset, n);
  return static_cast<std::int64_t>(n);
}

// A transfer of nothing changes nothing, even past the end, as on a real file.
void copy_in(std::string& target, const void* data, std::size_t size, std::int64_t offset) {
  if (size == 0) return;
  const auto end = static_cast<std::size_t>(offset) + size;
  if (target.size() < end) target.resize(end, '\0');
  std::memcpy(target.data() + offset, data, size);
}

void copy_in(MemoryFile& target, const void* data, std::size_t size, std::int64_t offset) {
  if (!target.sparse) return copy_in(target.bytes, data, size, offset);
  memory::write_sparse(target.holes, data, size, offset,
                       target.windows_only ? &target.windows : nullptr);
}

std::int64_t copy_out(const MemoryFile& source, void* data, std::size_t size, std::int64_t offset) {
  return source.sparse ? memory::read_sparse(source.holes, data, size, offset)
                       : copy_out(source.bytes, data, size, offset);
}

std::int64_t size_of(const MemoryFile& f) {
  return f.sparse ? f.holes.size : static_cast<std::int64_t>(f.bytes.size());
}

// Empties a file; one whose name keeps only some windows becomes sparse.
void empty(const Store& s, const std::string& name, MemoryFile& f) {
  f.bytes.clear();
  f.holes = {};
  const auto kept = s.kept.find(name);
  f.sparse = f.windows_only = kept != s.kept.end();
  f.windows = f.windows_only ? kept->second : std::vector<Window>{};
}

// A new empty file named `name`, which no file has.
Files::iterator create(Store& s, const std::string& name) {
  if (s.spare.empty()) {
    const auto made = s.files.emplace(name, MemoryFile{}).first;
    made->second.index = s.next_index++;
    empty(s, name, made->second);
    return made;
  }
  Files::node_type node = std::move(s.spare.back());
  s.spare.pop_back();
  node.key() = name;
  node.mapped().index = s.next_index++;
  empty(s, name, node.mapped());
  return s.files.insert(std::move(node)).position;
}

}  // namespace

int open(const std::string& name, Disposition disposition, Direction direction, Handle& handle) {
  if (const fault::Verdict v = fault::point(fault::Call::open); v.error) return v.error;
  if (name.find('\0') != std::string::npos || name.empty()) return name.empty() ? ENOENT : EINVAL;
  Store& s = store();
  auto found = s.files.find(name);
  if (found == s.files.end()) {
    if (disposition == Disposition::open_existing) return ENOENT;
    found = create(s, name);
  } else if (disposition == Disposition::create_new) {
    return EEXIST;
  } else if (disposition == Disposition::create_or_truncate) {
    empty(s, name, found->second);
  }
  auto free_slot = std::find_if(s.open.begin(), s.open.end(),
                                [](const OpenFile& f) { return f.file == nullptr; });
  if (free_slot == s.open.end()) free_slot = s.open.insert(s.open.end(), OpenFile{});
  *free_slot = {&found->second, direction, 0};
  handle = Handle{kFirstFile + (free_slot - s.open.begin())};
  return 0;
}

int close(Handle handle) {
  OpenFile* f = open_file(handle);
  if (const fault::Verdict v = fault::point(fault::Call::close); v.error) {
    if (f) f->file = nullptr;
    return v.error;
  }
  if (!f) return EBADF;
  f->file = nullptr;
  return 0;
}

Result read(Handle handle, void* data, std::size_t size) {
  const fault::Verdict v = fault::point(fault::Call::read);
  if (v.error) return {-1, v.error};
  if (v.shorten) size = fault::shortened(size);
  Store& s = store();
  if (handle == kStdin) {
    const std::int64_t n = copy_out(s.input, data, size, static_cast<std::int64_t>(s.input_read));
    s.input_read += static_cast<std::size_t>(n);
    return {n, 0};
  }
  OpenFile* f = open_file(handle);
  if (!f || f->direction != Direction::read_only) return {-1, EBADF};
  const std::int64_t n = copy_out(*f->file, data, size, f->position);
  f->position += n;
  return {n, 0};
}

Result read_at(Handle handle, void* data, std::size_t size, std::int64_t offset) {
  // A shortened read is completed, as read_at promises.
  if (const fault::Verdict v = fault::point(fault::Call::read_at); v.error) return {-1, v.error};
  OpenFile* f = open_file(handle);
  if (!f || f->direction != Direction::read_only) return {-1, EBADF};
  return {copy_out(*f->file, data, size, offset), 0};
}

int write_all(Handle handle, const void* data, std::size_t size) {
  // A short transfer alone is completed, as write_all promises; one that
  // fails after part of its bytes stores that part.
  const fault::Verdict v = fault::point(fault::Call::write);
  if (v.error && !v.shorten) return v.error;
  const int fail_after = v.error;  // the error of a fault that fails after part of the bytes
  if (fail_after) size = fault::shortened(size);
  Store& s = store();
  if (handle == kStdout || handle == kStderr) {
    (handle == kStdout ? s.output : s.errors).append(static_cast<const char*>(data), size);
    return fail_after;
  }
  OpenFile* f = open_file(handle);
  if (!f || f->direction != Direction::write_only) return EBADF;
  copy_in(*f->file, data, size, size_of(*f->file));
  return fail_after;
}

int write_all_at(Handle handle, const void* data, std::size_t size, std::int64_t offset) {
  // A short transfer alone is completed, as write_all_at promises; one that
  // fails after part of its bytes stores that part.
  const fault::Verdict v = fault::point(fault::Call::write_at);
  if (v.error && !v.shorten) return v.error;
  const int fail_after = v.error;  // the error of a fault that fails after part of the bytes
  if (fail_after) size = fault::shortened(size);
  OpenFile* f = open_file(handle);
  if (!f || f->direction != Direction::write_only) return EBADF;
  copy_in(*f->file, data, size, offset);
  return fail_after;
}

Result size(Handle handle) {
  if (const fault::Verdict v = fault::point(fault::Call::size); v.error) return {-1, v.error};
  OpenFile* f = open_file(handle);
  if (!f) return {-1, EBADF};
  return {size_of(*f->file), 0};
}

int truncate(Handle handle, std::int64_t size) {
  if (const fault::Verdict v = fault::point(fault::Call::truncate); v.error) return v.error;
  OpenFile* f = open_file(handle);
  if (!f || f->direction != Direction::write_only) return EBADF;
  MemoryFile& file = *f->file;
  if (file.sparse)
    memory::truncate_sparse(file.holes, size);
  else
    file.bytes.resize(static_cast<std::size_t>(size), '\0');
  return 0;
}

int rename(const std::string& from, const std::string& to, bool replace) {
  if (const fault::Verdict v = fault::point(fault::Call::rename); v.error) return v.error;
  Store& s = store();
  const auto found = s.files.find(from);
  if (found == s.files.end()) return ENOENT;
  if (from == to) return 0;
  if (const auto there = s.files.find(to); there != s.files.end()) {
    if (!replace) return EEXIST;
    s.spare.push_back(s.files.extract(there));
  }
  Files::node_type node = s.files.extract(found);
  node.key() = to;
  s.files.insert(std::move(node));
  return 0;
}

int remove(const std::string& name) {
  if (const fault::Verdict v = fault::point(fault::Call::remove); v.error) return v.error;
  Store& s = store();
  const auto found = s.files.find(name);
  if (found == s.files.end()) return ENOENT;
  s.spare.push_back(s.files.extract(found));
  return 0;
}

// Nothing stops a run in memory from outside.
int watch_when_stopped(const std::string&) { return 0; }
void forget_when_stopped(int) {}

std::uint64_t process_id() { return 1; }

bool exists(const std::string& name) {
  if (fault::point(fault::Call::exists).error) return false;
  return store().files.count(name) != 0;
}

// Every file in the map is a regular file: there are no folders or pipes.
bool is_regular_file(const std::string& name) { return exists(name); }

int identify(Handle handle, FileId& id) {
  if (const fault::Verdict v = fault::point(fault::Call::identify); v.error) return v.error;
  OpenFile* f = open_file(handle);
  if (!f) return EBADF;
  id = {1, f->file->index};
  return 0;
}

bool identify(const std::string& name, FileId& id) {
  if (fault::point(fault::Call::identify).error) return false;
  const auto found = store().files.find(name);
  if (found == store().files.end()) return false;
  id = {1, found->second.index};
  return true;
}

std::string message(int error) { return std::strerror(error); }

int out_of_memory_error() { return ENOMEM; }

int name_too_long_error() { return ENAMETOOLONG; }

bool already_exists(int error) { return error == EEXIST; }

int already_exists_error() { return EEXIST; }

std::string_view folder_of(std::string_view name) {
  return name.substr(0, name.find_last_of('/') + 1);
}

int cannot_position_error() { return ESPIPE; }

int invalid_text_error() { return EILSEQ; }

std::int64_t now_100ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() /
         100;
}

void* allocate(std::size_t bytes, int& error) {
  if (const fault::Verdict v = fault::point(fault::Call::allocate); v.error) {
    error = v.error;
    return nullptr;
  }
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  error = p ? 0 : ENOMEM;
  return p;
}

void prepare_process() {}

// The console in strings is no window: nothing to hold open.
bool console_window_of_its_own() { return false; }

void ask_for_enter(std::string_view) {}

// A test gives its arguments as main would.
std::vector<std::string> arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

bool names_may_hold_quotes() { return true; }

void exit(int status) { throw memory::Exited{status}; }

namespace memory {

void reset() {
  Store& s = store();
  while (!s.files.empty()) s.spare.push_back(s.files.extract(s.files.begin()));
  s.open.clear();
  s.kept.clear();
  s.input.clear();
  s.input_read = 0;
  s.output.clear();
  s.errors.clear();
}

void put_file(const std::string& name, std::string_view bytes) {
  Store& s = store();
  auto found = s.files.find(name);
  if (found == s.files.end()) found = create(s, name);
  found->second.sparse = found->second.windows_only = false;
  found->second.holes = {};
  found->second.bytes.assign(bytes);
}

void put_sparse_file(const std::string& name, std::int64_t size, std::vector<Stretch> stretches) {
  Store& s = store();
  auto found = s.files.find(name);
  if (found == s.files.end()) found = create(s, name);
  MemoryFile& f = found->second;
  f.bytes.clear();
  f.sparse = true;
  f.windows_only = false;
  f.holes = {size, {}};
  for (const Stretch& stretch : stretches)
    write_sparse(f.holes, stretch.bytes.data(), stretch.bytes.size(), stretch.offset, nullptr);
}

void keep_only(const std::string& name,
               std::vector<std::pair<std::int64_t, std::int64_t>> windows) {
  std::sort(windows.begin(), windows.end());
  store().kept[name] = std::move(windows);
}

const SparseFile* sparse_file(const std::string& name) {
  const auto found = store().files.find(name);
  if (found == store().files.end() || !found->second.sparse) return nullptr;
  return &found->second.holes;
}

const std::string* file(const std::string& name) {
  const auto found = store().files.find(name);
  return found == store().files.end() ? nullptr : &found->second.bytes;
}

std::vector<FileView> files() {
  std::vector<FileView> all;
  for (const auto& [name, f] : store().files) all.push_back({name, &f.bytes});
  std::sort(all.begin(), all.end(),
            [](const FileView& a, const FileView& b) { return a.name < b.name; });
  return all;
}

void set_console_input(std::string_view bytes) {
  store().input.assign(bytes);
  store().input_read = 0;
}

const std::string& console_output() { return store().output; }
const std::string& console_errors() { return store().errors; }

}  // namespace memory
}  // namespace support::os
