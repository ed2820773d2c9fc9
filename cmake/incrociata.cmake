# What every cross build for Linux on Debian shares, for a tool chain file
# that has set lettrino_tripletta (the GNU triplet of Debian's cross
# compilers, g++-TRIPLET) and CMAKE_SYSTEM_PROCESSOR. The target's libraries
# are found under /usr/TRIPLET; GoogleTest is built from its sources; the
# tests run under qemu-user (lettrino_qemu, qemu-PROCESSOR by default) when
# it is installed.
set(CMAKE_SYSTEM_NAME Linux)

set(lettrino_radice /usr/${lettrino_tripletta})
if(NOT CMAKE_CXX_COMPILER)
    set(CMAKE_CXX_COMPILER ${lettrino_tripletta}-g++)
endif()
if(NOT CMAKE_C_COMPILER)  # GoogleTest's project asks for C too
    set(CMAKE_C_COMPILER ${lettrino_tripletta}-gcc)
endif()
set(CMAKE_CXX_COMPILER_TARGET ${lettrino_tripletta})  # for clang; GCC has it built in
set(CMAKE_C_COMPILER_TARGET ${lettrino_tripletta})

set(CMAKE_FIND_ROOT_PATH ${lettrino_radice})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT lettrino_qemu_nome)
    set(lettrino_qemu_nome qemu-${CMAKE_SYSTEM_PROCESSOR})
endif()
find_program(lettrino_qemu ${lettrino_qemu_nome})
if(lettrino_qemu)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${lettrino_qemu} -L ${lettrino_radice})
endif()
