// `stampa`: a digit vector as lines of fifty digits, on the console or in a
// text file.
#include <cstddef>

#include "cerchiometro/decimale.h"
#include "support/files.h"
#include "support/line_in.h"

namespace decimale {
namespace {

constexpr support::SourceUnit at{"cerchiometro"};

// Ten elements, fifty digits, make one line.
constexpr std::size_t kElementiPerRiga = 10;

}  // namespace

std::string digits_as_printed(std::span<const std::int32_t> v) {
  return stri(v.first(v.size() - v.size() % kElementiPerRiga));
}

void stampa(std::span<const std::int32_t> v, std::optional<std::string_view> intestazione,
            support::Unit unita) {
  if (intestazione) support::write_list(at(73), unita, *intestazione);
  // Only whole groups of ten elements are printed; a shorter last group is
  // left out.
  for (std::size_t i = 0; i + kElementiPerRiga <= v.size(); i += kElementiPerRiga)
    support::write_list(at(79), unita, stri(v.subspan(i, kElementiPerRiga)));
  if (unita.number == support::kConsoleOutput.number) support::read_empty(at(82));
}

}  // namespace decimale
