/*
 * Sets an open handle's file pointer to 1 MiB from the file's start, wherever it stood before.
 */
#include <windows.h>

#include "file_pointer.h"

namespace testing_support {

void move_file_pointer_away(support::os::Handle handle) {
  LARGE_INTEGER far_away{};
  far_away.QuadPart = 1 << 20;
  ::SetFilePointerEx(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)), far_away,
                     nullptr, FILE_BEGIN);
}

}  // namespace testing_support
