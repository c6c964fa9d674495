# The common part of a cross build for Linux on another processor, with one
# of Debian's cross compilers (package g++-<triplet>). A toolchain file per
# target sets QF_CROSS_TRIPLET (the compiler's prefix and the folder of its
# own copy of the target's libraries, /usr/<triplet>), CMAKE_SYSTEM_PROCESSOR
# and QF_QEMU (the qemu-user program for that processor), then includes this
# file. The cross-built tests run here under qemu-user, with the target's C
# and C++ runtimes from the cross compiler's folder.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QF_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QF_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${QF_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The libraries are looked for in the cross compiler's folder first, also by
# the programs the tests start: where the system has the target's libraries
# of its own (the package's checks install them), its library cache would
# otherwise pair the cross compiler's loader with the system's C library, of
# another release, and a forked child hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QF_QEMU} -L /usr/${QF_CROSS_TRIPLET}
    -E LD_LIBRARY_PATH=/usr/${QF_CROSS_TRIPLET}/lib)
