// Encodes any bytes, checks the glyph hex text against its format, decodes it
// and checks that the one file that comes back holds the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "scratch_folder.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The glyph hex text of `source`, written out from the format's rules.
std::string glyph_text(const std::string& source) {
  std::string text = "<!--\r\n";
  std::size_t on_line = 0;
  for (const char c : source) {
    const auto b = static_cast<unsigned char>(c);
    text += static_cast<char>(0xC0 + b / 16);
    text += static_cast<char>(0xC0 + b % 16);
    if (++on_line == 36) {
      text += "\r\n";
      on_line = 0;
    }
  }
  return text + "\r\n--> ";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::enter_scratch_folder();
  fuzz::clear_folder();
  const std::string source(reinterpret_cast<const char*>(data), size);
  fuzz::put_file("dati.bin", source);

  glificatore::codifica("dati.bin");
  std::string text;
  check(fuzz::get_file("dati.bin.txt", text));
  check(text.size() == 12 + 2 * size + 2 * (size / 36));
  check(text == glyph_text(source));

  glificatore::decodifica("dati.bin.txt", ".x");
  std::string back;
  check(fuzz::get_file("dati.bin.txt.x2345", back));
  check(back == source);
  check(!fuzz::get_file("dati.bin.txt.x2346", back));
  return 0;
}
