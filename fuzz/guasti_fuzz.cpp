// Random input and a random fault together: the first bytes choose a platform
// call that fails, alone or with every call of its kind after it (or, for
// reads and writes, moves only part of its bytes, and then perhaps fails),
// the rest is a source that is encoded and the glyph text decoded back. Each
// execution must end either whole, or with the user told: a whole diagnostic,
// or an error line of the job whose file came out wrong. The source is never
// touched.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include "glificatore/codifica.h"
#include "glificatore/decodifica.h"
#include "in_memory.h"
#include "support/os/fault_seam.h"

namespace {

using fuzz::check;
using fuzz::memory::file;
namespace fault = support::os::fault;

constexpr int kErrors[] = {EIO, ENOSPC, EACCES, ENOMEM};

// A line telling that something failed, or that the file was not found (a
// failed existence test reports the name as missing).
bool tells_of_failure(std::string_view out) {
  return out.find(" Errore") != std::string_view::npos ||
         out.find(" Non trovo ") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  fault::Plan plan;
  plan.kind = static_cast<fault::Call>(data[0] % fault::kCallKinds);
  plan.nth = 1 + data[1] % 32;
  // The third byte: part of the bytes (bit 7), then failing too (bit 6), and
  // every call from the nth on rather than the nth alone (bit 5).
  plan.shorten = (data[2] & 0x80) != 0;
  plan.error = plan.shorten && (data[2] & 0x40) == 0 ? 0 : kErrors[data[2] % 4];
  plan.onward = (data[2] & 0x20) != 0;
  const std::string source(reinterpret_cast<const char*>(data + 3), size - 3);

  fuzz::fresh_run();
  fuzz::memory::put_file("dati.bin", source);
  fault::arm(plan);
  std::size_t encoded_out = 0;
  const int status = fuzz::run_to_end([&] {
    glificatore::codifica("dati.bin");
    encoded_out = fuzz::memory::console_output().size();
    glificatore::decodifica("dati.bin.txt", ".x");
  });
  fault::disarm();

  const std::string& out = fuzz::memory::console_output();
  const std::string& err = fuzz::memory::console_errors();
  // Standard error that keeps refusing cannot carry the diagnostic: then the
  // exit status alone tells the failure.
  const bool stderr_refuses = plan.onward && plan.kind == fault::Call::write;
  check(status == -1
            ? err.empty()
            : (status == 1 || status == 2) && (fuzz::whole_diagnostic(err) || stderr_refuses));
  check(*file("dati.bin") == source);
  // A run ended by a diagnostic has told the user. When both jobs ran to
  // their end, each file is right or its job told of a failure.
  if (status == -1) {
    const std::string_view encoding = std::string_view(out).substr(0, encoded_out);
    const std::string_view decoding = std::string_view(out).substr(encoded_out);
    const std::string* text = file("dati.bin.txt");
    const bool text_right = text && *text == fuzz::glyph_text(source);
    check(text_right || tells_of_failure(encoding));
    const std::string* back = file("dati.bin.txt.x2345");
    if (text_right) check((back && *back == source) || tells_of_failure(decoding));
  }
  fuzz::end_run();
  return 0;
}
