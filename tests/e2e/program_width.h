// The width of the machine a built program is made for, read from its file,
// so that a test can expect what a 32-bit program meets (an address space of
// 4 GiB at most) whatever the test program itself is built for: the tests
// of the amd64 build also run the programs of the armhf package.
#pragma once

#include <string_view>

namespace e2e {

// 32 or 64 for the program `name` (found as run_program finds it): from the
// ELF class of a Linux program, from the machine field of a Windows one; 0
// when the file is neither or cannot be read.
int program_width(std::string_view name);

}  // namespace e2e
