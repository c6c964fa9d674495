# Cross build for 32-bit ARM Linux with the hard-float calling convention
# (armhf: a Raspberry Pi with a 32-bit system) with Debian's
# g++-arm-linux-gnueabihf; its tests run under qemu-arm.
set(QF_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QF_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
