// The codec works on named files and writes console lines: its fuzz targets
// run in a private temporary folder with standard output thrown away.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// Once per process: makes a fresh temporary folder the current directory and
// sends standard output to /dev/null. The folder is removed at exit.
void enter_scratch_folder();

// Writes `bytes` to the file `name` in the current folder.
void put_file(const std::string& name, std::string_view bytes);

// The whole content of `name`, and whether it exists as a regular file.
bool get_file(const std::string& name, std::string& bytes);

// Removes every file of the current folder.
void clear_folder();

}  // namespace fuzz
