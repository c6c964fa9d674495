// The files of a run's folder, for both runners: put there before the run
// from a Setup, taken into the Outcome after it. Names are UTF-8 bytes.
#pragma once

#include <filesystem>

#include "run_program.h"

namespace e2e::detail {

void put_files(const std::filesystem::path& folder, const Setup& setup);
void take_files(const std::filesystem::path& folder, const Setup& setup, Outcome& outcome);

}  // namespace e2e::detail
