# Cross build for 64-bit ARM Linux (arm64) with Debian's cross compiler
# (package g++-aarch64-linux-gnu). The cross-built tests run here under
# qemu-user, with the target's C and C++ runtimes from the cross compiler's
# own folder.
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

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CMAKE_SYSTEM_PROCESSOR} -L /usr/${QF_CROSS_TRIPLET})
