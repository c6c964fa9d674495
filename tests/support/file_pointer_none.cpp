#include "file_pointer.h"

namespace testing_support {

// Positioned transfers ignore the file pointer here.
void move_file_pointer_away(support::os::Handle) {}

}  // namespace testing_support
