// --help and --version of every program, and what the programs that take no
// argument do with any other: end to end, with an empty standard input,
// so that a run that opened its dialogue would end at once with status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "run_program.h"

#ifndef QF_VERSION
#error "QF_VERSION must give the package's version"
#endif

namespace {

// The tests loop over these with a std::string variable, not a const char*: a concatenation such
// as "Uso: " + programma needs a string on one side, since two pointers cannot be added.
const char* const kProgrammi[] = {"glificatore", "cerchiometro", "ripassatore", "saluton"};

// Both by-value parameters are moved into the setup, whose other fields keep their defaults.
// Leaving out stdin_bytes gives the run an empty standard input; only the dialogue test passes
// answers.
e2e::Outcome con_argomenti(const std::string& programma, std::vector<std::string> argomenti,
                           std::string stdin_bytes = "") {
  e2e::Setup setup;
  setup.arguments = std::move(argomenti);
  setup.stdin_bytes = std::move(stdin_bytes);
  return e2e::run_program(programma, setup);
}

TEST(Opzioni, HelpTellsTheUsageAndWhereToReadMore) {
  for (const std::string programma : kProgrammi) {
    SCOPED_TRACE(programma);
    const e2e::Outcome r = con_argomenti(programma, {"--help"});
    EXPECT_TRUE(r.out.starts_with("Uso: " + programma + " [")) << r.out;
    EXPECT_NE(r.out.find("\nOpzioni:\n"), std::string::npos) << r.out;
    // Both entries are matched as one string, so they must stand next to each other, in this order
    // and with this indentation. The leading newline ties the first to the start of a line.
    EXPECT_NE(r.out.find("\n  -h, --help\n             mostra questo aiuto ed esce\n"
                         "  -V, --version\n             mostra il nome e la versione ed esce\n"),
              std::string::npos)
        << r.out;
    // Only the meaning of status 0 has to come first; what follows it may differ between programs.
    EXPECT_NE(r.out.find("\nStato d'uscita: 0 "), std::string::npos) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n\nPer saperne di più: man " + programma +
                                ";\nsu Windows, il file LEGGIMI.txt accanto al programma.\n"))
        << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << "lines end in LF alone";
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.files.empty());
  }
}

TEST(Opzioni, VersionTellsTheNameAndThePackagesVersion) {
  for (const std::string programma : kProgrammi) {
    SCOPED_TRACE(programma);
    for (const char* opzione : {"--version", "-V"}) {
      SCOPED_TRACE(opzione);
      const e2e::Outcome r = con_argomenti(programma, {opzione});
      // QF_VERSION is joined to the literals around it by the preprocessor, so it must expand to a
      // quoted string: "1.2" would make the line "saluton (quattro-programmi) 1.2".
      EXPECT_EQ(r.out, programma + " (quattro-programmi) " QF_VERSION "\n");
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.files.empty());
    }
    // -h is --help, as gzip has it.
    const e2e::Outcome aiuto = con_argomenti(programma, {"-h"});
    // The long form's text is checked in the help test, so equality with a fresh run is enough
    // here.
    EXPECT_EQ(aiuto.out, con_argomenti(programma, {"--help"}).out);
    EXPECT_EQ(aiuto.status, 0);
  }
}

// The last case puts a count before the option: the help still wins, and no calculation's output
// comes ahead of it.
TEST(Opzioni, TheFirstOfThemDecides) {
  const struct {
    std::vector<std::string> argomenti;
    std::string inizio;
  } cases[] = {
      {{"--version", "--help"}, "cerchiometro (quattro-programmi)"},
      {{"--help", "--version"}, "Uso: cerchiometro"},
      {{"5", "--help"}, "Uso: cerchiometro"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inizio);
    const e2e::Outcome r = con_argomenti("cerchiometro", c.argomenti);
    EXPECT_TRUE(r.out.starts_with(c.inizio)) << r.out;
    EXPECT_EQ(r.status, 0);
  }
}

// After "--" even "--help" is a plain argument, so the last case expects "argomento inatteso" and
// not the help. "-v" is unknown because case counts: only "-V" is the version.
TEST(Opzioni, OtherArgumentsAreRefusedWithTheUsage) {
  const struct {
    std::vector<std::string> argomenti;
    std::string errore;
  } cases[] = {
      {{"5"}, "argomento inatteso: 5"},
      {{"-v"}, "opzione sconosciuta: -v"},
      {{"--aiuto"}, "opzione sconosciuta: --aiuto"},
      {{"--", "--help"}, "argomento inatteso: --help"},
  };
  // cerchiometro takes a count: its wrong arguments are tested with it.
  for (const std::string programma : {"ripassatore", "saluton"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(programma + " " + c.errore);
      const e2e::Outcome r = con_argomenti(programma, c.argomenti);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, programma + ": " + c.errore + "\nUso: " + programma +
                           " [--help | --version]\nPer saperne di più: " + programma + " --help\n");
      // A dialogue cut short by the empty input would also end with 2, so the status proves a
      // refusal only together with the empty output and the exact error text above.
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.files.empty());
    }
  }
}

// "--" ends the options and names nothing: the dialogue, as without it.
TEST(Opzioni, ADoubleDashAloneLeavesTheDialogue) {
  const struct {
    const char* programma;
    const char* stdin_bytes;
  } cases[] = {{"cerchiometro", "10\n\n"}, {"ripassatore", "12\n\n"}, {"saluton", "12\n\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.programma);
    const e2e::Outcome dialogo = con_argomenti(c.programma, {}, c.stdin_bytes);
    const e2e::Outcome r = con_argomenti(c.programma, {"--"}, c.stdin_bytes);
    // The reference run must itself succeed; otherwise two runs failing alike would pass the
    // comparisons below.
    EXPECT_EQ(dialogo.status, 0);
    EXPECT_EQ(r.out, dialogo.out);
    EXPECT_EQ(r.err, dialogo.err);
    EXPECT_EQ(r.status, dialogo.status);
  }
}

// A script must be able to tell that the answer was lost.
TEST(Opzioni, AnAnswerTheSystemRefusesEndsWithStatusTwo) {
  if (e2e::windows_target())
    GTEST_SKIP() << "Wine opens no POSIX device: /dev/full, the stand-in for a full disk, cannot "
                    "be standard output there";
  for (const char* opzione : {"--help", "--version"}) {
    SCOPED_TRACE(opzione);
    const e2e::Outcome r = e2e::run_in_child([opzione] {
      // /dev/full opens normally and fails each write with ENOSPC, so a program that ignored the
      // result of writing or flushing its output would end with 0. The redirection happens in the
      // child, leaving the test's own standard output alone.
      const int full = ::open("/dev/full", O_WRONLY);
      ::dup2(full, 1);
      e2e::exec_program("glificatore", {opzione});
    });
    // Standard error is not redirected to the full device, so its emptiness shows that the status
    // alone reports the loss.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 2);
  }
}

}  // namespace
