/*
 * Builds the job messages as whole lines, each handed to standard error in a single call; refusals
 * take the same route as other failures.
 */
#include "glificatore/job_lines.h"

#include <string>

#include "support/command_line.h"
#include "support/line_out.h"
#include "support/run.h"

namespace glificatore {

void tell_failure(std::string_view name, std::string_view reason) {
  support::put_standard_error(support::job_error_text("glificatore", name, reason));
}

bool tell_if_refused(std::string_view name, support::Status status) {
  const std::string reason = support::refusal_text(status);
  // Empty text is the only sign of no refusal here.
  if (reason.empty()) return false;
  tell_failure(name, reason);
  return true;
}

void tell_output(std::string_view source, std::int64_t bytes, std::string_view output) {
  std::string line(source);
  line += ": ";
  support::append_integer(line, bytes);
  // Five bytes from a.txt give "a.txt: 5 byte -> a.txt.x2345"; "byte" stays the same for every
  // count.
  line.append(" byte -> ").append(output).append("\n");
  support::put_standard_error(line);
}

}  // namespace glificatore
