// Output lines: the list write, the whole-line text write ("(1a)") and the
// four-column integer conversion ("(1I4)").
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/run.h"
#include "support/text.h"

namespace support {

// A real item: a 128-bit pattern and the function that appends its text. The
// text of a real comes from outside this library.
struct RealItem {
  std::uint64_t hi;
  std::uint64_t lo;
  void (*append_text)(std::uint64_t hi, std::uint64_t lo, std::string& out);
};

// One item of a list write, type-erased: text, integer (a 32-bit value or a
// 64-bit count) or real.
class Item {
 public:
  enum class Kind : std::uint8_t { text, integer, real };

  static Item text(std::string_view value) { return Item(Kind::text, value, 0, nullptr); }
  static Item integer(std::int64_t value) { return Item(Kind::integer, {}, value, nullptr); }
  static Item real(const RealItem& value) { return Item(Kind::real, {}, 0, &value); }

  [[nodiscard]] Kind kind() const { return kind_; }
  [[nodiscard]] std::string_view text_value() const { return text_; }
  [[nodiscard]] std::int64_t integer_value() const { return integer_; }
  [[nodiscard]] const RealItem& real_value() const { return *real_; }

 private:
  Item(Kind kind, std::string_view text, std::int64_t integer, const RealItem* real)
      : kind_(kind), text_(text), integer_(integer), real_(real) {}
  Kind kind_;
  std::string_view text_;
  std::int64_t integer_;
  const RealItem* real_;
};

// The accepted item types: texts, 32-bit integers, 64-bit counts (record
// numbers and byte counts of large files) and reals. Any other type (char,
// bool, unsigned or other integers, ...) picks the deleted template and does
// not compile.
inline Item to_item(std::string_view value) { return Item::text(value); }
inline Item to_item(const char* value) { return Item::text(value); }
inline Item to_item(const std::string& value) { return Item::text(value); }
template <std::size_t N>
Item to_item(const Text<N>& value) {
  return Item::text(value.view());
}
inline Item to_item(std::int32_t value) { return Item::integer(value); }
inline Item to_item(std::int64_t value) { return Item::integer(value); }
inline Item to_item(const RealItem& value) { return Item::real(value); }
template <class T>
Item to_item(const T&) = delete;

// Lays out one list-write line, line end included, into `line` (replacing
// what it held). This loop is the only place the layout rules live.
void compose_list_line(std::string& line, std::span<const Item> items);

// Appends the decimal text of an integer in minimal width.
void append_integer(std::string& out, std::int64_t value);

// The "(1I4)" conversion: right-justified in four columns, or four asterisks.
void convert_i4(Text<4>& destination, std::int32_t value);

// The line end of every output line.
inline constexpr std::string_view kLineEnd = "\r\n";

// Hands a finished line to the console (standard output, for the whole run)
// in one system call; a refusal ends the run with the diagnostic for unit 6.
void put_console_line(Loc at, std::string_view line);

// The non-template core of the console list write.
void write_list_items(Loc at, std::span<const Item> items);

// List write to the console (unit 6).
template <class... Args>
void write_list(Loc at, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    write_list_items(at, {});
  } else {
    const std::array<Item, sizeof...(Args)> items{to_item(args)...};
    write_list_items(at, items);
  }
}

}  // namespace support
