// The open file entries by unit number and the state of each unit's buffer.
// Kept in a header so that the per-record transfers in files.h can be served
// from the buffer by a few inline instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/input_channel.h"
#include "support/os/os.h"
#include "support/text_file_source.h"

namespace support {

// The size of each unit's buffer between the program and the system.
inline constexpr std::size_t kFileBuffer = kHandOverSize;

// A text file's channel reads through its TextFileSource: one read of the
// file for each read of the channel when their buffers are one size.
static_assert(TextFileSource::kUtf16Buffer == kFileBuffer,
              "a text file's UTF-16 buffer holds what its channel asks at a time");

enum class OpenStatus { old, replace, new_file, unknown };
enum class Action { read, write };

// A record number or a count of records: 64-bit, so that a file of any
// size can be transferred record by record.
using RecordNumber = std::int64_t;

// The status codes of record and text transfers, besides the system's own
// error numbers. The last two mark transfers the programs never make: to a
// unit that is not open, and of the wrong kind for the unit.
inline constexpr std::int32_t kRecordNotPositive = 201;
inline constexpr std::int32_t kWrongDirection = 206;     // read on "write", write on "read"
inline constexpr std::int32_t kRecordOutsideFile = 213;  // not wholly inside the file
inline constexpr std::int32_t kReadBeyondRecord = 215;   // variable longer than the record
inline constexpr std::int32_t kWriteBeyondRecord = 216;  // item longer than the record
inline constexpr std::int32_t kUnitNotOpen = 5002;
inline constexpr std::int32_t kWrongAccess = 5003;
// The code of an open with a status result refused because another unit has
// the file open.
inline constexpr std::int32_t kAlreadyOpenElsewhere = 203;

namespace detail {

// What a unit's buffer holds: nothing, bytes read from the file, or bytes
// waiting to be written.
enum class BufferMode : std::uint8_t { idle, reading, writing };

struct FileEntry {
  // The buffer stands for the file bytes from `window` on. Reading: bytes
  // [0, filled) are the file's. Writing: bytes [pending_from, filled) wait
  // to be handed to the system.
  char* buffer = nullptr;
  std::int64_t window = 0;
  std::size_t filled = 0;
  std::size_t pending_from = 0;
  BufferMode mode = BufferMode::idle;
  bool direct = false;
  // A unit on the process's standard input or output, which cannot be
  // positioned (a pipe): its bytes are read and written in order, and
  // `stream_at` counts those the system has given or taken so far. While the
  // buffer holds bytes, they end (reading) or start (writing) there.
  bool sequential = false;
  std::int64_t stream_at = 0;
  // The first error with which the system refused bytes of a sequential
  // unit: it stays, and every later hand-over of the unit gives it again.
  int stream_refusal = 0;
  Action action = Action::read;
  std::int32_t record_length = 0;
  // The largest record number whose bytes have a position in a file: the
  // fast paths take nothing past it, and the transfers refuse it.
  RecordNumber last_record = 0;

  std::int32_t unit = 0;
  os::Handle handle = os::kNoHandle;
  os::FileId id;     // the file behind the name
  std::string name;  // as the program passed it, trailing blanks dropped
  // A file named when whole: the temporary name it is written under, empty
  // for any other unit; whether it replaces a file of its name; the slot
  // that has the temporary removed at a stop.
  std::string temporary;
  bool replaces = false;
  int stop_slot = -1;
  bool needs_truncation = false;  // a text file written over old contents
  // The system has refused bytes of this unit before, and the transfer that
  // handed them over has told the program so.
  bool refusal_reported = false;
  std::unique_ptr<char[]> storage;
  // Text files read by list reads: the lines come through this channel.
  std::unique_ptr<HandleSource> source;
  std::unique_ptr<TextFileSource> text;  // the file's bytes less a leading mark
  std::unique_ptr<InputChannel> lines;
};

// Entries of the unit numbers below kSmallUnits, found by indexing; larger
// numbers are looked up in a list.
inline constexpr std::int32_t kSmallUnits = 100;
extern FileEntry* small_units[kSmallUnits];

inline FileEntry* small_unit(std::int32_t unit) {
  return static_cast<std::uint32_t>(unit) < static_cast<std::uint32_t>(kSmallUnits)
             ? small_units[unit]
             : nullptr;
}

// Any unit number: its entry, or nullptr when the unit is not open.
FileEntry* find_unit(std::int32_t unit);
// A new entry for a unit that is not open.
FileEntry& add_unit(std::int32_t unit);
// Empties the entry and keeps it for the next unit added; the unit is no
// longer open.
void remove_unit(FileEntry& entry);
// Every open entry, for the existence test and the run end.
const std::vector<std::unique_ptr<FileEntry>>& open_units();

// The one place where a buffer changes what it holds: pending bytes are
// handed to the system, then the buffer is emptied and set to `mode` for the
// file bytes from `window` on. Returns 0 or the system's error number for the
// refused bytes, which are then dropped. A sequential unit's pending bytes
// go where its stream stands, and its window is where the stream stands
// after them, whatever `window` says.
[[nodiscard]] int switch_buffer(FileEntry& entry, BufferMode mode, std::int64_t window);

}  // namespace detail
}  // namespace support
