// Feeds any bytes to the decoder as the file to decode and checks the files it
// leaves against a small model of the rules: glyph digits 0xC0..0xCF pair up,
// high half first, across section separators; each separator 0xD0 starts the
// next file, counted from 2345 to 9999; a digit left alone at the end is
// dropped; every other byte is ignored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "glificatore/decodifica.h"
#include "in_memory.h"

namespace {

using fuzz::check;
using fuzz::memory::file;

std::vector<std::string> model(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> files(1);
  bool waiting = false;
  unsigned high = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned k = data[i];
    if (k >= 0xC0 && k <= 0xCF) {
      if (waiting)
        files.back() += static_cast<char>(16 * high + (k - 0xC0));
      else
        high = k - 0xC0;
      waiting = !waiting;
    } else if (k == 0xD0) {
      if (2345 + files.size() > 9999) break;  // no name with a fifth digit
      files.emplace_back();
    }
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fresh_run();
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::memory::put_file("pagina.htm", input);
  glificatore::decodifica("pagina.htm", ".bin");

  const std::vector<std::string> expected = model(data, size);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string* bytes = file("pagina.htm.bin" + std::to_string(2345 + i));
    check(bytes && *bytes == expected[i]);
  }
  check(!file("pagina.htm.bin" + std::to_string(2345 + expected.size())));
  check(*file("pagina.htm") == input);
  fuzz::end_run();
  return 0;
}
