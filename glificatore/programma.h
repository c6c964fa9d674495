// The codec's main program, apart from the process entry so that tests and
// fuzz targets can run it on the in-memory platform.
#pragma once

namespace glificatore {

// Runs the whole dialogue and ends the run through the end statement.
[[noreturn]] void programma();

}  // namespace glificatore
