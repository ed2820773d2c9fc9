# Build for 32-bit x86 Linux with a 64-bit off_t, as Debian builds for i386
# (g++-i686-linux-gnu; libc6-i386, lib32stdc++6 and lib32gcc-s1 to run what
# it builds on an x86-64 machine, natively):
#   cmake -S . -B build/i686 --toolchain cmake/i686-linux-gnu.cmake
# Sizes and offsets of files then have more bits than size_t. GoogleTest is
# built from its sources.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(lettrino_radice /usr/i686-linux-gnu)
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
endif()
if(NOT CMAKE_C_COMPILER)  # GoogleTest's project asks for C too
    set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
endif()
# A definition for all the code, not a flag: CMAKE_CXX_FLAGS given on the
# command line would replace a flag's initial value.
add_compile_definitions(_FILE_OFFSET_BITS=64)

set(CMAKE_FIND_ROOT_PATH ${lettrino_radice})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
