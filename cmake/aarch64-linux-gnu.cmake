# Cross build for 64-bit ARM Linux (arm64) with Debian's cross compiler
# (package g++-aarch64-linux-gnu). The cross-built tests run here under
# qemu-user, with the target's C and C++ runtimes from the cross compiler's
# own folder (/usr/aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QF_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QF_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QF_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QF_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries are looked for in the cross compiler's folder first, also by
# the programs the tests start: where the system has arm64 libraries of its
# own (the arm64 package's checks install them), its library cache would
# otherwise pair the cross compiler's loader with the system's C library, of
# another release, and a forked child hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${QF_CROSS_TRIPLET}
    -E LD_LIBRARY_PATH=/usr/${QF_CROSS_TRIPLET}/lib)
