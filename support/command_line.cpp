// Sorting out the command line, the texts of --help, --version and a wrong
// option, and the entry that answers them before any dialogue.
#include "support/command_line.h"

#include <algorithm>

#include "support/os/os.h"
#include "support/run.h"

#ifndef QF_PACKAGE
#error "QF_PACKAGE must name the package the programs come in"
#endif
#ifndef QF_VERSION
#error "QF_VERSION must give the package's version"
#endif

namespace support {
namespace {

const OptionRule* find_option(std::span<const OptionRule> options, char letter) {
  const auto it = std::find_if(options.begin(), options.end(),
                               [letter](const OptionRule& o) { return o.letter == letter; });
  return it == options.end() ? nullptr : &*it;
}

CommandLine wrong(CommandLine line, std::string error) {
  line.request = CommandLine::Request::wrong;
  line.error = std::move(error);
  return line;
}

// Writes `text` to standard output and ends the run: 0 when it is written
// whole, 2 when the system refuses it (a script must not take a lost answer
// for one).
[[noreturn]] void answer(const std::string& text) {
  end_run(os::write_all(os::kStdout, text.data(), text.size()) == 0 ? 0 : 2);
}

}  // namespace

bool CommandLine::has(char letter) const {
  return std::any_of(options.begin(), options.end(),
                     [letter](const auto& option) { return option.first == letter; });
}

CommandLine parse_command_line(std::span<const std::string> arguments,
                               std::span<const OptionRule> options) {
  CommandLine line;
  line.given = !arguments.empty();
  bool only_operands = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (only_operands || word.size() < 2 || word[0] != '-') {
      line.operands.push_back(word);
    } else if (word == "--") {
      only_operands = true;
    } else if (word == "--help") {
      line.request = CommandLine::Request::help;
      return line;
    } else if (word == "--version") {
      line.request = CommandLine::Request::version;
      return line;
    } else if (word[1] == '-') {
      return wrong(std::move(line), "opzione sconosciuta: " + word);
    } else {
      // One or more letters; a letter that takes a value takes the rest of
      // the word, or else the next argument.
      for (std::size_t at = 1; at < word.size(); ++at) {
        const OptionRule* rule = find_option(options, word[at]);
        if (!rule) return wrong(std::move(line), "opzione sconosciuta: -" + word.substr(at, 1));
        if (!rule->takes_value) {
          line.options.emplace_back(word[at], std::string());
          continue;
        }
        if (at + 1 < word.size()) {
          line.options.emplace_back(word[at], word.substr(at + 1));
        } else if (i + 1 < arguments.size()) {
          line.options.emplace_back(word[at], arguments[++i]);
        } else {
          return wrong(std::move(line), "l'opzione -" + word.substr(at, 1) + " vuole un valore");
        }
        break;
      }
    }
  }
  return line;
}

std::string help_text(const ProgramText& text) {
  std::string out(text.usage);
  out += '\n';
  out += text.description;
  out += "\nOpzioni:\n";
  out += text.options;
  out +=
      "  --help     mostra questo aiuto ed esce\n"
      "  --version  mostra il nome e la versione ed esce\n\n";
  out += text.exit_status;
  out += "\nPer saperne di più: man ";
  out += text.name;
  out += ";\nsu Windows, il file LEGGIMI.txt accanto al programma.\n";
  return out;
}

std::string version_text(std::string_view name) {
  std::string out(name);
  out += " (" QF_PACKAGE ") " QF_VERSION "\n";
  return out;
}

std::string usage_error_text(const ProgramText& text, std::string_view error) {
  std::string out(text.name);
  out += ": ";
  out += error;
  out += '\n';
  out += text.usage;
  out += "Per saperne di più: ";
  out += text.name;
  out += " --help\n";
  return out;
}

void usage_error(const ProgramText& text, std::string_view error) {
  const std::string bytes = usage_error_text(text, error);
  (void)os::write_all(os::kStderr, bytes.data(), bytes.size());
  // A file dropped on a program that takes none opens a window of its own,
  // which would close before the usage could be read.
  hold_own_window_after_error();
  end_run(2);
}

CommandLine take_command_line(int argc, char** argv, const ProgramText& text,
                              std::span<const OptionRule> options) {
  os::prepare_process();
  const std::vector<std::string> arguments = os::arguments(argc, argv);
  CommandLine line = parse_command_line(arguments, options);
  switch (line.request) {
    case CommandLine::Request::help:
      answer(help_text(text));
    case CommandLine::Request::version:
      answer(version_text(text.name));
    case CommandLine::Request::wrong:
      usage_error(text, line.error);
    case CommandLine::Request::run:
      break;
  }
  return line;
}

int run_program(int argc, char** argv, const ProgramText& text, void (*main_program)()) {
  const CommandLine line = take_command_line(argc, argv, text);
  if (!line.operands.empty()) usage_error(text, "argomento inatteso: " + line.operands.front());
  main_program();
  end_run();
}

}  // namespace support
