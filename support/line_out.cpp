// The layout of an output line and the console channel.
#include "support/line_out.h"

#include <cstdlib>

#include "support/os/os.h"

namespace support {

void append_integer(std::string& out, std::int64_t value) {
  char digits[20];
  int n = 0;
  // Work on the magnitude as unsigned so that the most negative value needs
  // no special case.
  std::uint64_t magnitude =
      value < 0 ? 0u - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) out += '-';
  while (n > 0) out += digits[--n];
}

void compose_list_line(std::string& line, std::span<const Item> items) {
  line.clear();
  bool first = true;
  bool previous_was_text = false;
  for (const Item& item : items) {
    const bool is_text = item.kind() == Item::Kind::text;
    // The first item gets the line's leading blank; later items a separator,
    // except between two text items, which are joined directly.
    if (first || !(is_text && previous_was_text)) line += ' ';
    switch (item.kind()) {
      case Item::Kind::text:
        line += item.text_value();
        break;
      case Item::Kind::integer:
        append_integer(line, item.integer_value());
        break;
      case Item::Kind::real: {
        const RealItem& real = item.real_value();
        real.append_text(real.hi, real.lo, line);
        break;
      }
    }
    first = false;
    previous_was_text = is_text;
  }
  line += kLineEnd;
}

void convert_i4(Text<4>& destination, std::int32_t value) {
  std::string digits;
  append_integer(digits, value);
  destination.assign(digits.size() > 4 ? "****" : std::string(4 - digits.size(), ' ') + digits);
}

void put_console_line(Loc at, std::string_view line) {
  if (const int error = os::write_all(os::kStdout, line.data(), line.size()); error != 0)
    fatal(at, kConsoleOut, os::message(error));
}

void write_list_items(Loc at, std::span<const Item> items) {
  std::string line;
  compose_list_line(line, items);
  put_console_line(at, line);
}

}  // namespace support
