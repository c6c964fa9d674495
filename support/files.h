// Files by unit number: existence test, open and close, byte records, text
// files written by list writes and "(1a)" writes and read by list reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "support/file_entry.h"
#include "support/line_in.h"
#include "support/line_out.h"
#include "support/run.h"
#include "support/text.h"
#include "support/unit.h"

namespace support {

struct OpenOptions {
  OpenStatus status = OpenStatus::unknown;
  Action action = Action::read;
  bool direct = false;             // access "direct" with form "unformatted"
  std::int32_t record_length = 0;  // direct access only, above 0
  // The unit is the process's standard input (action "read") or standard
  // output (action "write") instead of a file: the name only names it in
  // messages, the open status does nothing, and the bytes pass in order, as
  // a pipe gives and takes them (records of at most kFileBuffer bytes, asked
  // for in increasing order; a record the stream has passed fails with the
  // system's error for a place that cannot be reached). Such a unit is no
  // file: the existence test never finds it, whatever its name. The first
  // refusal of its bytes stays on the unit: every later hand-over gives it
  // again without writing, and the close returns it. Closing the unit hands
  // its bytes over and leaves the stream open.
  bool standard_stream = false;
  // The name is taken whole, trailing blanks included, as a command line
  // gives it; otherwise trailing blanks are dropped, as from a fixed-width
  // field.
  bool name_as_given = false;
  // A file written ("write", not a standard stream) under a temporary name
  // in its own folder, the program's name, the process's number and the
  // unit's, with ".incompleto": it takes its own name only at a close that
  // finds every byte handed over, in one step, so that no moment shows part
  // of it under that name. Any other end of the unit removes it: a discard,
  // a refused write, the run's end with the unit open, a stop by a signal.
  // With status new_file a file of the name is never replaced: the open
  // fails if one is there, and so does the close if one has appeared since
  // (the error for which already_exists() holds); with replace, the old file
  // stays until the new one takes its place.
  bool named_when_whole = false;
};

// Names this long or longer (trailing blanks dropped) never exist and cannot
// be opened.
inline constexpr std::size_t kNameLimit = 260;

// True if the name (trailing blanks dropped) exists or is open on a unit;
// false for names of kNameLimit bytes or more.
[[nodiscard]] bool exists(std::string_view name);

// A file name as a user typed it. Where no file name can hold a double quote
// (Windows), a name wrapped in one pair of double quotes, as the file
// manager's "copy as path" gives it, is taken without them; elsewhere the
// quotes may be part of the name and it stays as typed.
[[nodiscard]] std::string_view typed_file_name(std::string_view typed);

// The first `most` bytes of the file `name` (fewer if it is shorter), read
// without a unit and without ending the run: empty when the name is no
// regular file (a folder, a pipe, a device) or cannot be opened, and cut
// where a read is refused. For a look at how a file begins, which never
// waits.
[[nodiscard]] std::string file_start(std::string_view name, std::size_t most);

// Opens `name` (trailing blanks dropped) on `unit`. Without a status result a
// failure ends the run.
void open(Loc at, Unit unit, std::string_view name, const OpenOptions& options);

// The same open with a status result: a failure leaves the unit not open and
// sets `status` instead of ending the run, to the system's error number (the
// one of a name too long for a name of kNameLimit bytes or more) or to
// kAlreadyOpenElsewhere.
void open(Loc at, Unit unit, std::string_view name, const OpenOptions& options, Status& status);

// What a failed open's status result means, in the words of the fatal
// diagnostic: the system's message, or "File already opened in another unit".
[[nodiscard]] std::string open_failure_text(Status status);

// The system's message for a name of kNameLimit bytes or more.
[[nodiscard]] std::string name_too_long_text();

// Writes pending data and closes; a unit that is not open is left alone.
// Data the system refuses here, or a failed close of a file opened for
// writing, end the run with the diagnostic naming the file, unless a record
// write of the unit has already reported a refusal.
void close(Loc at, Unit unit);

// Closes the unit without keeping what it wrote: a unit opened with
// named_when_whole leaves nothing behind, neither its file nor its
// temporary; any other is closed as by close, without a refusal reported.
void discard(Unit unit);

// The same close with a status result: such a refusal sets `status` to the
// system's error number instead of ending the run; the unit is closed
// either way. A unit on standard output returns the refusal it holds, if
// any, even when a record write has told it already.
void close(Loc at, Unit unit, Status& status);

// True when a failed open's or rename's status result says that a file of
// the name is there already.
[[nodiscard]] bool already_exists(Status status);

// The system's own text for a status result that holds the error number of a
// refusal by the operating system (a failed read or write of the file's
// data); empty for 0, end of input and the codes of the file layer and of the
// list read, which are not refusals.
[[nodiscard]] std::string refusal_text(Status status);

// Record transfers of a direct-access unit, with a status result.
void read_record_bytes(Loc at, Unit unit, RecordNumber record, char* bytes, std::size_t length,
                       Status& status);
void write_record_bytes(Loc at, Unit unit, RecordNumber record, std::string_view bytes,
                        Status& status);

// Reads record `record` into the variable. Served from the unit's buffer
// when the record lies in it; everything else, failures included, goes to
// read_record_bytes.
template <std::size_t N>
void read_record(Loc at, Unit unit, RecordNumber record, Text<N>& variable, Status& status) {
  const detail::FileEntry* f = detail::small_unit(unit.number);
  if (f && f->mode == detail::BufferMode::reading && record > 0 && record <= f->last_record &&
      N <= static_cast<std::size_t>(f->record_length)) {
    const std::int64_t at_byte = (record - 1) * f->record_length - f->window;
    if (at_byte >= 0 && at_byte + f->record_length <= static_cast<std::int64_t>(f->filled)) {
      std::memcpy(variable.data(), f->buffer + at_byte, N);
      status.code = 0;
      return;
    }
  }
  read_record_bytes(at, unit, record, variable.data(), N, status);
}

// Writes record `record`: the bytes, then blanks up to the record length.
// The record that directly follows the pending ones goes straight into the
// buffer; everything else goes to write_record_bytes.
inline void write_record(Loc at, Unit unit, RecordNumber record, std::string_view bytes,
                         Status& status) {
  detail::FileEntry* f = detail::small_unit(unit.number);
  if (f && f->mode == detail::BufferMode::writing && f->direct && record > 0 &&
      record <= f->last_record && bytes.size() <= static_cast<std::size_t>(f->record_length)) {
    const auto length = static_cast<std::size_t>(f->record_length);
    const std::int64_t at_byte = (record - 1) * f->record_length - f->window;
    if (at_byte == static_cast<std::int64_t>(f->filled) && f->filled + length <= kFileBuffer) {
      // Fields read once before the byte stores, which may alias anything.
      char* const slot = f->buffer + f->filled;
      const std::size_t filled = f->filled + length;
      std::memcpy(slot, bytes.data(), bytes.size());
      if (bytes.size() < length) std::memset(slot + bytes.size(), ' ', length - bytes.size());
      f->filled = filled;
      status.code = 0;
      return;
    }
  }
  write_record_bytes(at, unit, record, bytes, status);
}

// Block transfers: a run of consecutive records in one call, with exactly
// the effect of transferring the same records one by one with the calls
// above, in order: the same bytes in the same places, the buffer handed to
// the system at the same record, and on a failure the status of the first
// record that fails, with nothing after it transferred. Each returns the
// number of records done before the failure (all of them on success).

// Reads records `record`, `record` + 1, ... from the unit's buffer in place,
// as many as it holds from there on and at most `most`, refilling it first
// exactly as read_record does when record `record` is not in it. The bytes
// stay valid until the next operation on the unit. On a failure the span is
// empty and `status` holds the failure of record `record`. Units whose
// records are wider than the buffer are read with read_records instead; this
// call refuses them with kWrongAccess.
[[nodiscard]] std::span<const char> read_records_in_place(Loc at, Unit unit, RecordNumber record,
                                                          RecordNumber most, Status& status);

// Reads `count` records from `record` on into `bytes`, which holds count
// times the record length.
[[nodiscard]] RecordNumber read_records(Loc at, Unit unit, RecordNumber record, RecordNumber count,
                                        char* bytes, Status& status);

// Writes `count` whole records from `record` on, taken from `bytes`, which
// holds count times the record length.
[[nodiscard]] RecordNumber write_records(Loc at, Unit unit, RecordNumber record, RecordNumber count,
                                         const char* bytes, Status& status);

// The place in the unit's buffer of records `record`, `record` + 1, ..., as
// many as fit there from that record on and at most `most`, for the caller
// to write in place: the write side of read_records_in_place. The buffer is
// handed over first exactly as write_record does when record `record` does
// not join the pending ones. The records count as written: the caller puts
// every byte of them there before the next operation on the unit, so it asks
// only for records it will write. On a failure the span is empty and
// `status` holds the failure of record `record`. Units whose records are
// wider than the buffer are written with write_records instead; this call
// refuses them with kWrongAccess.
[[nodiscard]] std::span<char> write_records_in_place(Loc at, Unit unit, RecordNumber record,
                                                     RecordNumber most, Status& status);

// The place in the unit's buffer where records `record`, `record` + 1, ...
// join the pending ones with nothing handed over, as many as fit there: empty
// when record `record` would not join them (the unit is not open for direct
// writing, the buffer holds other records, or it is full). Nothing counts as
// written and nothing is checked or refused: bytes put there are kept by a
// write_records_in_place for the same records before the next other
// operation on the unit, which then hands nothing over. For a caller that
// learns how many records it makes only once it has made them.
[[nodiscard]] std::span<char> room_in_place(Unit unit, RecordNumber record);

// The non-template core of a list write to a unit (6 is the console).
void write_list_items(Loc at, Unit unit, std::span<const Item> items);

// List write to a unit: the same line as the console list write.
template <class... Args>
void write_list(Loc at, Unit unit, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    write_list_items(at, unit, {});
  } else {
    const std::array<Item, sizeof...(Args)> items{to_item(args)...};
    write_list_items(at, unit, items);
  }
}

// Formatted text write ("(1a)"): the text alone, then the line end.
void write_text(Loc at, Unit unit, std::string_view text);

// List read from a text file with a status result.
void read_list_items(Loc at, Unit unit, Status& status, std::span<const Target> targets);

template <class... Vars>
void read_list(Loc at, Unit unit, Status& status, Vars&... variables) {
  const std::array<Target, sizeof...(Vars)> targets{to_target(variables)...};
  read_list_items(at, unit, status, targets);
}

}  // namespace support
