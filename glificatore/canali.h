// Where a job takes its bytes and puts its results.
#pragma once

namespace glificatore {

enum class Canali : unsigned char {
  file,             // the file named, and output files named after it
  flussi_standard,  // standard input and standard output, in order: a filter
};

}  // namespace glificatore
