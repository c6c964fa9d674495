// Sorting out the command line, and the texts of --help, --version and a
// wrong option.
#include "support/command_line.h"

#include <algorithm>

#ifndef QF_PACKAGE
#error "QF_PACKAGE must name the package the programs come in"
#endif
#ifndef QF_VERSION
#error "QF_VERSION must give the package's version"
#endif

namespace support {
namespace {

// The first rule that `matches`, or none.
template <class Matches>
const OptionRule* find_option(std::span<const OptionRule> options, Matches matches) {
  // With duplicate rules the earliest in the table wins. The result points into the caller's
  // table, so it is valid only as long as that table is.
  const auto it = std::find_if(options.begin(), options.end(), matches);
  return it == options.end() ? nullptr : &*it;
}

// Takes the line by value and hands it back, so options and operands gathered before the error
// stay in the result.
CommandLine wrong(CommandLine line, std::string error) {
  line.request = CommandLine::Request::wrong;
  line.error = std::move(error);
  return line;
}

}  // namespace

bool names_standard_streams(std::string_view operand) { return operand == "-"; }

bool CommandLine::has(char letter) const {
  return std::any_of(options.begin(), options.end(),
                     [letter](const auto& option) { return option.first == letter; });
}

// Reads the words from left to right and stops at the first help request, version request or
// error; later words are not examined, so a wrong option after --help goes unreported.
CommandLine parse_command_line(std::span<const std::string> arguments,
                               std::span<const OptionRule> options) {
  CommandLine line;
  line.given = !arguments.empty();
  bool only_operands = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // The size test makes a lone "-" and an empty argument operands, and keeps word[1] valid in
    // the branches below.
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
      // The whole rest of the word must equal a rule's name: "--name=x" is looked up as "name=x",
      // not split at the sign.
      const std::string_view name = std::string_view(word).substr(2);
      const OptionRule* rule = find_option(options, [name](const OptionRule& o) {
        return !o.long_name.empty() && o.long_name == name;
      });
      if (!rule) return wrong(std::move(line), "opzione sconosciuta: " + word);
      if (!rule->takes_value) {
        line.options.emplace_back(rule->letter, std::string());
      } else if (i + 1 < arguments.size()) {
        // Advancing i consumes the value, so the loop does not read it again; it is taken even
        // when it begins with a dash.
        line.options.emplace_back(rule->letter, arguments[++i]);
      } else {
        return wrong(std::move(line), "l'opzione " + word + " vuole un valore");
      }
    } else {
      // One or more letters; a letter that takes a value takes the rest of
      // the word, or else the next argument.
      for (std::size_t at = 1; at < word.size(); ++at) {
        // If a takes no value and o takes one, "-aofile" records a with an empty value, then o
        // with "file"; "-ao file" gives the same result.
        const char letter = word[at];
        const OptionRule* rule =
            find_option(options, [letter](const OptionRule& o) { return o.letter == letter; });
        // The program's own rules are searched first, so a table that defines h or V overrides the
        // built-in meaning.
        if (!rule && (letter == 'h' || letter == 'V')) {
          line.request = letter == 'h' ? CommandLine::Request::help : CommandLine::Request::version;
          return line;
        }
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
        // The value has used up the rest of the word; going on would read its characters as more
        // option letters.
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
      "  -h, --help\n"
      "             mostra questo aiuto ed esce\n"
      "  -V, --version\n"
      "             mostra il nome e la versione ed esce\n\n";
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

// The usage text must bring its own line end, since the hint that follows is appended directly to
// it.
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

std::string job_error_text(std::string_view program, std::string_view name,
                           std::string_view reason) {
  std::string out(program);
  out.append(": ").append(name).append(": ").append(reason).append("\n");
  return out;
}

}  // namespace support
