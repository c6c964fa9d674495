// Run start and end, run-end actions, fatal diagnostics, statement locations,
// the clock and checked allocation: the lowest layer above the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "support/command_line.h"

namespace support {

// Where a program statement stands in its own source: the source unit name
// and the statement's line number as the program's dialogue knows it.
struct Loc {
  const char* unit;
  std::int32_t line;
};

// `constexpr SourceUnit at{"glificatore"}; ... at(115)` builds a Loc.
struct SourceUnit {
  const char* name;
  constexpr Loc operator()(std::int32_t line) const { return {name, line}; }
};

// The unit a read or write statement transfers to or from when it fails.
// number 0 means there is no current unit.
struct UnitInfo {
  std::int32_t number = 0;
  std::string_view file_name;  // empty for the console
};

constexpr UnitInfo kConsoleIn{5, {}};
constexpr UnitInfo kConsoleOut{6, {}};

// Pure composition of the diagnostic lines (every line ends with LF alone).
// `failed_file` is non-empty only while a refused open is being reported.
[[nodiscard]] std::string location_lines(Loc at, UnitInfo unit, std::string_view failed_file);
[[nodiscard]] std::string runtime_error_line(std::string_view error_text);
[[nodiscard]] std::string os_error_lines(std::string_view os_message);

// Actions run at every end of the run, normal or fatal, in registration order.
// The file layer registers the closing of its open units here.
void add_run_end_action(void (*action)());
void run_end_actions();

// The three ways a run ends. None returns.
[[noreturn]] void end_run();
// The end of a run started with arguments, whose status tells a script
// whether every job worked (0) or not (1).
[[noreturn]] void end_run(int status);
[[noreturn]] void fatal(Loc at, UnitInfo unit, std::string_view error_text);
[[noreturn]] void fatal_open(Loc at, std::string_view file_name, std::string_view error_text);
[[noreturn]] void fatal_alloc(Loc at, int os_error);

// A row of a table that a project setting of the environment (QF_...) may
// name: a path of the codec, a kernel of the pi series.
struct SettingRow {
  std::string_view name;
  bool runs_here;  // whether this processor runs it
};

// The diagnostic of a setting `variable` whose `value` names no row of
// `rows` that runs here: what was asked, then every name the table knows,
// then those this processor runs. LF lines, as the diagnostics' are.
[[nodiscard]] std::string setting_error_text(std::string_view program, std::string_view variable,
                                             std::string_view value,
                                             std::span<const SettingRow> rows);
// Writes that diagnostic on standard error and ends the run with status 2.
[[noreturn]] void setting_error(std::string_view program, std::string_view variable,
                                std::string_view value, std::span<const SettingRow> rows);

// A console window opened for this run alone (a program started by
// double-click, or by dropping a file on its icon) closes as soon as the run
// ends: there `question` is written and the run waits for Enter, keys typed
// before the question not counting. Anywhere else nothing happens.
void hold_own_window(std::string_view question);
// True in such a console window, opened for this run alone.
[[nodiscard]] bool in_window_of_its_own();
// The same after an error, with " Errore. Un invio per chiudere...".
void hold_own_window_after_error();

// The start of every program, the one place that prepares the process (a
// closed pipe, the console's code page, the fault seam of test builds). It
// then sorts out the arguments by `options`: --help and --version are
// answered on standard output and end the run with status 0 (2 if the
// output is refused); a wrong option ends it with the short usage on
// standard error and status 2. Otherwise the arguments come back sorted out,
// `given` false when there were none.
[[nodiscard]] CommandLine start_program(int argc, char** argv, const ProgramText& text,
                                        std::span<const OptionRule> options = {});

// Writes `text` to standard error, for the lines of a command line's jobs;
// a refusal is not told anywhere (there is nowhere left to tell it).
void put_standard_error(std::string_view text);

// The name of the running program, as start_program was given it ("" before).
[[nodiscard]] std::string_view program_name();

// A wrong command line found by the program itself: `error` and the short
// usage on standard error, status 2.
[[noreturn]] void usage_error(const ProgramText& text, std::string_view error);

// The whole run of a program that takes no argument but --help and
// --version: started as every program is, any other argument refused; with
// none (or "--" alone) the main program runs, and should it return, the run
// ends as the end statement ends it.
int run_program(int argc, char** argv, const ProgramText& text, void (*main_program)());

// Memory for a program's array of `count` elements of `element_size` bytes.
// A byte size that does not fit in 32 bits, or memory that cannot be had,
// ends the run with the allocation diagnostic at `at`.
[[nodiscard]] void* allocate_array(Loc at, std::uint64_t count, std::uint32_t element_size);

// Clock count: 10000 ticks a second since the run's first query, mod 2^31.
[[nodiscard]] std::int32_t clock_count();

// Clock arithmetic, separated from the time source so it can be tested.
[[nodiscard]] std::int32_t clock_ticks(std::int64_t now_100ns, std::int64_t base_100ns);

class Clock {
 public:
  explicit Clock(std::int64_t (*source)()) : source_(source) {}
  [[nodiscard]] std::int32_t count();

 private:
  std::int64_t (*source_)();
  bool has_base_ = false;
  std::int64_t base_ = 0;
};

}  // namespace support
