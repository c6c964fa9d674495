# Cross build for 32-bit x86 Linux (i386) with Debian's g++-i686-linux-gnu;
# its programs run under qemu-i386.
set(QF_CROSS_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QF_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
