# Cross build for AArch64 Linux on Debian (g++-aarch64-linux-gnu, qemu-user):
#   cmake -S . -B build/aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
# With clang instead, add -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang: it is told the target
# and finds the cross GCC's libraries by itself.
# Tests run under qemu-aarch64, GoogleTest is built from its sources.
set(lettrino_tripletta aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/incrociata.cmake)
