// The command line: the arguments a program is started with sorted out, and
// the texts of the two options every program answers (--help, --version) and
// of the short usage after a wrong one. Pure: the start that reads the
// arguments and answers them is the run layer's (run.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace support {

// An option of one letter that a program takes (-c), and whether a value
// follows it (-e EXT, or -eEXT in one argument). An option may have a long
// name too (--pagina), given without the dashes; it is taken as its letter.
struct OptionRule {
  char letter;
  bool takes_value;
  std::string_view long_name = {};
};

// The arguments sorted out.
struct CommandLine {
  enum class Request : unsigned char { run, help, version, wrong };
  Request request = Request::run;
  bool given = false;  // false when the program got no argument at all
  // The options given, in order, each with its value (empty for an option
  // that takes none).
  std::vector<std::pair<char, std::string>> options;
  std::vector<std::string> operands;
  std::string error;  // for `wrong`: what is wrong, in the user's words

  [[nodiscard]] bool has(char letter) const;
};

// The operand that names the standard streams instead of a file: "-" alone,
// as every filter takes it. A file of that name is reached as "./-".
[[nodiscard]] bool names_standard_streams(std::string_view operand);

// Sorts out `arguments` (the program's own name left out). Options may stand
// anywhere before "--" and letters may be grouped (-cd); a long name stands
// alone, its value in the next argument; every argument after "--", and "-"
// alone, is an operand. -h and -V are --help and --version, unless the
// program takes the letter itself. The first --help, --version or wrong
// option, in order, decides the request.
[[nodiscard]] CommandLine parse_command_line(std::span<const std::string> arguments,
                                             std::span<const OptionRule> options);

// What a program says of itself in its --help; every part is whole lines,
// each ending in LF.
struct ProgramText {
  std::string_view name;
  std::string_view usage;        // the "Uso:" lines
  std::string_view description;  // what it does
  std::string_view options;      // its own options, before --help and --version
  std::string_view exit_status;  // what its exit statuses mean
};

// What the exit statuses of a program that only talks mean.
inline constexpr std::string_view kExitStatusOfADialogue =
    "Stato d'uscita: 0 alla fine normale; 1 se manca la memoria; 2 per un\n"
    "argomento sbagliato o un errore fatale (per esempio una risposta che non è\n"
    "un numero, o la fine dell'input).\n";

// The texts, composed apart from writing them. Their lines end in LF alone,
// as the diagnostics' do: they are read by scripts and other programs.
[[nodiscard]] std::string help_text(const ProgramText& text);
[[nodiscard]] std::string version_text(std::string_view name);
[[nodiscard]] std::string usage_error_text(const ProgramText& text, std::string_view error);

// The line of a job that failed, for standard error: "PROGRAM: NAME: REASON"
// and LF, as the tools beside it write theirs.
[[nodiscard]] std::string job_error_text(std::string_view program, std::string_view name,
                                         std::string_view reason);

}  // namespace support
