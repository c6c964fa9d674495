// The program as a user meets it: the real executable, stdin bytes, a fresh
// folder; stdout, stderr, exit status and the files left compared byte for
// byte. The digits are checked against an independent pi.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cerchiometro/decimale.h"
#include "cerchiometro/kernels/table.h"
#include "pi_oracle.h"
#include "program_rows.h"
#include "program_width.h"
#include "run_program.h"

namespace {

const std::string kTraceback =
    "Traceback: not available, compile with -ftrace=frame or -ftrace=full\n";

std::string line(const std::string& text) { return text + "\r\n"; }

// A list-write line of the given pieces: one leading blank, then the pieces.
std::string blank_line(std::initializer_list<std::string> pieces) {
  std::string text(1, ' ');
  for (const std::string& piece : pieces) text += piece;
  return line(text);
}

// The five lines before the count is read.
std::string dialogue() {
  return line(" Calcolo delle cifre decimali di PI") +
         line(" (durata del calcolo proporzionale al quadrato delle cifre richieste)") +
         line("  ") + line(" Assegna quante cifre (consigliabile almeno un centinaio...)") +
         line(" ...con oltre 2000 cifre salva su file pi-cifre.htm ...");
}

std::string size_message(std::int32_t elements) {
  return blank_line({"Usa sei vettori di  ", std::to_string(elements), "  cifre ossia in tutto ",
                     std::to_string(24 * elements), "   ottetti"}) +
         line("");
}

// Progress lines: a line every `step` terms from `first` to `last`.
std::string progress(std::int32_t elements, std::int32_t first, std::int32_t last,
                     std::int32_t step) {
  std::string lines;
  for (std::int32_t j = first; j <= last; j += step)
    lines += blank_line({std::to_string(j), " ", std::to_string(elements)});
  return lines;
}

// Digit lines of fifty digits of pi, each after one blank.
std::string digit_lines(int count) {
  const std::string digits = oracle::pi_digits(50 * count);
  std::string lines;
  for (int i = 0; i < count; ++i) lines += blank_line({digits.substr(50 * i, 50)});
  return lines;
}

struct ConsoleCase {
  const char* why;
  std::string typed;
  std::int32_t elements;
  std::int32_t first_j, last_j, step;
  int digit_line_count;
};

TEST(Cerchiometro, ConsoleBranchPrintsTheDigitsOfPi) {
  const ConsoleCase cases[] = {
      {"count 0: 75 elements, 350 digits", "0\n", 75, 7, 311, 8, 7},
      {"count 100: 175 elements, 850 digits", "100\n", 175, 7, 719, 8, 17},
      {"count 150: 225 elements, a line every 9 terms", "150\n", 225, 8, 926, 9, 22},
      {"a negative count counts by its magnitude", "-100\n", 175, 7, 719, 8, 17},
      {"count 2000: 2075 elements, 10350 digits, console still", "2000\n", 2075, 89, 8549, 90, 207},
  };
  for (const auto& c : cases) {
    const e2e::Outcome out = e2e::run_program("cerchiometro", c.typed + "\n");
    const std::string expected = dialogue() + size_message(c.elements) + line(" Attendere....") +
                                 progress(c.elements, c.first_j, c.last_j, c.step) + line(" pi") +
                                 digit_lines(c.digit_line_count);
    EXPECT_EQ(out.out, expected) << c.why;
    EXPECT_EQ(out.err, "") << c.why;
    EXPECT_EQ(out.status, 0) << c.why;
    EXPECT_TRUE(out.files.empty()) << c.why;
  }
}

// The kernels of the program under test, as it tells them; for this
// build's own programs, the same as the table these tests are linked with.
const e2e::ProgramRows& kernels_of_the_program() {
  const e2e::ProgramRows& rows = e2e::program_rows("cerchiometro", "QF_PI_KERNEL");
  if (e2e::programs_of_this_build()) {
    std::vector<std::string> known;
    std::vector<std::string> here;
    for (const decimale::kernels::Kernel& kernel : decimale::kernels::kernels()) {
      known.emplace_back(kernel.name);
      if (kernel.runs_on(decimale::kernels::cpu_features())) here.emplace_back(kernel.name);
    }
    EXPECT_EQ(rows.known, known);
    EXPECT_EQ(rows.here, here);
  }
  EXPECT_TRUE(e2e::names_row(rows.here, "portable")) << "every processor runs the portable kernel";
  return rows;
}

TEST(Cerchiometro, EveryKernelNamedInQfPiKernelGivesTheSameTranscript) {
  // Each kernel this CPU runs, and no name at all: the user sees the same
  // bytes.
  std::vector<std::string> names = {""};
  for (const std::string& kernel : kernels_of_the_program().here)
    if (kernel != "reference") names.push_back(kernel);
  const std::string expected = dialogue() + size_message(2075) + line(" Attendere....") +
                               progress(2075, 89, 8549, 90) + line(" pi") + digit_lines(207);
  for (const std::string& name : names) {
    e2e::Setup setup;
    setup.stdin_bytes = "2000\n\n";
    setup.environment["QF_PI_KERNEL"] = name;
    const e2e::Outcome out = e2e::run_program("cerchiometro", setup);
    EXPECT_EQ(out.out, expected) << "QF_PI_KERNEL=" << name;
    EXPECT_EQ(out.err, "") << "QF_PI_KERNEL=" << name;
    EXPECT_EQ(out.status, 0) << "QF_PI_KERNEL=" << name;
  }
}

TEST(Cerchiometro, AKernelNameThisCpuDoesNotRunEndsTheRunBeforeTheDialogue) {
  // Names that are no kernel's, and the kernels this CPU lacks: nothing is
  // asked or computed, the names of the table go to standard error, status 2.
  const e2e::ProgramRows& rows = kernels_of_the_program();
  std::vector<std::string> names = {"avx512", "avx512-binray", "riferimento", "AVX2", "nessuno"};
  std::string known;
  std::string here;
  for (const std::string& kernel : rows.known) {
    known += (known.empty() ? "" : ", ") + kernel;
    if (e2e::names_row(rows.here, kernel))
      here += (here.empty() ? "" : ", ") + kernel;
    else
      names.push_back(kernel);
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"10"},
        std::vector<std::string>{"--help"}}) {
    for (const std::string& name : names) {
      SCOPED_TRACE("QF_PI_KERNEL=" + name + (arguments.empty() ? "" : " " + arguments[0]));
      e2e::Setup setup;
      setup.stdin_bytes = "2000\n\n";
      setup.arguments = arguments;
      setup.environment["QF_PI_KERNEL"] = name;
      const e2e::Outcome out = e2e::run_program("cerchiometro", setup);
      EXPECT_EQ(out.out, "");
      EXPECT_EQ(out.err, "cerchiometro: QF_PI_KERNEL=\"" + name +
                             "\" non nomina nulla che giri su questo processore\nnomi noti: " +
                             known + "\nsu questo processore: " + here + "\n");
      EXPECT_EQ(out.status, 2);
      EXPECT_TRUE(out.files.empty());
    }
  }
}

TEST(Cerchiometro, TheKernelTablesOwnNamesGiveTheSameTranscript) {
  // The binary AVX-512 kernel's name, and the reference, which a name may
  // force too (at the smallest count: it is slow): the same bytes as the
  // program's own choice.
  struct Case {
    const char* name;
    const char* stdin_bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"avx512-binary", "2000\n\n",
       dialogue() + size_message(2075) + line(" Attendere....") + progress(2075, 89, 8549, 90) +
           line(" pi") + digit_lines(207)},
      {"reference", "0\n\n",
       dialogue() + size_message(75) + line(" Attendere....") + progress(75, 7, 311, 8) +
           line(" pi") + digit_lines(7)},
  };
  for (const Case& c : cases) {
    // A kernel this CPU lacks ends the run (the test above).
    if (!e2e::names_row(kernels_of_the_program().here, c.name)) continue;
    e2e::Setup setup;
    setup.stdin_bytes = c.stdin_bytes;
    setup.environment["QF_PI_KERNEL"] = c.name;
    const e2e::Outcome out = e2e::run_program("cerchiometro", setup);
    EXPECT_EQ(out.out, c.expected) << "QF_PI_KERNEL=" << c.name;
    EXPECT_EQ(out.err, "") << "QF_PI_KERNEL=" << c.name;
    EXPECT_EQ(out.status, 0) << "QF_PI_KERNEL=" << c.name;
  }
}

std::string page(int digit_line_count) {
  return line("<html><head><title>pi") + line("</title></head><body>") +
         line(" <h2>&pi;</h2><pre>") + digit_lines(digit_line_count) + line("</pre></body></html>");
}

// Checks the page branch's console transcript; the clock line is matched by
// pattern, with t2 equal to the difference.
void expect_page_transcript(const std::string& out, const std::string& ending) {
  const std::string before = dialogue() + size_message(2075) +
                             line(" Scrivera' sul file pi-cifre.htm") + line(" Attendere...") +
                             line(" t1= 0") + progress(2075, 89, 8549, 90);
  ASSERT_EQ(out.substr(0, before.size()), before);
  // " t2= N   Diff. N", then the ending.
  const std::string rest = out.substr(before.size());
  const std::size_t line_end = rest.find("\r\n");
  ASSERT_NE(line_end, std::string::npos) << rest;
  const std::string clock_line = rest.substr(0, line_end);
  const std::string t2_head = " t2= ";
  const std::size_t diff_at = clock_line.find("   Diff. ");
  ASSERT_EQ(clock_line.substr(0, t2_head.size()), t2_head) << clock_line;
  ASSERT_NE(diff_at, std::string::npos) << clock_line;
  const std::string t2 = clock_line.substr(t2_head.size(), diff_at - t2_head.size());
  const std::string diff = clock_line.substr(diff_at + 9);
  EXPECT_FALSE(t2.empty());
  EXPECT_EQ(t2.find_first_not_of("0123456789"), std::string::npos) << clock_line;
  EXPECT_EQ(t2, diff) << "t1 is 0, so t2 is the difference";
  EXPECT_EQ(rest.substr(line_end + 2), ending);
}

TEST(Cerchiometro, PageBranchWritesTheDigitsIntoPiCifre) {
  e2e::Setup setup;
  setup.stdin_bytes = "2001\n\n";
  setup.files["pi-cifre.htm"] = std::string(20000, 'x');  // replaced without a question
  const e2e::Outcome out = e2e::run_program("cerchiometro", setup);
  expect_page_transcript(out.out, line(" Un invio per finire..."));
  EXPECT_EQ(out.err, "");
  EXPECT_EQ(out.status, 0);
  ASSERT_EQ(out.files.size(), 1u);
  EXPECT_EQ(out.files.at("pi-cifre.htm").size(), 11060u) << "89 + 53 * 207 bytes";
  EXPECT_EQ(out.files.at("pi-cifre.htm"), page(207));
}

struct FailureCase {
  const char* why;
  std::string typed;
  std::string out;
  std::string err;
  int status;
};

TEST(Cerchiometro, FailuresEndWithTheDiagnosticOfTheirStatement) {
  const std::string eof_at = "Quernal runtime error: End of file\n";
  const std::string no_memory = kTraceback + "Operating system error: " + e2e::os_text(ENOMEM) +
                                "\nMemory allocation failed\n";
  const FailureCase cases[] = {
      {"a bad answer", "abc\n", dialogue(),
       "At line 199 of file cerchiometro (Unit 5)\n" + kTraceback +
           "Quernal runtime error: Bad integer for item 1 in list input\n",
       2},
      {"end of input at the count", "", dialogue(),
       "At line 199 of file cerchiometro (Unit 5)\n" + kTraceback + eof_at, 2},
      {"end of input at the wait after the digits", "0\n",
       dialogue() + size_message(75) + line(" Attendere....") + progress(75, 7, 311, 8) +
           line(" pi") + digit_lines(7),
       "At line 82 of file cerchiometro (Unit 5)\n" + kTraceback + eof_at, 2},
      {"vectors whose bytes do not fit in 32 bits", "2147483647\n", dialogue(),
       "At line 53 of file cerchiometro\n" + no_memory, 1},
      {"the same for the most negative count that can be typed", "-2147483647\n", dialogue(),
       "At line 53 of file cerchiometro\n" + no_memory, 1},
      {"the first size past 32-bit vectors: 1073741825 elements", "1073741750\n", dialogue(),
       "At line 53 of file cerchiometro\n" + no_memory, 1},
  };
  for (const auto& c : cases) {
    const e2e::Outcome out = e2e::run_program("cerchiometro", c.typed);
    EXPECT_EQ(out.out, c.out) << c.why;
    EXPECT_EQ(e2e::with_platform_text(out.err, c.err), c.err) << c.why;
    EXPECT_EQ(out.status, c.status) << c.why;
    EXPECT_TRUE(out.files.empty()) << c.why;
  }
}

TEST(Cerchiometro, EndOfInputAtTheLastWaitLeavesACompletePage) {
  const e2e::Outcome out = e2e::run_program("cerchiometro", "2001\n");
  expect_page_transcript(out.out, line(" Un invio per finire..."));
  EXPECT_EQ(out.err, "At line 219 of file cerchiometro (Unit 5)\n" + kTraceback +
                         "Quernal runtime error: End of file\n");
  EXPECT_EQ(out.status, 2);
  EXPECT_EQ(out.files.at("pi-cifre.htm"), page(207));
}

TEST(Cerchiometro, APageThatCannotBeCreatedEndsTheRunAtItsOpen) {
  e2e::Setup setup;
  setup.stdin_bytes = "2001\n\n";
  setup.prepare = [](const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder / "pi-cifre.htm");
  };
  const e2e::Outcome out = e2e::run_program("cerchiometro", setup);
  EXPECT_EQ(out.out, dialogue() + size_message(2075));
  const std::string err = "At line 205 of file cerchiometro file: \"pi-cifre.htm\"\n" + kTraceback +
                          "Quernal runtime error: " + e2e::os_text(EISDIR) + "\n";
  EXPECT_EQ(e2e::with_platform_text(out.err, err), err);
  EXPECT_EQ(out.status, 2);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

constexpr rlim_t kAddressSpace = rlim_t{1} << 30;

// Whether a limit on the address space set by this process binds: qemu-user
// accepts one from the program it runs and applies none, since it would bind
// the emulator too. Probed in a child: under a 1 GiB limit, 2 GiB of address
// space must be refused.
bool address_space_limit_binds() {
  const e2e::Outcome probe = e2e::run_in_child([] {
    const rlimit limit{kAddressSpace, kAddressSpace};
    setrlimit(RLIMIT_AS, &limit);
    void* const block = mmap(nullptr, 2 * kAddressSpace, PROT_NONE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    _exit(block == MAP_FAILED ? 0 : 1);
  });
  return probe.status == 0;
}

TEST(Cerchiometro, MemoryThatCannotBeHadEndsTheRunInImposta) {
  // The sanitizer's shadow memory needs far more address space than any
  // limit that makes the vectors fail.
  if (kAddressSanitizer) GTEST_SKIP() << "not under AddressSanitizer";
  if (e2e::windows_target())
    GTEST_SKIP() << "the address-space limit is a POSIX resource limit (setrlimit); Windows has "
                    "no limit a test can set for one process under Wine";
  // A 32-bit program needs no limit: 200000075 elements, 800 MB a vector,
  // are more for six than the 4 GiB a 32-bit process can address at all. No
  // limit could be set for it from outside qemu-user either, whose own
  // reservation of those 4 GiB the limit would refuse.
  const bool narrow = e2e::program_width("cerchiometro") == 32;
  if (!narrow && !address_space_limit_binds())
    GTEST_SKIP() << "a limit on the address space does not bind here (qemu-user takes one from "
                    "the program it runs and applies none)";
  // 100000075 elements: 400 MB a vector, more than the 1 GiB of address space
  // the run is given holds for six.
  e2e::Setup setup;
  setup.stdin_bytes = narrow ? "200000000\n\n" : "100000000\n\n";
  const e2e::Outcome out = e2e::run_in_child(
      [narrow] {
        if (!narrow) {
          const rlimit limit{kAddressSpace, kAddressSpace};
          setrlimit(RLIMIT_AS, &limit);
        }
        e2e::exec_program("cerchiometro");
      },
      setup);
  EXPECT_EQ(out.out, dialogue());
  EXPECT_EQ(out.err, "At line 53 of file cerchiometro\n" + kTraceback + "Operating system error: " +
                         e2e::os_text(ENOMEM) + "\nMemory allocation failed\n");
  EXPECT_EQ(out.status, 1);
}

}  // namespace
