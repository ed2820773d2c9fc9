# Cross build for IBM Z Linux (g++-s390x-linux-gnu, qemu-user), a big-endian
# 64-bit CPU:
#   cmake -S . -B build/s390x --toolchain cmake/s390x-linux-gnu.cmake
# Tests run under qemu-s390x, GoogleTest is built from its sources.
set(lettrino_tripletta s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/incrociata.cmake)
