// A unit's buffer: the switch between its modes, and the record transfers
// that the inline paths of files.h do not serve.
#include <algorithm>
#include <cstring>
#include <string>

#include "support/files.h"
#include "support/os/os.h"

namespace support {
namespace detail {

int switch_buffer(FileEntry& entry, BufferMode mode, std::int64_t window) {
  // A stream that has refused bytes takes no more: what follows them would
  // not join them.
  int error = entry.stream_refusal;
  if (error == 0 && entry.mode == BufferMode::writing && entry.filled > entry.pending_from) {
    const char* const pending = entry.buffer + entry.pending_from;
    const std::size_t size = entry.filled - entry.pending_from;
    if (entry.sequential) {
      error = os::write_all(entry.handle, pending, size);
      entry.stream_at += static_cast<std::int64_t>(size);
    } else {
      error = os::write_all_at(entry.handle, pending, size,
                               entry.window + static_cast<std::int64_t>(entry.pending_from));
    }
  }
  if (error != 0) {
    entry.refusal_reported = true;
    if (entry.sequential) entry.stream_refusal = error;
  }
  // A refused stream's buffer takes nothing in: no fast path serves it, so
  // that every transfer comes here and meets the refusal.
  entry.mode = entry.stream_refusal != 0 ? BufferMode::idle : mode;
  entry.window = entry.sequential ? entry.stream_at : window;
  entry.filled = 0;
  entry.pending_from = 0;
  return error;
}

}  // namespace detail

namespace {

using detail::BufferMode;
using detail::FileEntry;

// The entry of a unit for a transfer of `length` bytes to or from record
// `record`, or nullptr with the code of why the transfer cannot be made.
FileEntry* record_unit(Unit unit, Action action, RecordNumber record, std::size_t length,
                       std::int32_t too_long, Status& status) {
  status.code = 0;
  FileEntry* f = detail::find_unit(unit.number);
  if (!f)
    status.code = kUnitNotOpen;
  else if (!f->direct)
    status.code = kWrongAccess;
  else if (f->action != action)
    status.code = kWrongDirection;
  else if (record <= 0)
    status.code = kRecordNotPositive;
  else if (length > static_cast<std::size_t>(f->record_length))
    status.code = too_long;
  else if (record > f->last_record)
    status.code = kRecordOutsideFile;  // no file reaches that far
  return status.code == 0 ? f : nullptr;
}

// Brings the bytes [start, end) of a sequential unit into its buffer, taking
// them from where its stream stands: the bytes the buffer holds from `start`
// on are kept, those the stream holds before `start` skipped. Returns 0, the
// system's error number, kRecordOutsideFile when the stream ends first, or
// the error of a place that cannot be reached for bytes it has passed.
std::int32_t fill_from_stream(FileEntry& f, std::int64_t start, std::int64_t end) {
  if (f.mode == BufferMode::reading && start >= f.window &&
      end <= f.window + static_cast<std::int64_t>(f.filled))
    return 0;
  if (f.mode != BufferMode::reading) (void)detail::switch_buffer(f, BufferMode::reading, 0);
  if (start < f.window) return os::cannot_position_error();
  const std::int64_t kept = std::max<std::int64_t>(0, f.stream_at - start);
  std::memmove(f.buffer, f.buffer + (f.filled - static_cast<std::size_t>(kept)),
               static_cast<std::size_t>(kept));
  f.filled = static_cast<std::size_t>(kept);
  f.window = f.stream_at - kept;
  while (f.window + static_cast<std::int64_t>(f.filled) < end) {
    // Bytes before `start` are read into the buffer's front and dropped.
    const bool skipping = f.stream_at < start;
    const std::size_t room = skipping
                                 ? static_cast<std::size_t>(std::min<std::int64_t>(
                                       start - f.stream_at, static_cast<std::int64_t>(kFileBuffer)))
                                 : kFileBuffer - f.filled;
    const os::Result got = os::read(f.handle, f.buffer + f.filled, room);
    if (!got.ok()) return got.error;
    if (got.value == 0) return kRecordOutsideFile;
    f.stream_at += got.value;
    if (skipping)
      f.window = f.stream_at;
    else
      f.filled += static_cast<std::size_t>(got.value);
  }
  return 0;
}

}  // namespace

void read_record_bytes(Loc, Unit unit, RecordNumber record, char* bytes, std::size_t length,
                       Status& status) {
  FileEntry* f = record_unit(unit, Action::read, record, length, kReadBeyondRecord, status);
  if (!f) return;
  const auto record_length = static_cast<std::size_t>(f->record_length);
  const std::int64_t start = (record - 1) * f->record_length;
  const auto end = start + f->record_length;

  if (f->sequential) {
    if (record_length > kFileBuffer) {
      status.code = kWrongAccess;
      return;
    }
    status.code = fill_from_stream(*f, start, end);
    if (status.ok()) std::memcpy(bytes, f->buffer + (start - f->window), length);
    return;
  }

  if (record_length > kFileBuffer) {
    // A record wider than the buffer is read on its own.
    (void)detail::switch_buffer(*f, BufferMode::idle, 0);
    const os::Result size = os::size(f->handle);
    if (!size.ok()) {
      status.code = size.error;
      return;
    }
    if (size.value < end) {
      status.code = kRecordOutsideFile;
      return;
    }
    std::string record_bytes(length, '\0');
    const os::Result got = os::read_at(f->handle, record_bytes.data(), length, start);
    if (!got.ok()) {
      status.code = got.error;
      return;
    }
    if (got.value < static_cast<std::int64_t>(length)) {
      status.code = kRecordOutsideFile;
      return;
    }
    std::memcpy(bytes, record_bytes.data(), length);
    return;
  }

  if (f->mode != BufferMode::reading || start < f->window ||
      end > f->window + static_cast<std::int64_t>(f->filled)) {
    // Refill the buffer from the record on.
    (void)detail::switch_buffer(*f, BufferMode::reading, start);
    const os::Result got = os::read_at(f->handle, f->buffer, kFileBuffer, start);
    if (!got.ok()) {
      f->mode = BufferMode::idle;
      status.code = got.error;
      return;
    }
    f->filled = static_cast<std::size_t>(got.value);
    if (end > f->window + got.value) {
      status.code = kRecordOutsideFile;
      return;
    }
  }
  std::memcpy(bytes, f->buffer + (start - f->window), length);
}

void write_record_bytes(Loc, Unit unit, RecordNumber record, std::string_view bytes,
                        Status& status) {
  FileEntry* f = record_unit(unit, Action::write, record, bytes.size(), kWriteBeyondRecord, status);
  if (!f) return;
  if (f->stream_refusal != 0) {
    status.code = f->stream_refusal;
    return;
  }
  const auto record_length = static_cast<std::size_t>(f->record_length);
  const std::int64_t start = (record - 1) * f->record_length;

  if (record_length > kFileBuffer && f->sequential) {
    status.code = kWrongAccess;
    return;
  }
  if (record_length > kFileBuffer) {
    // A record wider than the buffer is written on its own, after what waits.
    if (const int error = detail::switch_buffer(*f, BufferMode::idle, 0); error != 0) {
      status.code = error;
      return;
    }
    std::string record_bytes(bytes);
    record_bytes.resize(record_length, ' ');
    if (const int error = os::write_all_at(f->handle, record_bytes.data(), record_length, start))
      status.code = error;
    return;
  }

  // The record joins the pending bytes if it lies in the buffer's window and
  // touches or overlaps them; otherwise the buffer is handed over first.
  const std::int64_t offset = start - f->window;
  const bool joins = f->mode == BufferMode::writing && offset >= 0 &&
                     offset + f->record_length <= static_cast<std::int64_t>(kFileBuffer) &&
                     offset <= static_cast<std::int64_t>(f->filled) &&
                     offset + f->record_length >= static_cast<std::int64_t>(f->pending_from);
  std::size_t at = static_cast<std::size_t>(offset);
  // A stream takes a record that is not in the buffer only where it stands.
  const std::int64_t stream_end = f->mode == BufferMode::writing
                                      ? f->window + static_cast<std::int64_t>(f->filled)
                                      : f->stream_at;
  if (!joins && f->sequential && start != stream_end) {
    status.code = os::cannot_position_error();
    return;
  }
  if (!joins) {
    if (const int error = detail::switch_buffer(*f, BufferMode::writing, start); error != 0) {
      status.code = error;
      return;
    }
    at = 0;
  }
  std::memcpy(f->buffer + at, bytes.data(), bytes.size());
  std::memset(f->buffer + at + bytes.size(), ' ', record_length - bytes.size());
  if (f->filled == f->pending_from) f->pending_from = at;  // nothing was pending
  f->pending_from = std::min(f->pending_from, at);
  f->filled = std::max(f->filled, at + record_length);
}

}  // namespace support
