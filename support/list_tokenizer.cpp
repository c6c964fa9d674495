// The list read, line read and empty read over an input channel.
#include "support/list_tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace support {
namespace {

constexpr std::int32_t kEndOfInputCode = -1;
constexpr std::uint32_t kMaxRepeat = 200000000;

using In = InputChannel;

bool is_blank(int symbol) {
  return symbol == ' ' || symbol == '\t' || symbol == '\r' || symbol == In::kLineEnd;
}

// Whatever ends an unquoted value or a repeat count's value.
bool ends_value(int symbol) {
  return is_blank(symbol) || symbol == ',' || symbol == '/' || symbol == In::kEnd ||
         symbol == In::kFailed;
}

ReadOutcome end_of_input() { return {kEndOfInputCode, "End of file"}; }

ReadOutcome refused(const In& in) { return {in.error(), {}, true}; }

ReadOutcome item_error(const char* before, std::size_t item, const char* after) {
  std::string text = before;
  text += std::to_string(item);
  text += after;
  return {kListInputCode, std::move(text)};
}

// Skips blanks, tabs, CRs and line ends, taking new lines as needed, and
// returns the first other symbol.
int skip_blanks(In& in) {
  int symbol = in.peek();
  while (is_blank(symbol)) {
    in.advance();
    symbol = in.peek();
  }
  return symbol;
}

// One value as it is read: its first bytes, as many as the widest text
// variable that receives it can hold, and its reading as an integer, worked
// out byte by byte, so a value of any length costs no memory beyond that.
class Value {
 public:
  void start(std::size_t keep) {
    bytes_.clear();
    keep_ = keep;
    quoted_ = false;
    negative_ = false;
    digits_ = 0;
    magnitude_ = 0;
    bad_ = false;
    count_ = 0;
  }

  void mark_quoted() { quoted_ = true; }

  void add(char c) {
    if (bytes_.size() < keep_) bytes_ += c;
    if (c >= '0' && c <= '9') {
      ++digits_;
      // Saturates just above the largest magnitude, so long digit runs cannot wrap.
      magnitude_ = std::min<std::uint64_t>(magnitude_ * 10 + static_cast<unsigned>(c - '0'),
                                           std::uint64_t{1} << 32);
    } else if (count_ == 0 && (c == '+' || c == '-')) {
      negative_ = c == '-';
    } else {
      bad_ = true;
    }
    ++count_;
  }

  [[nodiscard]] std::string_view text() const { return bytes_; }

  enum class Integer { ok, bad, overflow };
  [[nodiscard]] Integer integer(std::int32_t& out) const {
    if (quoted_ || bad_ || digits_ == 0) return Integer::bad;
    if (magnitude_ > 2147483647) return Integer::overflow;
    const auto m = static_cast<std::int32_t>(magnitude_);
    out = negative_ ? -m : m;
    return Integer::ok;
  }

 private:
  std::string bytes_;
  std::size_t keep_ = 0;
  bool quoted_ = false;
  bool negative_ = false;
  std::size_t digits_ = 0;
  std::uint64_t magnitude_ = 0;
  bool bad_ = false;
  std::size_t count_ = 0;
};

// The widest text among `targets`, the bytes of a value worth keeping.
std::size_t widest_text(std::span<const Target> targets) {
  std::size_t widest = 0;
  for (const Target& t : targets)
    if (t.kind() == Target::Kind::text) widest = std::max(widest, t.text_length());
  return widest;
}

// Reads the rest of a quoted value after its opening quote. A doubled quote
// stands for one; a line end inside is dropped; end of input ends the value.
bool read_quoted(In& in, int quote, Value& value) {
  for (;;) {
    const int symbol = in.peek();
    if (symbol == In::kEnd) return true;
    if (symbol == In::kFailed) return false;
    in.advance();
    if (symbol == In::kLineEnd) continue;
    if (symbol == quote) {
      if (in.peek() != quote) return true;  // kFailed here shows up at the next peek
      in.advance();
    }
    value.add(static_cast<char>(symbol));
  }
}

// Reads an unquoted value up to the symbol that ends it.
void read_unquoted(In& in, Value& value) {
  for (int symbol = in.peek(); !ends_value(symbol); symbol = in.peek()) {
    value.add(static_cast<char>(symbol));
    in.advance();
  }
}

// Stores a value into one variable; an integer that does not read is an
// error for item `item`.
ReadOutcome store(const Target& target, const Value& value, std::size_t item) {
  if (target.kind() == Target::Kind::text) {
    const std::string_view text = value.text();
    const std::size_t n = std::min(text.size(), target.text_length());
    std::memcpy(target.text_bytes(), text.data(), n);
    std::memset(target.text_bytes() + n, ' ', target.text_length() - n);
    return {};
  }
  std::int32_t number = 0;
  switch (value.integer(number)) {
    case Value::Integer::ok:
      target.integer_variable() = number;
      return {};
    case Value::Integer::bad:
      return item_error("Bad integer for item ", item, " in list input");
    case Value::Integer::overflow:
      return item_error("Integer overflow while reading item ", item, "");
  }
  return {};
}

// Reads the value (or null values) for targets[i...] and stores it, with its
// repeat count if it has one. `symbol` is the value's first symbol, neither a
// blank, a comma, a slash nor the end. Advances `i` past the variables served.
ReadOutcome read_value(In& in, std::span<const Target> targets, std::size_t& i, int symbol,
                       Value& value) {
  const std::size_t item = i + 1;
  std::size_t repeat = 1;
  value.start(widest_text(targets.subspan(i, 1)));

  // A leading run of digits is a repeat count if a "*" follows it, and the
  // start of the value otherwise.
  bool digits_taken = false;
  if (symbol >= '0' && symbol <= '9') {
    std::uint64_t count = 0;
    while (symbol >= '0' && symbol <= '9') {
      count =
          std::min<std::uint64_t>(count * 10 + static_cast<unsigned>(symbol - '0'), kMaxRepeat + 1);
      value.add(static_cast<char>(symbol));
      in.advance();
      symbol = in.peek();
    }
    digits_taken = symbol != '*';
    if (!digits_taken) {
      in.advance();
      if (count == 0) return item_error("Zero repeat count in item ", item, " of list input");
      if (count > kMaxRepeat)
        return item_error("Repeat count overflow in item ", item, " of list input");
      repeat = static_cast<std::size_t>(std::min<std::uint64_t>(count, targets.size() - i));
      symbol = in.peek();
      if (symbol == In::kFailed) return refused(in);
      if (ends_value(symbol)) {  // "2*" then a separator: null values
        i += repeat;
        return {};
      }
      value.start(widest_text(targets.subspan(i, repeat)));
    }
  }

  if (!digits_taken && (symbol == '"' || symbol == '\'')) {
    // A quoted value cannot be an integer; nothing of it is read then.
    if (targets[i].kind() == Target::Kind::integer)
      return item_error("Bad integer for item ", item, " in list input");
    in.advance();
    value.mark_quoted();
    if (!read_quoted(in, symbol, value)) return refused(in);
  } else {
    read_unquoted(in, value);  // digits that were no repeat count go on here
    if (in.peek() == In::kFailed) return refused(in);
  }

  for (const std::size_t last = i + repeat; i < last; ++i)
    if (ReadOutcome stored = store(targets[i], value, i + 1); stored.code != 0) return stored;
  return {};
}

}  // namespace

ReadOutcome list_read(InputChannel& in, std::span<const Target> targets) {
  if (targets.empty()) return empty_read(in);
  Value value;
  ReadOutcome outcome;
  std::size_t i = 0;
  // Before the first variable, blank lines are skipped while a value is awaited.
  int symbol = skip_blanks(in);
  for (;;) {
    if (symbol == In::kEnd) return end_of_input();
    if (symbol == In::kFailed) return refused(in);
    if (symbol == ',' || symbol == '/') {
      ++i;  // a null value: the variable keeps its contents
    } else {
      outcome = read_value(in, targets, i, symbol, value);
      if (outcome.code != 0) break;
    }
    if (i == targets.size()) break;
    // Between variables: blanks, then at most one comma and blanks again; a
    // slash ends the read and leaves the remaining variables as they are.
    symbol = skip_blanks(in);
    if (symbol == '/') break;
    if (symbol == ',') {
      in.advance();
      symbol = skip_blanks(in);
    }
  }
  // The rest of the line that was reached is discarded, unread. A refusal
  // there fails a read that had succeeded: the next read would otherwise
  // start inside the line that was to be dropped.
  const int next = in.peek();
  if (next == In::kFailed || (next != In::kEnd && in.skip_line() == In::kFailed)) {
    if (outcome.code == 0) return refused(in);
  }
  return outcome;
}

ReadOutcome line_read(InputChannel& in, char* bytes, std::size_t length) {
  int symbol = in.peek();
  if (symbol == In::kEnd) return end_of_input();
  std::size_t n = 0;
  while (n < length && symbol != In::kLineEnd && symbol != In::kEnd) {
    if (symbol == In::kFailed) return refused(in);
    bytes[n++] = static_cast<char>(symbol);
    in.advance();
    symbol = in.peek();
  }
  std::memset(bytes + n, ' ', length - n);
  // Bytes beyond the variable's length are skipped without being kept.
  if (in.skip_line() == In::kFailed) return refused(in);
  return {};
}

ReadOutcome empty_read(InputChannel& in) {
  switch (in.skip_line()) {
    case In::kLineEnd:
      return {};
    case In::kEnd:
      return end_of_input();
    default:
      return refused(in);
  }
}

}  // namespace support
