// Transfers of a run of consecutive records in one call. Each does what the
// per-record calls would do for the same records in order: the records that
// the per-record fast paths would serve from the buffer are moved in one
// copy, and every other record goes through the same per-record core, so the
// buffer is handed over, refilled or refused at the same record.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

#include "support/files.h"

namespace support {
namespace {

using detail::BufferMode;
using detail::FileEntry;

// The whole records of a reading direct unit's buffer from record `record`
// on, or 0 when that record is not in it.
std::int64_t records_buffered(const FileEntry& f, RecordNumber record) {
  if (f.mode != BufferMode::reading || !f.direct || record <= 0 || record > f.last_record) return 0;
  const std::int64_t at_byte = (record - 1) * f.record_length - f.window;
  const auto filled = static_cast<std::int64_t>(f.filled);
  if (at_byte < 0 || at_byte >= filled) return 0;
  return (filled - at_byte) / f.record_length;
}

// Whether record `record` of a writing direct unit goes straight into its
// buffer, as write_record serves it inline: it follows the pending bytes and
// still fits.
bool joins_pending(const FileEntry& f, RecordNumber record) {
  if (f.mode != BufferMode::writing || !f.direct || record <= 0 || record > f.last_record)
    return false;
  const std::int64_t at_byte = (record - 1) * f.record_length - f.window;
  return at_byte == static_cast<std::int64_t>(f.filled) &&
         f.filled + static_cast<std::size_t>(f.record_length) <= kFileBuffer;
}

// The place of records `record`, `record` + 1, ... in a writing unit's
// buffer, whose window holds record `record`: as many as fit from there to
// the buffer's end, at most `most`, none past the last record number. The
// following records join one after another while they fit, as each would in
// turn.
std::span<char> room_from(FileEntry& f, RecordNumber record, RecordNumber most) {
  const std::int64_t length = f.record_length;
  const std::int64_t at_byte = (record - 1) * length - f.window;
  const std::int64_t records =
      std::min({most, (static_cast<std::int64_t>(kFileBuffer) - at_byte) / length,
                f.last_record - record + 1});
  return {f.buffer + at_byte, static_cast<std::size_t>(records * length)};
}

// Whether the records of a unit can be handed out in place: not those wider
// than the buffer, which are refused with kWrongAccess. A unit that is not
// open is left to the per-record core to report.
bool served_in_place(const FileEntry* f, Status& status) {
  if (f && f->direct && static_cast<std::size_t>(f->record_length) > kFileBuffer) {
    status.code = kWrongAccess;
    return false;
  }
  return true;
}

// The run [record, record + count) must not pass the largest record number.
[[maybe_unused]] bool run_fits(RecordNumber record, RecordNumber count) {
  return count <= 0 || record <= std::numeric_limits<RecordNumber>::max() - (count - 1);
}

}  // namespace

std::span<const char> read_records_in_place(Loc at, Unit unit, RecordNumber record,
                                            RecordNumber most, Status& status) {
  status.code = 0;
  if (most <= 0) return {};
  FileEntry* f = detail::find_unit(unit.number);
  if (!served_in_place(f, status)) return {};
  std::int64_t ready = f ? records_buffered(*f, record) : 0;
  if (ready == 0) {
    // What read_record does for a record outside the buffer: check the
    // transfer, then refill from the record on. Nothing is copied out here.
    char unused = 0;
    read_record_bytes(at, unit, record, &unused, 0, status);
    if (!status.ok()) return {};
    f = detail::find_unit(unit.number);
    ready = records_buffered(*f, record);
    assert(ready > 0);
  }
  const std::int64_t records = std::min<std::int64_t>(ready, most);
  const std::int64_t at_byte = (record - 1) * f->record_length - f->window;
  return {f->buffer + at_byte, static_cast<std::size_t>(records * f->record_length)};
}

RecordNumber read_records(Loc at, Unit unit, RecordNumber record, RecordNumber count, char* bytes,
                          Status& status) {
  assert(run_fits(record, count));
  status.code = 0;
  RecordNumber done = 0;
  const FileEntry* f = detail::find_unit(unit.number);
  if (f && f->direct && static_cast<std::size_t>(f->record_length) > kFileBuffer) {
    // Records wider than the buffer are read one at a time, as always.
    const auto length = static_cast<std::size_t>(f->record_length);
    for (; done < count; ++done) {
      read_record_bytes(at, unit, record + done, bytes + static_cast<std::size_t>(done) * length,
                        length, status);
      if (!status.ok()) break;
    }
    return done;
  }
  while (done < count) {
    const std::span<const char> run =
        read_records_in_place(at, unit, record + done, count - done, status);
    if (!status.ok()) break;
    std::memcpy(bytes, run.data(), run.size());
    bytes += run.size();
    // The unit is open and direct once a read has succeeded.
    done += static_cast<RecordNumber>(run.size()) / detail::find_unit(unit.number)->record_length;
  }
  return done;
}

RecordNumber write_records(Loc at, Unit unit, RecordNumber record, RecordNumber count,
                           const char* bytes, Status& status) {
  assert(run_fits(record, count));
  status.code = 0;
  RecordNumber done = 0;
  const FileEntry* f = detail::find_unit(unit.number);
  if (f && f->direct && static_cast<std::size_t>(f->record_length) > kFileBuffer) {
    // Records wider than the buffer are written one at a time, as always.
    const auto length = static_cast<std::size_t>(f->record_length);
    for (; done < count; ++done) {
      write_record_bytes(at, unit, record + done,
                         {bytes + static_cast<std::size_t>(done) * length, length}, status);
      if (!status.ok()) break;
    }
    return done;
  }
  while (done < count) {
    const std::span<char> room =
        write_records_in_place(at, unit, record + done, count - done, status);
    if (!status.ok()) break;
    std::memcpy(room.data(), bytes, room.size());
    bytes += room.size();
    // The unit is open and direct once a write has succeeded.
    done += static_cast<RecordNumber>(room.size()) / detail::find_unit(unit.number)->record_length;
  }
  return done;
}

std::span<char> room_in_place(Unit unit, RecordNumber record) {
  FileEntry* f = detail::find_unit(unit.number);
  if (!f || !joins_pending(*f, record)) return {};
  return room_from(*f, record, std::numeric_limits<RecordNumber>::max());
}

std::span<char> write_records_in_place(Loc at, Unit unit, RecordNumber record, RecordNumber most,
                                       Status& status) {
  status.code = 0;
  if (most <= 0) return {};
  FileEntry* f = detail::find_unit(unit.number);
  if (!served_in_place(f, status)) return {};
  if (!f || !joins_pending(*f, record)) {
    // What write_record does for any other record: check the transfer, hand
    // the buffer over when the record does not join the pending ones, and
    // place the record (in blanks, to be written over). The empty item
    // points somewhere, since the bytes are copied with memcpy.
    const char none = ' ';
    write_record_bytes(at, unit, record, {&none, 0}, status);
    if (!status.ok()) return {};
    f = detail::find_unit(unit.number);
  }
  const std::span<char> room = room_from(*f, record, most);
  assert(!room.empty());
  const auto at_byte = static_cast<std::size_t>(room.data() - f->buffer);
  f->pending_from = std::min(f->pending_from, at_byte);
  f->filled = std::max(f->filled, at_byte + room.size());
  return room;
}

}  // namespace support
