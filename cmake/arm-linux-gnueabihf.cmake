# Cross build for 32-bit ARM Linux as Debian's armhf (g++-arm-linux-gnueabihf,
# qemu-user): ARMv7 with hard floats and, with Debian's default flags, a
# 32-bit off_t, so files past 2 GiB are out of reach:
#   cmake -S . -B build/armhf --toolchain cmake/arm-linux-gnueabihf.cmake
# Tests run under qemu-arm, GoogleTest is built from its sources.
set(lettrino_tripletta arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(lettrino_qemu_nome qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/incrociata.cmake)
