// For the table of platform-call behaviours: moves the file pointer of an
// open file far away, as Windows' own file systems may leave it after a read
// that reached or passed the end. Only the Windows body keeps a belief about
// the file pointer (it asks for a transfer at the pointer where it believes
// the pointer stands); for the other bodies this does nothing.
#pragma once

#include "support/os/os.h"

namespace testing_support {

void move_file_pointer_away(support::os::Handle handle);

}  // namespace testing_support
