// The precision demo as a user meets it: both builds run with typed answers,
// their console lines, diagnostics and exit statuses compared byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "run_program.h"
#include "trascrizione.h"

namespace {

const char* const kPrograms[] = {"ripassatore", "saluton"};


// Builds the output of a run that got past the size question: the opening, the allocated size,
// then the prompt for Enter. The prompt is printed before the second read, so runs that end there
// expect this same text.
std::string transcript(const std::string& allocated) {
  return trascrizione::kOpening + " Ha allocato " + allocated + "   elementi\r\n" +
         " Denove saluton! (invia)\r\n";
}

// Goes between the location line and the error line in every failure expected below, for reads and
// allocations alike.
const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

TEST(DemoTranscript, AnswersGiveTheRaisedSize) {
  struct Case {
    const char* why;
    // Holds both answers: the first line with content gives the size, the next line ends the wait.
    // In "7\n\n" the 7 is the size and the empty line is the Enter.
    const char* input;
    const char* allocated;
  };
  const Case cases[] = {
      {"below ten is raised", "7\n\n", "10"},
      {"ten stays", "10\n\n", "10"},
      {"zero is raised", "0\n\n", "10"},
      {"negative is raised", "-5\n\n", "10"},
      {"eleven stays", "11\n\n", "11"},
      {"twenty-five stays", "25\n\n", "25"},
      {"a null answer keeps the start value 0, raised", ",\n\n", "10"},
      {"blank lines are not answers", "\n   \n12\n\n", "12"},
      {"any line satisfies the wait, CR LF answers too", "13\r\nadesso basta\r\n", "13"},
  };
  for (const char* program : kPrograms) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(program) + ": " + c.why);
      const e2e::Outcome o = e2e::run_program(program, c.input);
      EXPECT_EQ(o.out, transcript(c.allocated));
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.status, 0);
      EXPECT_TRUE(o.files.empty());
    }
  }
}

// Compares stdout alone, since the diagnostics differ: one build names ripassatore, the other
// salutonmodule or saluton. The last two inputs fail, so the text printed before a failure is
// compared too.
TEST(DemoTranscript, BothBuildsPrintTheSame) {
  for (const char* input : {"7\n\n", "25\n\n", "x\n", "1073741824\n"}) {
    SCOPED_TRACE(input);
    EXPECT_EQ(e2e::run_program("ripassatore", input).out, e2e::run_program("saluton", input).out);
  }
}

TEST(DemoDiagnostics, FailuresNameTheStatementOfEachBuild) {
  struct Case {
    const char* why;
    const char* program;
    const char* input;
    // Owned strings, because transcript and the lambdas below return temporaries; a const char*
    // into them would dangle before the loop runs.
    std::string out;
    std::string err;
    int status;
  };
  auto runtime = [](const char* location, const char* error) {
    return std::string(location) + "\n" + kTraceback + "Quernal runtime error: " + error + "\n";
  };
  // The text for ENOMEM comes from os_text instead of being spelled out here, and one more line
  // follows it, unlike the read errors. These cases expect status 1, read errors 2.
  auto allocation = [](const char* location) {
    return std::string(location) + "\n" + kTraceback + "Operating system error: " +
           e2e::os_text(ENOMEM) + "\nMemory allocation failed\n";
  };
  const Case cases[] = {
      {"not an integer", "ripassatore", "x\n", trascrizione::kOpening,
       runtime("At line 26 of file ripassatore (Unit 5)", "Bad integer for item 1 in list input"),
       2},
      {"not an integer", "saluton", "x\n", trascrizione::kOpening,
       runtime("At line 26 of file salutonmodule (Unit 5)", "Bad integer for item 1 in list input"),
       2},
      {"integer overflow", "ripassatore", "2147483648\n", trascrizione::kOpening,
       runtime("At line 26 of file ripassatore (Unit 5)", "Integer overflow while reading item 1"),
       2},
      {"integer overflow", "saluton", "2147483648\n", trascrizione::kOpening,
       runtime("At line 26 of file salutonmodule (Unit 5)",
               "Integer overflow while reading item 1"),
       2},
      {"end of input at the size", "ripassatore", "", trascrizione::kOpening,
       runtime("At line 26 of file ripassatore (Unit 5)", "End of file"), 2},
      {"end of input at the size", "saluton", "\n\n", trascrizione::kOpening,
       runtime("At line 26 of file salutonmodule (Unit 5)", "End of file"), 2},
      {"end of input at the Enter", "ripassatore", "7\n", transcript("10"),
       runtime("At line 47 of file ripassatore (Unit 5)", "End of file"), 2},
      {"end of input at the Enter", "saluton", "7\n", transcript("10"),
       runtime("At line 9 of file saluton (Unit 5)", "End of file"), 2},
      {"size above 1073741823", "ripassatore", "1073741824\n", trascrizione::kOpening,
       allocation("At line 28 of file ripassatore"), 1},
      {"size above 1073741823", "saluton", "1073741824\n", trascrizione::kOpening,
       allocation("At line 28 of file salutonmodule"), 1},
      {"largest size", "saluton", "2147483647\n", trascrizione::kOpening,
       allocation("At line 28 of file salutonmodule"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ": " + c.why);
    const e2e::Outcome o = e2e::run_program(c.program, c.input);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(e2e::with_platform_text(o.err, c.err), c.err);
    EXPECT_EQ(o.status, c.status);
  }
}

}  // namespace
