// Runs the codec's whole program on any pilot file, with a source and a page
// of three sections beside it, and checks what it leaves: the run ends with
// status 0, or with a whole diagnostic (a job naming the pilot file itself,
// names too long, the console running out of blank lines for short names);
// the inputs stay as they were; every glyph text of the source is its exact
// encoding, and every decoded section of the page is that section's bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "glificatore/programma.h"
#include "in_memory.h"

namespace {

using fuzz::check;
using fuzz::memory::file;

const std::string kSource = [] {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i * 37 + 11);
  return bytes;
}();
const std::vector<std::string> kSections = {"prima sezione", std::string(80, '\xC5'), ""};
const std::string kPage = [] {
  std::string page = "<html>";
  for (std::size_t i = 0; i < kSections.size(); ++i)
    page += (i ? "\xD0" : "") + fuzz::glyph_text(kSections[i]);
  return page + "</html>";
}();
// Their glyph hex texts.
const std::string kSourceText = fuzz::glyph_text(kSource);
const std::string kPageText = fuzz::glyph_text(kPage);

// A decoded section of the page: "pagina.htm", an extension of 1 to 4
// characters starting with ".", and the four-digit counter. Its section, or
// -1 for any other name.
int section_of(std::string_view name) {
  constexpr std::string_view kBase = "pagina.htm";
  if (!name.starts_with(kBase) || name.size() < kBase.size() + 5) return -1;
  const std::string_view extension = name.substr(kBase.size(), name.size() - kBase.size() - 4);
  if (extension.size() > 4 || extension[0] != '.') return -1;
  int counter = 0;
  for (const char c : name.substr(name.size() - 4)) {
    if (c < '0' || c > '9') return -1;
    counter = 10 * counter + (c - '0');
  }
  return counter - 2345;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The two answers choose the pilot file; blank lines answer the names that
  // short job names make the jobs ask for, and the closing wait.
  static const std::string kTyped = "1\n1\n" + std::string(64, '\n');
  fuzz::fresh_run(kTyped);
  const std::string_view pilot(reinterpret_cast<const char*>(data), size);
  fuzz::memory::put_file("glificatoreini.txt", pilot);
  fuzz::memory::put_file("dati.bin", kSource);
  fuzz::memory::put_file("pagina.htm", kPage);

  const int status = fuzz::run_to_end([] { glificatore::programma(); });
  const std::string& err = fuzz::memory::console_errors();
  check(status == 0 ? err.empty() : status == 2 && fuzz::whole_diagnostic(err));

  check(*file("glificatoreini.txt") == pilot);
  check(*file("dati.bin") == kSource);
  check(*file("pagina.htm") == kPage);
  if (const std::string* text = file("dati.bin.txt")) check(*text == kSourceText);
  if (const std::string* text = file("pagina.htm.txt")) check(*text == kPageText);
  for (const auto& [name, bytes] : fuzz::memory::files()) {
    const int section = section_of(name);
    if (section >= 0) check(section < 3 && *bytes == kSections[section]);
  }
  fuzz::end_run();
  return 0;
}
