# Cross build for AArch64 Linux on Debian (g++-aarch64-linux-gnu, qemu-user):
#   cmake -S . -B build/aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
# With clang instead, add -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang: it is told the target
# and finds the cross GCC's libraries by itself.
# Tests run under qemu-aarch64, GoogleTest is built from its sources.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(lettrino_radice /usr/aarch64-linux-gnu)
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
endif()
if(NOT CMAKE_C_COMPILER)  # GoogleTest's project asks for C too
    set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
endif()
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)  # for clang; GCC has it built in
set(CMAKE_C_COMPILER_TARGET aarch64-linux-gnu)

set(CMAKE_FIND_ROOT_PATH ${lettrino_radice})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(lettrino_qemu qemu-aarch64)
if(lettrino_qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${lettrino_qemu} -L ${lettrino_radice})
endif()
