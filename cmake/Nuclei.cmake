# The vector kernels, each in a file of its own compiled for its CPU and
# chosen at run time: on x86-64 SSE2 always, then AVX2, AVX-512 (F, BW) and
# AVX-512 with VBMI where the CPU has them; on AArch64 NEON. Elsewhere the
# portable loops alone. Each is an object library added to tally, so that a
# test can read what its object defines. The CPU is the one the compiler
# targets, which need not be the build machine's (a cross compiler,
# --target, CMAKE_OSX_ARCHITECTURES).
# LETTRINO_NUCLEO_MASSIMO caps them: no kernel above it is built or chosen.
# The global property lettrino_nuclei_costruiti lists those built, portabile
# first, and lettrino_nuclei_oggetto their object libraries.
set(LETTRINO_NUCLEO_MASSIMO "" CACHE STRING
    "The most capable kernel to build: portabile, sse2, avx2, avx512 or avx512vbmi; neon (empty: all this CPU kind has)")
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("#if !defined(__x86_64__)\n#error not x86-64\n#endif\nint main() {}" LETTRINO_BERSAGLIO_X86_64)
check_cxx_source_compiles("#if !defined(__aarch64__)\n#error not AArch64\n#endif\nint main() {}" LETTRINO_BERSAGLIO_AARCH64)
if(LETTRINO_BERSAGLIO_X86_64)
    set(lettrino_nuclei portabile sse2 avx2 avx512 avx512vbmi)
elseif(LETTRINO_BERSAGLIO_AARCH64)
    set(lettrino_nuclei portabile neon)  # Advanced SIMD is part of every AArch64 CPU
else()
    set(lettrino_nuclei portabile)
endif()
set(lettrino_massimo "${LETTRINO_NUCLEO_MASSIMO}")
if(lettrino_massimo STREQUAL "")
    list(GET lettrino_nuclei -1 lettrino_massimo)
endif()
list(FIND lettrino_nuclei "${lettrino_massimo}" lettrino_livello)
if(lettrino_livello EQUAL -1)
    message(FATAL_ERROR "LETTRINO_NUCLEO_MASSIMO=${lettrino_massimo}: this CPU kind has ${lettrino_nuclei}")
endif()
list(SUBLIST lettrino_nuclei 0 ${lettrino_livello} lettrino_costruiti)
list(APPEND lettrino_costruiti ${lettrino_massimo})
message(STATUS "Kernels: ${lettrino_nuclei}, at most ${lettrino_massimo}")
set_property(GLOBAL PROPERTY lettrino_nuclei_costruiti ${lettrino_costruiti})

set(lettrino_opzioni_sse2 "")
set(lettrino_opzioni_neon "")
set(lettrino_opzioni_avx2 -mavx2 -mpopcnt)
set(lettrino_opzioni_avx512 -mavx512f -mavx512bw -mpopcnt)
set(lettrino_opzioni_avx512vbmi -mavx512f -mavx512bw -mavx512vbmi -mpopcnt)
# GCC 12 rebuilds each vector of one repeated byte inside the kernels' loops from a general register, two or three
# instructions where an operand from memory costs none: text beyond ASCII runs 10-20% faster without.
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-mtune-ctrl=^inter_unit_moves_to_vec LETTRINO_COSTANTI_IN_MEMORIA)
if(LETTRINO_COSTANTI_IN_MEMORIA)
    foreach(nucleo avx2 avx512 avx512vbmi)
        list(APPEND lettrino_opzioni_${nucleo} -mtune-ctrl=^inter_unit_moves_to_vec)
    endforeach()
endif()

set(lettrino_tally ${PROJECT_SOURCE_DIR}/Esercizi/tally)
foreach(nucleo IN LISTS lettrino_costruiti)
    if(nucleo STREQUAL "portabile")
        continue()  # in tally itself
    endif()
    add_library(nucleo_${nucleo} OBJECT ${lettrino_tally}/nucleo_${nucleo}.cpp)
    # They never throw: no unwinding tables, and no reference to the runtime's personality routine.
    target_compile_options(nucleo_${nucleo} PRIVATE ${lettrino_opzioni_${nucleo}} -fno-exceptions)
    target_include_directories(nucleo_${nucleo} PRIVATE ${lettrino_tally})
    target_link_libraries(nucleo_${nucleo} PRIVATE lettrino_avvisi)
    target_sources(tally PRIVATE $<TARGET_OBJECTS:nucleo_${nucleo}>)
    string(TOUPPER ${nucleo} maiuscolo)
    target_compile_definitions(tally PRIVATE LETTRINO_NUCLEO_${maiuscolo}=1)
    set_property(GLOBAL APPEND PROPERTY lettrino_nuclei_oggetto nucleo_${nucleo})
endforeach()
