// A project setting of the environment that names nothing this processor
// runs: the diagnostic composed, then written, and the run ended.
#include <string>

#include "support/os/os.h"
#include "support/run.h"

namespace support {
namespace {

// The names of `rows`, those this processor runs only if `only_here`, each
// after ", " but the first.
std::string names(std::span<const SettingRow> rows, bool only_here) {
  std::string out;
  for (const SettingRow& row : rows) {
    if (only_here && !row.runs_here) continue;
    if (!out.empty()) out += ", ";
    out += row.name;
  }
  return out;
}

}  // namespace

std::string setting_error_text(std::string_view program, std::string_view variable,
                               std::string_view value, std::span<const SettingRow> rows) {
  std::string out(program);
  out += ": ";
  out += variable;
  out += "=\"";
  out += value;
  out += "\" non nomina nulla che giri su questo processore\n";
  out += "nomi noti: " + names(rows, false) + "\n";
  out += "su questo processore: " + names(rows, true) + "\n";
  return out;
}

void setting_error(std::string_view program, std::string_view variable, std::string_view value,
                   std::span<const SettingRow> rows) {
  const std::string bytes = setting_error_text(program, variable, value, rows);
  (void)os::write_all(os::kStderr, bytes.data(), bytes.size());
  hold_own_window_after_error();
  end_run(2);
}

}  // namespace support
