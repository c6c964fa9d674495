// What a command line's job says: nothing when it works, one line on standard
// error when it fails, and with -v one line for each output it makes, as the
// file tools beside it do.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/files.h"

namespace glificatore {

// The names the jobs of "-" give the standard streams in their lines.
inline constexpr std::string_view kStandardInputName = "standard input";
inline constexpr std::string_view kStandardOutputName = "standard output";

// "glificatore: NAME: REASON" and LF on standard error.
void tell_failure(std::string_view name, std::string_view reason);

// The failure of a transfer whose status holds the system's refusal, told as
// tell_failure does; false, with nothing told, for a status that holds none
// (the end of the input).
bool tell_if_refused(std::string_view name, support::Status status);

// The -v line of an output made whole: "SOURCE: N byte -> OUTPUT" and LF on
// standard error, N the bytes of the source read (encoding) or of the
// output written (decoding).
void tell_output(std::string_view source, std::int64_t bytes, std::string_view output);

}  // namespace glificatore
