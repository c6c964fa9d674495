# Cross build for 64-bit ARM Linux (arm64) with Debian's
# g++-aarch64-linux-gnu; its tests run under qemu-aarch64.
set(QF_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QF_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
