// Files by unit number: the existence test, open and close with the closing
// of every unit at the run end, and the text files.
#include "support/files.h"

#include <algorithm>
#include <limits>
#include <string>

#include "support/list_tokenizer.h"
#include "support/os/os.h"

namespace support {
namespace {

using detail::BufferMode;
using detail::FileEntry;

bool is_console(Unit unit) {
  return unit.number == kConsoleInput.number || unit.number == kConsoleOutput.number;
}

// The unit that has a file of this name open; a standard stream is no file,
// whatever name it was given.
FileEntry* unit_open_with(std::string_view name) {
  for (const auto& entry : detail::open_units())
    if (!entry->sequential && entry->name == name) return entry.get();
  return nullptr;
}

// The unit that has the file behind `name` open, under this name or another
// one (a link, another spelling of its path), or nullptr.
FileEntry* unit_open_on_file(const std::string& name) {
  if (FileEntry* same_name = unit_open_with(name)) return same_name;
  os::FileId id;
  if (!os::identify(name, id)) return nullptr;
  for (const auto& entry : detail::open_units())
    if (!entry->sequential && entry->id != os::FileId{} && entry->id == id) return entry.get();
  return nullptr;
}

// Frees the entry of a closed file; the unit table keeps it, with its buffer,
// for the next open. A file named when whole that has not taken its name
// by now never will: its temporary goes.
void forget_entry(FileEntry& f) {
  if (!f.temporary.empty()) (void)os::remove(f.temporary);
  if (f.stop_slot >= 0) os::forget_when_stopped(f.stop_slot);
  detail::remove_unit(f);
}

// Hands over what waits in the buffer and closes the file (a standard stream
// stays open); errors are not reported, and a file named when whole is not
// named.
void close_entry(FileEntry& f) {
  (void)detail::switch_buffer(f, BufferMode::idle, 0);
  if (!f.sequential) (void)os::close(f.handle);
  forget_entry(f);
}

// The temporary name of the unit's file `name`: in the same folder, so that
// the rename never moves the bytes, and saying whose and what it is.
std::string temporary_name(std::string_view name, Unit unit) {
  std::string temporary(os::folder_of(name));
  temporary.append(program_name().empty() ? "file" : program_name()).append("-");
  temporary.append(std::to_string(os::process_id())).append("-");
  temporary.append(std::to_string(unit.number)).append(".incompleto");
  return temporary;
}

// The run-end action: every unit still open is closed with its data written.
void close_all_units() {
  while (!detail::open_units().empty()) close_entry(*detail::open_units().back());
}

os::Disposition disposition(OpenStatus status) {
  switch (status) {
    case OpenStatus::old:
      return os::Disposition::open_existing;
    case OpenStatus::replace:
      return os::Disposition::create_or_truncate;
    case OpenStatus::new_file:
      return os::Disposition::create_new;
    case OpenStatus::unknown:
      break;
  }
  return os::Disposition::open_or_create;
}

UnitInfo info(const FileEntry& f) { return {f.unit, f.name}; }

// The entry of a unit that a text write goes to; anything else ends the run.
FileEntry& text_output(Loc at, Unit unit) {
  FileEntry* f = detail::find_unit(unit.number);
  if (!f) fatal(at, {unit.number, {}}, "Unit is not open");
  if (f->action != Action::write) fatal(at, info(*f), "Cannot write to file opened for READ");
  if (f->direct) fatal(at, info(*f), "Text transfer on a unit opened for direct access");
  return *f;
}

// Appends one finished line to a text file through its buffer.
void put_file_line(Loc at, FileEntry& f, std::string_view line) {
  if (f.mode != BufferMode::writing) {
    // The first write: old contents beyond what is written do not stay.
    (void)detail::switch_buffer(f, BufferMode::writing, 0);
    if (f.needs_truncation && !f.sequential) {
      f.needs_truncation = false;
      if (const int error = os::truncate(f.handle, 0); error != 0)
        fatal(at, info(f), os::message(error));
    }
  }
  if (f.filled + line.size() > kFileBuffer) {
    const std::int64_t end = f.window + static_cast<std::int64_t>(f.filled);
    if (const int error = detail::switch_buffer(f, BufferMode::writing, end); error != 0)
      fatal(at, info(f), os::message(error));
    if (line.size() > kFileBuffer) {
      // A line wider than the buffer goes to the system on its own.
      const int error = f.sequential ? os::write_all(f.handle, line.data(), line.size())
                                     : os::write_all_at(f.handle, line.data(), line.size(), end);
      if (error != 0) fatal(at, info(f), os::message(error));
      f.window = end + static_cast<std::int64_t>(line.size());
      f.stream_at = f.window;
      return;
    }
  }
  std::copy(line.begin(), line.end(), f.buffer + f.filled);
  f.filled += line.size();
}

// A new entry on `unit` for the open file or standard stream `handle`.
FileEntry& set_up_entry(Unit unit, const std::string& name, const OpenOptions& options,
                        os::Handle handle) {
  add_run_end_action(&close_all_units);
  FileEntry& f = detail::add_unit(unit.number);
  f.handle = handle;
  f.sequential = options.standard_stream;
  f.name.assign(name);
  f.direct = options.direct;
  f.action = options.action;
  f.record_length = options.direct ? options.record_length : 0;
  f.last_record =
      f.direct ? std::numeric_limits<RecordNumber>::max() / f.record_length : RecordNumber{0};
  if (!f.direct && f.action == Action::read) {
    f.source = std::make_unique<HandleSource>(f.handle);
    f.text = std::make_unique<TextFileSource>(*f.source);
    f.lines = std::make_unique<InputChannel>(*f.text, kFileBuffer);
  } else {
    // An entry used before keeps its buffer. Its bytes are left
    // uninitialised, as make_unique_for_overwrite leaves them (which the
    // C++ library of Clang 14, libc++, lacks): make_unique would zero them.
    if (!f.storage) f.storage.reset(new char[kFileBuffer]);
    f.buffer = f.storage.get();
  }
  return f;
}

}  // namespace

bool exists(std::string_view raw_name) {
  const std::string_view name = without_trailing_blanks(raw_name);
  if (name.size() >= kNameLimit) return false;
  if (unit_open_with(name)) return true;
  return os::exists(std::string(name));
}

std::string_view typed_file_name(std::string_view typed) {
  if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"' &&
      !os::names_may_hold_quotes())
    return typed.substr(1, typed.size() - 2);
  return typed;
}

namespace {

// Opens the temporary of the file `name` on `unit`, watched so that a stop
// removes it: 0, or the system's error.
int open_named_when_whole(Unit unit, const std::string& name, const OpenOptions& options) {
  const std::string temporary = temporary_name(name, unit);
  // Watched before it exists, so that no moment leaves it unwatched.
  const int slot = os::watch_when_stopped(temporary);
  os::Handle handle = os::kNoHandle;
  if (const int error = os::open(temporary, os::Disposition::create_or_truncate,
                                 os::Direction::write_only, handle)) {
    os::forget_when_stopped(slot);
    return error;
  }
  FileEntry& f = set_up_entry(unit, name, options, handle);
  f.temporary = temporary;
  f.stop_slot = slot;
  f.replaces = options.status != OpenStatus::new_file;
  (void)os::identify(handle, f.id);
  return 0;
}

// Opens `name` on `unit`: 0, or the code of the failure, the unit then not
// open. Calls no program could make right (a console unit, a direct unit
// without a record length) end the run.
int open_unit(Loc at, Unit unit, const std::string& name, const OpenOptions& options) {
  if (is_console(unit)) fatal(at, {}, "Cannot open a console unit");
  if (options.direct && options.record_length <= 0)
    fatal(at, {}, "Record length must be positive for direct access");
  if (options.standard_stream) {
    if (FileEntry* previous = detail::find_unit(unit.number)) close_entry(*previous);
    set_up_entry(unit, name, options, options.action == Action::read ? os::kStdin : os::kStdout);
    return 0;
  }
  if (name.size() >= kNameLimit) return os::name_too_long_error();
  // Checked before the open, which could truncate the file the other unit
  // is reading.
  if (const FileEntry* other = unit_open_on_file(name); other && other->unit != unit.number)
    return kAlreadyOpenElsewhere;
  // A unit that is still open is closed before it takes the new file.
  if (FileEntry* previous = detail::find_unit(unit.number)) close_entry(*previous);

  const bool named_when_whole = options.named_when_whole && options.action == Action::write;
  if (named_when_whole) {
    // Told at once rather than after all the work; the close looks again.
    if (options.status == OpenStatus::new_file && os::exists(name))
      return os::already_exists_error();
    return open_named_when_whole(unit, name, options);
  }
  os::Handle handle = os::kNoHandle;
  if (const int error = os::open(
          name, disposition(options.status),
          options.action == Action::read ? os::Direction::read_only : os::Direction::write_only,
          handle))
    return error;

  FileEntry& f = set_up_entry(unit, name, options, handle);
  // A file whose identity cannot be read is still told apart by its name.
  (void)os::identify(handle, f.id);
  if (!f.direct && f.action == Action::write) {
    const os::Result size = os::size(f.handle);
    f.needs_truncation = !size.ok() || size.value > 0;
  }
  return 0;
}

// Closes the unit of `f`: 0, or the refusal to report. Pending data that the
// system refuses at a program's close are reported, unless a record write has
// already reported a refusal on this unit to the program: the file is then
// known to be incomplete. Without this a file that never got its data would
// pass for complete. A close that fails on a file opened for writing counts
// as a refusal too: the system has not confirmed that it keeps the data.
// A standard stream is not the program's to close: its pending bytes are
// handed over, and the refusal the unit holds, told before or not, is
// returned.
int close_unit(FileEntry& f) {
  if (f.sequential) {
    const int error = detail::switch_buffer(f, BufferMode::idle, 0);
    forget_entry(f);
    return error;
  }
  const bool reported = f.refusal_reported;
  int error = detail::switch_buffer(f, BufferMode::idle, 0);
  const int closed = os::close(f.handle);
  if (error == 0 && f.action == Action::write) error = closed;
  // Whole: the file takes its name, and its temporary is no more.
  if (!f.temporary.empty() && error == 0 && !reported) {
    error = os::rename(f.temporary, f.name, f.replaces);
    if (error == 0) f.temporary.clear();
  }
  forget_entry(f);
  return reported ? 0 : error;
}

}  // namespace

namespace {

// The name as the system calls take it.
std::string name_to_open(std::string_view raw_name, const OpenOptions& options) {
  return std::string(options.name_as_given ? raw_name : without_trailing_blanks(raw_name));
}

}  // namespace

void open(Loc at, Unit unit, std::string_view raw_name, const OpenOptions& options) {
  const std::string name = name_to_open(raw_name, options);
  const int error = open_unit(at, unit, name, options);
  if (error == kAlreadyOpenElsewhere) fatal(at, {}, open_failure_text({error}));
  if (error != 0) fatal_open(at, name, open_failure_text({error}));
}

void open(Loc at, Unit unit, std::string_view raw_name, const OpenOptions& options,
          Status& status) {
  status.code = open_unit(at, unit, name_to_open(raw_name, options), options);
}

bool already_exists(Status status) { return status.code > 0 && os::already_exists(status.code); }

std::string open_failure_text(Status status) {
  if (status.code == kAlreadyOpenElsewhere) return "File already opened in another unit";
  return os::message(status.code);
}

std::string name_too_long_text() { return os::message(os::name_too_long_error()); }

void close(Loc at, Unit unit) {
  FileEntry* f = detail::find_unit(unit.number);
  if (!f) return;
  const std::string name = f->name;
  if (const int error = close_unit(*f); error != 0) fatal_open(at, name, os::message(error));
}

void discard(Unit unit) {
  FileEntry* f = detail::find_unit(unit.number);
  if (!f) return;
  // Bytes of a file named when whole go nowhere: its temporary is removed.
  if (!f->temporary.empty()) f->mode = BufferMode::idle;
  close_entry(*f);
}

void close(Loc, Unit unit, Status& status) {
  status.code = 0;
  if (FileEntry* f = detail::find_unit(unit.number)) status.code = close_unit(*f);
}

std::string refusal_text(Status status) {
  switch (status.code) {
    case kRecordNotPositive:
    case kWrongDirection:
    case kListInputCode:
    case kRecordOutsideFile:
    case kReadBeyondRecord:
    case kWriteBeyondRecord:
    case kUnitNotOpen:
    case kWrongAccess:
      return {};
    default:
      return status.code > 0 ? os::message(status.code) : std::string();
  }
}

void write_list_items(Loc at, Unit unit, std::span<const Item> items) {
  if (unit.number == kConsoleOutput.number) return write_list_items(at, items);
  if (unit.number == kConsoleInput.number)
    fatal(at, kConsoleIn, "Cannot write to file opened for READ");
  FileEntry& f = text_output(at, unit);
  std::string line;
  compose_list_line(line, items);
  put_file_line(at, f, line);
}

void write_text(Loc at, Unit unit, std::string_view text) {
  std::string line;
  line.reserve(text.size() + kLineEnd.size());
  line.assign(text);
  line += kLineEnd;
  if (unit.number == kConsoleOutput.number) return put_console_line(at, line);
  if (unit.number == kConsoleInput.number)
    fatal(at, kConsoleIn, "Cannot write to file opened for READ");
  put_file_line(at, text_output(at, unit), line);
}

void read_list_items(Loc, Unit unit, Status& status, std::span<const Target> targets) {
  status.code = 0;
  InputChannel* lines = nullptr;
  if (unit.number == kConsoleInput.number) {
    lines = &console_input();
  } else if (unit.number == kConsoleOutput.number) {
    status.code = kWrongDirection;
  } else if (FileEntry* f = detail::find_unit(unit.number); !f) {
    status.code = kUnitNotOpen;
  } else if (f->action != Action::read) {
    status.code = kWrongDirection;
  } else if (f->direct) {
    status.code = kWrongAccess;
  } else {
    lines = f->lines.get();
  }
  if (lines) status.code = list_read(*lines, targets).code;
}

}  // namespace support
