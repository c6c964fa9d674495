#include "cerchiometro/command_line.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cerchiometro/decimale.h"
#include "cerchiometro/page.h"
#include "support/line_out.h"
#include "support/run.h"

namespace cerchiometro {
namespace {

constexpr support::SourceUnit at{"cerchiometro"};

// A count as the command line takes it, or nothing for any other text.
std::optional<std::int32_t> parse_count(std::string_view text) {
  // from_chars alone would take a leading minus sign and stop at junk.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  std::int32_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || count == 0) return std::nullopt;
  return count;
}

// "3.", the fraction digits and LF.
std::string digits_line(std::string_view digits) {
  std::string out;
  out.reserve(digits.size() + 2);
  out.append(digits.substr(0, 1)).append(".").append(digits.substr(1)).append("\n");
  return out;
}

}  // namespace

void run_command_line(const support::CommandLine& line, const support::ProgramText& text) {
  if (line.operands.empty()) support::usage_error(text, "manca il numero di cifre");
  if (line.operands.size() > 1)
    support::usage_error(text, "argomento inatteso: " + line.operands[1]);
  const std::optional<std::int32_t> count = parse_count(line.operands.front());
  if (!count) support::usage_error(text, "numero di cifre non valido: " + line.operands.front());

  decimale::imposta(*count);
  const decimale::Avanzamento no_progress = [](std::int32_t, std::int32_t) {};
  if (line.has('p')) {
    // Created before the computation, as the dialogue does, so that a page
    // that cannot be made ends the run before the long part; under a
    // temporary name, which a stop or a failure removes.
    start_page(PageName::when_whole);
    decimale::fa_pi(no_progress);
    end_page();
  } else {
    decimale::fa_pi(no_progress);
    // Refused, this write ends the run as a refused digit line does.
    support::put_console_line(at(79),
                              digits_line(decimale::digits_as_printed(decimale::pi.span())));
  }
  support::end_run();
}

}  // namespace cerchiometro
