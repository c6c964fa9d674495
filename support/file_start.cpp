// A look at how a file begins, before any unit is opened on it.
#include "support/files.h"
#include "support/os/os.h"

namespace support {

std::string file_start(std::string_view name, std::size_t most) {
  // A pipe or a device would make the look wait for its writer, and take
  // bytes that the job itself must read: only a regular file is looked at.
  const std::string file(name);
  if (!os::is_regular_file(file)) return {};
  os::Handle handle = os::kNoHandle;
  if (os::open(file, os::Disposition::open_existing, os::Direction::read_only, handle) != 0)
    return {};
  std::string bytes(most, '\0');
  std::size_t got = 0;
  // A read may give fewer bytes than asked without the file having ended.
  while (got < most) {
    const os::Result r = os::read(handle, bytes.data() + got, most - got);
    if (!r.ok() || r.value == 0) break;
    got += static_cast<std::size_t>(r.value);
  }
  (void)os::close(handle);
  bytes.resize(got);
  return bytes;
}

}  // namespace support
