/*
 * Resets the in-memory platform around a fuzz execution, and supplies the expected glyph text and
 * the check on error output.
 */
#include "in_memory.h"

#include "support/input_channel.h"
#include "support/line_in.h"

namespace fuzz {

void fresh_run(std::string_view typed) {
  memory::reset();
  memory::set_console_input(typed);
  support::console_input().restart();
}

void end_run() { memory::reset(); }

void glyph_text(std::string_view source, std::string& text) {
  text.assign("<!--\r\n");
  std::size_t on_line = 0;
  for (const char c : source) {
    const auto b = static_cast<unsigned char>(c);
    // High half first: byte 0x4A gives 0xC4, then 0xCA.
    text += static_cast<char>(0xC0 + b / 16);
    text += static_cast<char>(0xC0 + b % 16);
    if (++on_line == 36) {
      text += "\r\n";
      on_line = 0;
    }
  }
  // After exactly 36 bytes the loop has already ended the line, so this adds an empty one.
  text += "\r\n--> ";
}

std::string glyph_text(std::string_view source) {
  std::string text;
  glyph_text(source, text);
  return text;
}

bool whole_diagnostic(const std::string& err) {
  if (err.empty() || err.back() != '\n') return false;
  // Starts before the final line feed, which would otherwise be the match.
  const std::size_t start = err.rfind('\n', err.size() - 2);
  const std::string_view last =
      std::string_view(err).substr(start == std::string::npos ? 0 : start + 1);
  return last.starts_with("Quernal runtime error: ") || last == "Memory allocation failed\n";
}

}  // namespace fuzz
