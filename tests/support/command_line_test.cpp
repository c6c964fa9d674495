// Sorting out a command line, and the texts of --help, --version and a wrong
// option.
#include "support/command_line.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using support::CommandLine;
using Request = CommandLine::Request;
using Options = std::vector<std::pair<char, std::string>>;
using Words = std::vector<std::string>;

// Options as glificatore takes them.
constexpr support::OptionRule kRules[] = {{'c', false}, {'d', false}, {'e', true}};

// One command line and the whole result expected from parsing it. The tables fill it by position,
// so a field added anywhere but at the end shifts the values of every row.
struct Case {
  const char* why;
  // The words after the program's name: the first one here is already an option or an operand.
  Words arguments;
  Request request;
  // Letter and value in the order given. A letter that takes no value carries an empty string, so
  // {'e', ""} for an empty value has the same shape as a plain flag; only the rules tell them
  // apart.
  Options options;
  // On help, version or wrong this holds just the operands met before the deciding word: "a --help
  // -x" leaves {"a"}.
  Words operands;
  // Empty unless the request is wrong. It has neither the program's name nor a line feed, since
  // usage_error_text adds both.
  std::string error;
};

// Checks every field with EXPECT rather than ASSERT, so one failing row shows all its differences
// and the rows after it still run.
void expect_sorted_out(const Case& c, std::span<const support::OptionRule> rules) {
  SCOPED_TRACE(c.why);
  const CommandLine line = support::parse_command_line(c.arguments, rules);
  EXPECT_EQ(line.request, c.request);
  // Derived from the arguments instead of being stored in the row: any word counts, even the
  // single empty one of {""}.
  EXPECT_EQ(line.given, !c.arguments.empty());
  EXPECT_EQ(line.options, c.options);
  EXPECT_EQ(line.operands, c.operands);
  EXPECT_EQ(line.error, c.error);
}

TEST(CommandLine, SortsOutOptionsAndOperands) {
  // Words are judged from left to right and the first deciding one ends the work, hence "-x
  // --help" is wrong while "a --help -x" is help. Within a group, a letter that takes a value uses
  // up the rest of the word: in "-de.zip", d stands alone and e gets ".zip". With nothing left in
  // the word, the next word is the value whatever it looks like, so "-e -c" gives e the value
  // "-c".
  const Case cases[] = {
      {"nothing", {}, Request::run, {}, {}, ""},
      {"operands alone", {"a", "b c"}, Request::run, {}, {"a", "b c"}, ""},
      {"options anywhere before --", {"a", "-c", "b"}, Request::run, {{'c', ""}}, {"a", "b"}, ""},
      {"grouped letters", {"-cd", "a"}, Request::run, {{'c', ""}, {'d', ""}}, {"a"}, ""},
      {"a value in the next word", {"-e", ".zip", "a"}, Request::run, {{'e', ".zip"}}, {"a"}, ""},
      {"a value in the same word", {"-e.zip", "a"}, Request::run, {{'e', ".zip"}}, {"a"}, ""},
      {"a value after other letters",
       {"-de.zip"},
       Request::run,
       {{'d', ""}, {'e', ".zip"}},
       {},
       ""},
      {"a value that looks like an option", {"-e", "-c"}, Request::run, {{'e', "-c"}}, {}, ""},
      {"an empty value", {"-e", ""}, Request::run, {{'e', ""}}, {}, ""},
      {"after -- everything is an operand",
       {"-c", "--", "-d", "--help", "--"},
       Request::run,
       {{'c', ""}},
       {"-d", "--help", "--"},
       ""},
      {"a lone - is an operand", {"-"}, Request::run, {}, {"-"}, ""},
      {"an empty word is an operand", {""}, Request::run, {}, {""}, ""},
      {"--help wins over what follows", {"a", "--help", "-x"}, Request::help, {}, {"a"}, ""},
      {"--version", {"--version"}, Request::version, {}, {}, ""},
      {"a wrong option before --help decides",
       {"-x", "--help"},
       Request::wrong,
       {},
       {},
       "opzione sconosciuta: -x"},
      {"an unknown letter in a group",
       {"-cx"},
       Request::wrong,
       {{'c', ""}},
       {},
       "opzione sconosciuta: -x"},
      {"an unknown long option",
       {"--codifica"},
       Request::wrong,
       {},
       {},
       "opzione sconosciuta: --codifica"},
      {"--help with a value is no --help",
       {"--help=x"},
       Request::wrong,
       {},
       {},
       "opzione sconosciuta: --help=x"},
      {"a value missing at the end",
       {"a", "-e"},
       Request::wrong,
       {},
       {"a"},
       "l'opzione -e vuole un valore"},
  };
  for (const Case& c : cases) expect_sorted_out(c, kRules);
}

TEST(CommandLine, ALongNameIsTakenAsItsLetter) {
  // The third member is the long name, which kRules leaves out. Results carry the letter alone,
  // while errors quote the word as typed. With one dash, "-pagina" is a group: p is accepted and
  // recorded, then a is refused.
  constexpr support::OptionRule rules[] = {{'p', false, "pagina"}, {'e', true, "estensione"}};
  const Case cases[] = {
      {"a long name", {"--pagina", "5"}, Request::run, {{'p', ""}}, {"5"}, ""},
      {"the letter of a long name", {"-p", "5"}, Request::run, {{'p', ""}}, {"5"}, ""},
      {"a long name after its operand", {"5", "--pagina"}, Request::run, {{'p', ""}}, {"5"}, ""},
      {"a long name's value in the next word",
       {"--estensione", "-x", "a"},
       Request::run,
       {{'e', "-x"}},
       {"a"},
       ""},
      {"a long name's value missing at the end",
       {"--estensione"},
       Request::wrong,
       {},
       {},
       "l'opzione --estensione vuole un valore"},
      {"a long name with a value in the same word is not that name",
       {"--pagina=1"},
       Request::wrong,
       {},
       {},
       "opzione sconosciuta: --pagina=1"},
      {"a part of a long name", {"--pag"}, Request::wrong, {}, {}, "opzione sconosciuta: --pag"},
      {"a long name is not a group of letters",
       {"-pagina"},
       Request::wrong,
       {{'p', ""}},
       {},
       "opzione sconosciuta: -a"},
      {"after -- a long name is an operand",
       {"--", "--pagina"},
       Request::run,
       {},
       {"--pagina"},
       ""},
  };
  for (const Case& c : cases) expect_sorted_out(c, rules);
}

// -h and -V as gzip has them, in a group too; a program's own letter wins.
TEST(CommandLine, ShortHelpAndVersion) {
  // kRules has no h or V, so the built-in meanings apply. In "-ch" the c is recorded before h
  // decides; in "-e -h" the h is already used up as a value.
  const Case cases[] = {
      {"-h", {"-h"}, Request::help, {}, {}, ""},
      {"-V", {"a", "-V"}, Request::version, {}, {"a"}, ""},
      {"-h in a group, after a letter", {"-ch"}, Request::help, {{'c', ""}}, {}, ""},
      {"-v is no -V", {"-v"}, Request::wrong, {}, {}, "opzione sconosciuta: -v"},
      {"-h as the value of -e", {"-e", "-h", "a"}, Request::run, {{'e', "-h"}}, {"a"}, ""},
      {"after -- -h is an operand", {"--", "-h"}, Request::run, {}, {"-h"}, ""},
  };
  for (const Case& c : cases) expect_sorted_out(c, kRules);
  // With a rule for h the letter comes out as an ordinary option, the request stays run and the
  // following "a" is still sorted as an operand.
  constexpr support::OptionRule own_h[] = {{'h', false}};
  expect_sorted_out({"a program's own -h", {"-h", "a"}, Request::run, {{'h', ""}}, {"a"}, ""},
                    own_h);
}

// The whole word must match, so a file really called "-" can still be reached as "./-".
TEST(CommandLine, OnlyALoneDashNamesTheStandardStreams) {
  EXPECT_TRUE(support::names_standard_streams("-"));
  for (const char* other : {"", "--", "./-", "- ", " -"})
    EXPECT_FALSE(support::names_standard_streams(other)) << '"' << other << '"';
}

// With an empty rule list even -c, which kRules accepts, is unknown.
TEST(CommandLine, AProgramWithoutOptionsRefusesEveryLetter) {
  const Words arguments = {"-c"};
  const CommandLine line = support::parse_command_line(arguments, {});
  EXPECT_EQ(line.request, Request::wrong);
  EXPECT_EQ(line.error, "opzione sconosciuta: -c");
}

// Each text after the name ends with its own line feed. The options text leaves out -h and -V,
// because help_text appends those two entries itself, along with the "Opzioni:" heading and the
// blank lines between parts.
constexpr support::ProgramText kText{"prova", "Uso: prova [-c] FILE...\n", "Fa una prova.\n",
                                     "  -c         codifica\n", "Stato d'uscita: 0.\n"};

TEST(CommandLine, Texts) {
  EXPECT_EQ(support::help_text(kText),
            "Uso: prova [-c] FILE...\n"
            "\n"
            "Fa una prova.\n"
            "\n"
            "Opzioni:\n"
            "  -c         codifica\n"
            "  -h, --help\n"
            "             mostra questo aiuto ed esce\n"
            "  -V, --version\n"
            "             mostra il nome e la versione ed esce\n"
            "\n"
            "Stato d'uscita: 0.\n"
            "\n"
            "Per saperne di più: man prova;\n"
            "su Windows, il file LEGGIMI.txt accanto al programma.\n");
  // The trailing space in "a b " must survive: the name is printed as given, without quotes or
  // trimming.
  EXPECT_EQ(support::job_error_text("prova", "a b ", "No such file or directory"),
            "prova: a b : No such file or directory\n");
  // QF_VERSION is joined to its neighbours as a string literal when compiled, so a new version
  // number needs no change here.
  EXPECT_EQ(support::version_text("prova"), "prova (quattro-programmi) " QF_VERSION "\n");
  // A usage error shows the usage line and points to --help instead of printing the full help.
  EXPECT_EQ(support::usage_error_text(kText, "opzione sconosciuta: -x"),
            "prova: opzione sconosciuta: -x\n"
            "Uso: prova [-c] FILE...\n"
            "Per saperne di più: prova --help\n");
}

}  // namespace
