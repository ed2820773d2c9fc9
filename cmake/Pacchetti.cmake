# Installation layout and packages: cmake --install, cpack (.tar.gz, .deb on
# Linux) and cpack --config CPackSourceConfig.cmake (source .tar.gz).
include(GNUInstallDirs)
set(lettrino_programmi lettrino lettrino-spazi lettrino-somma lettrino-lunghe lettrino-file)
install(TARGETS ${lettrino_programmi} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped program keeps the compilers' names in .comment, which it does not
# need; strip drops it too, as Debian's tools strip.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_STRIP)
    foreach(programma IN LISTS lettrino_programmi)
        install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${programma}>\"
        COMMAND_ERROR_IS_FATAL ANY)
endif()")
    endforeach()
endif()

# Debian wants manual pages and changelogs compressed, without name or time
# stamp so that the package comes out the same at every build; elsewhere the
# pages stay as written.
set(lettrino_pagine lettrino lettrino-spazi lettrino-somma lettrino-lunghe lettrino-file)
find_program(LETTRINO_GZIP gzip)
mark_as_advanced(LETTRINO_GZIP)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND LETTRINO_GZIP)
    set(compressi "")
    foreach(origine IN LISTS lettrino_pagine ITEMS changelog)
        if(origine STREQUAL "changelog")
            set(sorgente ${PROJECT_SOURCE_DIR}/packaging/changelog)
        else()
            set(sorgente ${PROJECT_SOURCE_DIR}/man/${origine}.1)
            string(APPEND origine .1)
        endif()
        set(copia ${PROJECT_BINARY_DIR}/compressi/${origine})
        add_custom_command(OUTPUT ${copia}.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${sorgente} ${copia}
            COMMAND ${LETTRINO_GZIP} -9nf ${copia}
            DEPENDS ${sorgente} VERBATIM)
        list(APPEND compressi ${copia}.gz)
    endforeach()
    add_custom_target(lettrino_compressi ALL DEPENDS ${compressi})
    list(POP_BACK compressi changelog)
    install(FILES ${compressi} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
    list(TRANSFORM lettrino_pagine REPLACE "(.+)" "man/\\1.1")
    install(FILES ${lettrino_pagine} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES packaging/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
# cmake --build BUILD_DIR --target uninstall removes what the last install
# from that tree wrote, wherever its prefix.
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND} -Dmanifesto=${PROJECT_BINARY_DIR}/install_manifest.txt
        -Dcartella=${CMAKE_INSTALL_DOCDIR} -P ${PROJECT_SOURCE_DIR}/cmake/Disinstalla.cmake
    VERBATIM)

# The machine-readable copyright file holds the licence too; README is a
# short document for users (the project's README.md is for its readers).
install(FILES packaging/copyright packaging/README DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The version is written in project() and in the changelog: they must agree.
file(STRINGS packaging/changelog voce LIMIT_COUNT 1)
if(NOT voce MATCHES "^lettrino \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with '${voce}', not with version ${PROJECT_VERSION}")
endif()
# So do the manual pages' footers, where groff writes them (mandoc writes
# the system's name).
foreach(pagina IN LISTS lettrino_pagine)
    file(STRINGS man/${pagina}.1 sistema REGEX "^\\.ds doc-default-operating-system " LIMIT_COUNT 1)
    if(NOT sistema STREQUAL ".ds doc-default-operating-system lettrino\\~${PROJECT_VERSION}")
        message(FATAL_ERROR "man/${pagina}.1 has '${sistema}', not "
            "'.ds doc-default-operating-system lettrino\\~${PROJECT_VERSION}'")
    endif()
endforeach()

# The Debian package names its maintainer: the one building it, as Debian's
# tools take it (DEBFULLNAME and DEBEMAIL), or else the maintainer of the
# changelog's first entry, which the source tarball has too.
if(NOT DEFINED CACHE{LETTRINO_MANUTENTORE})
    if(DEFINED ENV{DEBEMAIL} AND DEFINED ENV{DEBFULLNAME})
        set(manutentore "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
    else()
        file(STRINGS packaging/changelog firma REGEX "^ -- .+ <.+>  " LIMIT_COUNT 1)
        string(REGEX REPLACE "^ -- (.+ <[^>]+>)  .*" "\\1" manutentore "${firma}")
    endif()
    set(LETTRINO_MANUTENTORE "${manutentore}" CACHE STRING "Maintainer of the Debian package, as: Name <address>")
endif()
if(NOT LETTRINO_MANUTENTORE MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
    message(FATAL_ERROR "LETTRINO_MANUTENTORE is '${LETTRINO_MANUTENTORE}', not 'Name <address>': "
        "configure with -DLETTRINO_MANUTENTORE='Name <address>'")
endif()
message(STATUS "Maintainer of the Debian package (LETTRINO_MANUTENTORE): ${LETTRINO_MANUTENTORE}")

# The processor the programs are built for, in Debian's words. A native
# build asks dpkg; a cross build, or a machine without dpkg, maps the target.
function(lettrino_architettura_debian uscita)
    set(architettura "")
    find_program(LETTRINO_DPKG dpkg)
    mark_as_advanced(LETTRINO_DPKG)
    if(LETTRINO_DPKG AND NOT CMAKE_CROSSCOMPILING)
        execute_process(COMMAND ${LETTRINO_DPKG} --print-architecture OUTPUT_VARIABLE architettura
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        set(architettura amd64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
        set(architettura arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
        set(architettura i386)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^armv7")
        set(architettura armhf)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(ppc64le|powerpc64le)$")
        set(architettura ppc64el)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(riscv64|s390x)$")
        set(architettura ${CMAKE_SYSTEM_PROCESSOR})
    endif()
    set(${uscita} "${architettura}" PARENT_SCOPE)
endfunction()

# The binary tarball names the system and the processor it runs on.
set(processore ${CMAKE_SYSTEM_PROCESSOR})
list(LENGTH CMAKE_OSX_ARCHITECTURES quante)
if(APPLE AND quante EQUAL 1)
    set(processore ${CMAKE_OSX_ARCHITECTURES})
endif()
set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${processore})

set(CPACK_PACKAGE_NAME lettrino)
set(CPACK_PACKAGE_VENDOR "The lettrino contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows these lines as written: each fits in 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
lettrino counts the vowels and the consonants of the first word of its
standard input, lettrino-spazi those of all of it, line by line;
lettrino-file counts many files, each and all together, on every CPU;
lettrino-lunghe finds the lines too long for it, and lettrino-somma adds
up the reports of many counts. A vowel is one of
a e i o u; any other Unicode 15.0.0 letter is a consonant.]])
set(CPACK_PACKAGE_HOMEPAGE_URL "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/packaging/README)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# Packages carry the programs without their symbols, with CMAKE_STRIP, which
# a cross build takes from its tool chain.
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
lettrino_architettura_debian(architettura_debian)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # dpkg on another system would name a processor it guesses.
elseif(NOT architettura_debian)
    message(STATUS "No Debian architecture for processor ${CMAKE_SYSTEM_PROCESSOR}: cpack makes no .deb")
else()
    list(APPEND CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LETTRINO_MANUTENTORE}")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${architettura_debian})
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # The C++ runtime is linked in: the programs need the C library, at the
    # version dpkg-shlibdeps reads off them where it knows the target's.
    find_program(LETTRINO_DPKG_SHLIBDEPS dpkg-shlibdeps)
    mark_as_advanced(LETTRINO_DPKG_SHLIBDEPS)
    if(LETTRINO_DPKG_SHLIBDEPS AND NOT CMAKE_CROSSCOMPILING)
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    else()
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
    endif()
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/corpora/" "/\\\\.cache/" "/(crash|leak|oom|slow-unit|timeout)-")
include(CPack)
