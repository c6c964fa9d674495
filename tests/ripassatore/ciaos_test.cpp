// `ciaos` run in a child process: what it leaves in the vector va.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ripassatore/xsaluton.h"
#include "run_program.h"

namespace {

constexpr support::SourceUnit at{"prova"};
constexpr xsaluton::ModuleLocations kAt{at(1), at(2), at(3), at(4), at(5),
                                        at(6), at(7), at(8), at(9)};

// Runs ciaos with the answer typed, then prints va's elements on stdout.
std::string elements_after(const char* answer) {
  e2e::Setup setup;
  setup.stdin_bytes = answer;
  const e2e::Outcome o = e2e::run_in_child(
      [] {
        xsaluton::ciaos(kAt, 0);
        std::string elements = "\n[";
        for (std::size_t i = 1; i <= xsaluton::va.size(); ++i)
          elements += std::to_string(xsaluton::va(i));
        elements += "]";
        std::fputs(elements.c_str(), stdout);
        std::fflush(stdout);
      },
      setup);
  EXPECT_EQ(o.status, 0);
  return o.out.substr(o.out.rfind('\n') + 1);
}

TEST(Ciaos, FillsWithFivesAndEndsWithOne) {
  EXPECT_EQ(elements_after("3\n"), "[5555555551]");
  EXPECT_EQ(elements_after("12\n"), "[555555555551]");
}

}  // namespace
