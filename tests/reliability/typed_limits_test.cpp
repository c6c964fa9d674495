// Counts and sizes typed at their limits: the largest 32-bit answer, the most
// negative one (which a list read cannot take), and the sizes around 2^30
// where 4-byte elements stop fitting in 32 bits of bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "program_width.h"
#include "run_program.h"
#include "trascrizione.h"

#if defined(__SANITIZE_ADDRESS__)
#define QF_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_UNDER_ASAN 1
#endif
#endif

namespace {

const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

std::string overflow(const std::string& where) {
  return "At line " + where + " (Unit 5)\n" + kTraceback +
         "Quernal runtime error: Integer overflow while reading item 1\n";
}

std::string no_memory(const std::string& where) {
  return "At line " + where + "\n" + kTraceback +
         "Operating system error: " + e2e::os_text(ENOMEM) + "\nMemory allocation failed\n";
}

const std::string kPiDialogue =
    " Calcolo delle cifre decimali di PI\r\n"
    " (durata del calcolo proporzionale al quadrato delle cifre richieste)\r\n"
    "  \r\n"
    " Assegna quante cifre (consigliabile almeno un centinaio...)\r\n"
    " ...con oltre 2000 cifre salva su file pi-cifre.htm ...\r\n";

struct Caso {
  const char* program;
  const char* typed;
  std::string out;
  std::string err;
  int status;
};

TEST(TypedLimits, CountsAndSizesAtTheirLimits) {
  const Caso casi[] = {
      // Counts of the pi program: 1073741823 and 1073741824 both ask for
      // 50q + 75 = 1073741875 elements, 4 bytes each: more than 32 bits.
      {"cerchiometro", "-2147483648\n", kPiDialogue, overflow("199 of file cerchiometro"), 2},
      {"cerchiometro", "1073741823\n", kPiDialogue, no_memory("53 of file cerchiometro"), 1},
      {"cerchiometro", "1073741824\n", kPiDialogue, no_memory("53 of file cerchiometro"), 1},
      {"cerchiometro", "-1073741824\n", kPiDialogue, no_memory("53 of file cerchiometro"), 1},
      // Sizes of the demo's vector.
      {"ripassatore", "-2147483648\n", trascrizione::kOpening, overflow("26 of file ripassatore"),
       2},
      {"saluton", "-2147483648\n", trascrizione::kOpening, overflow("26 of file salutonmodule"), 2},
      {"ripassatore", "2147483647\n", trascrizione::kOpening, no_memory("28 of file ripassatore"),
       1},
      {"ripassatore", "-2147483647\n\n",
       trascrizione::kOpening + " Ha allocato 10   elementi\r\n Denove saluton! (invia)\r\n", "",
       0},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(std::string(c.program) + " " + c.typed);
    e2e::Setup setup;
    setup.stdin_bytes = c.typed;
    setup.time_limit_seconds = 60;
    const e2e::Outcome r = e2e::run_program(c.program, setup);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(e2e::with_platform_text(r.err, c.err), c.err);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.signal, 0);
    EXPECT_TRUE(r.files.empty());
  }
}

// The largest vector that fits: 1073741823 elements, 4 GB, really allocated
// and filled. Under the address sanitizer the run would be slow and its shadow
// memory large, so the case is left to the ordinary build. A 32-bit program
// (armhf) cannot have 4 GB, its whole address space: the size passes the
// program's own check, and the memory the system refuses ends the run as
// any refused allocation does.
TEST(TypedLimits, TheLargestDemoVectorIsAllocatedAndFilled) {
#ifdef QF_UNDER_ASAN
  GTEST_SKIP() << "4 GB filled: left to the build without the address sanitizer";
#else
  e2e::Setup setup;
  setup.stdin_bytes = "1073741823\n\n";
  // Some seconds on an idle machine, but the 4 GB of pages take minutes when
  // other programs hold both cores: the limit only stops a run that hangs.
  setup.time_limit_seconds = 1500;
  const e2e::Outcome r = e2e::run_program("ripassatore", setup);
  if (e2e::program_width("ripassatore") == 32) {
    EXPECT_EQ(r.out, trascrizione::kOpening);
    EXPECT_EQ(r.err, no_memory("28 of file ripassatore"));
    EXPECT_EQ(r.status, 1);
  } else {
    EXPECT_EQ(r.out, trascrizione::kOpening + " Ha allocato 1073741823   elementi\r\n" +
                         " Denove saluton! (invia)\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(r.signal, 0);
#endif
}

}  // namespace
