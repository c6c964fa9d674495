// The codec's path for a fuzzing run of a target that reaches it: the one
// QF_CODEC_PATH names, or this processor's choice, told on standard error as
// the run starts (tools/fuzz-short runs such a target once per path). A name
// of no path this processor runs stops the run there, with the codec's own
// diagnostic and status.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "glificatore/percorsi.h"
#include "in_memory.h"

namespace fuzz {

inline void choose_codec_path(const char* target) {
  const int status = run_to_end([] { (void)glificatore::percorso_in_uso(); });
  if (status != -1) {
    // On the in-memory platform the diagnostic went to its standard error.
    std::fputs(memory::console_errors().c_str(), stderr);
    std::exit(status);
  }
  const std::string name(glificatore::percorso_in_uso().name);
  std::fprintf(stderr, "%s: codec path %s\n", target, name.c_str());
}

}  // namespace fuzz
