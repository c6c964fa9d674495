// glificatore started with arguments: one job for each file named, asking
// nothing and saying nothing unless a job fails or -v asks.
#pragma once

namespace glificatore {

// The process entry. With no argument, the dialogue of `programma`; with
// arguments, --help and --version are answered and a wrong option refused,
// or else every file named is encoded (-c), decoded (-d), or, with neither,
// decoded when it opens as a glyph hex text and encoded otherwise. The run
// ends with status 0 when every job worked and 1 when any did not; in a
// console window of its own it shows the -v lines and first waits for Enter,
// as the dialogue does.
[[noreturn]] void start(int argc, char** argv);

}  // namespace glificatore
