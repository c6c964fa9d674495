// Feeds any bytes to the decoder as the file to decode and checks the files it
// leaves against a small model of the rules: glyph digits 0xC0..0xCF pair up,
// high half first, across section separators; each separator 0xD0 starts the
// next file, counted from 2345 to 9999; a digit left alone at the end is
// dropped; every other byte is ignored.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec_path.h"
#include "glificatore/decodifica.h"
#include "in_memory.h"

namespace {

using fuzz::check;
using fuzz::memory::file;

// The files the rules give, kept from one execution to the next with their
// room, so that checking a thousand sections allocates nothing.
struct Model {
  std::vector<std::string> files;
  std::size_t count = 0;

  std::string& next() {
    if (files.size() == count) files.emplace_back();
    files[count].clear();
    return files[count++];
  }
};

void model(const std::uint8_t* data, std::size_t size, Model& m) {
  m.count = 0;
  std::string* current = &m.next();
  bool waiting = false;
  unsigned high = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned k = data[i];
    if (k >= 0xC0 && k <= 0xCF) {
      if (waiting)
        *current += static_cast<char>(16 * high + (k - 0xC0));
      else
        high = k - 0xC0;
      waiting = !waiting;
    } else if (k == 0xD0) {
      if (2345 + m.count > 9999) break;  // no name with a fifth digit
      current = &m.next();
    }
  }
}

// The name of output file `index`, counted from 0, in a buffer kept.
const std::string& output_name(std::size_t index) {
  static std::string name;
  name.assign("pagina.htm.bin");
  char digits[8];
  const auto end = std::to_chars(digits, digits + sizeof digits, 2345 + index).ptr;
  name.append(digits, end);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::choose_codec_path("fuzz_decodifica");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fresh_run();
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  fuzz::memory::put_file("pagina.htm", input);
  glificatore::decodifica("pagina.htm", ".bin");

  static Model expected;
  model(data, size, expected);
  for (std::size_t i = 0; i < expected.count; ++i) {
    const std::string* bytes = file(output_name(i));
    check(bytes && *bytes == expected.files[i]);
  }
  check(!file(output_name(expected.count)));
  check(*file("pagina.htm") == input);
  fuzz::end_run();
  return 0;
}
