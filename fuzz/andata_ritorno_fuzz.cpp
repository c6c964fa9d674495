// Encodes any bytes, checks the glyph hex text against its format, decodes it
// and checks that the one file that comes back holds the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codec_path.h"
#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "in_memory.h"

using fuzz::check;
using fuzz::memory::file;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::choose_codec_path("fuzz_andata_ritorno");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fresh_run();
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  fuzz::memory::put_file("dati.bin", source);

  glificatore::codifica("dati.bin");
  const std::string* text = file("dati.bin.txt");
  check(text && text->size() == 12 + 2 * size + 2 * (size / 36));
  static std::string expected;
  fuzz::glyph_text(source, expected);
  check(*text == expected);

  glificatore::decodifica("dati.bin.txt", ".x");
  const std::string* back = file("dati.bin.txt.x2345");
  check(back && *back == source);
  check(!file("dati.bin.txt.x2346"));
  fuzz::end_run();
  return 0;
}
