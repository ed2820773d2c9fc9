# Installation layout and packages: cmake --install, cpack (.tar.gz, .deb)
# and cpack --config CPackSourceConfig.cmake (source .tar.gz).
include(GNUInstallDirs)
install(TARGETS lettrino lettrino-spazi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/lettrino.1 man/lettrino-spazi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package names its maintainer; no name is made up for it. By
# default it is the author of the commit being built.
if(NOT DEFINED CACHE{LETTRINO_MANUTENTORE})
    execute_process(COMMAND git log -1 --format=%an\ <%ae>
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE autore OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET RESULT_VARIABLE esito)
    if(NOT esito EQUAL 0)
        set(autore "")
    endif()
    set(LETTRINO_MANUTENTORE "${autore}" CACHE STRING "Maintainer of the Debian package, as: Name <address>")
endif()

set(CPACK_PACKAGE_NAME lettrino)
set(CPACK_PACKAGE_VENDOR "The lettrino contributors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "lettrino counts the vowels and the consonants of the first word of its standard input, lettrino-spazi those of all of it, line by line. A vowel is one of a e i o u; any other Unicode 15.0.0 letter is a consonant.")
set(CPACK_PACKAGE_HOMEPAGE_URL "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_GENERATOR TGZ)
if(LETTRINO_MANUTENTORE)
    list(APPEND CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LETTRINO_MANUTENTORE}")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION text)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6")
else()
    message(STATUS "No LETTRINO_MANUTENTORE: cpack makes no .deb")
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/" "/corpora/" "/\\\\.cache/" "/(crash|leak|oom|slow-unit|timeout)-")
include(CPack)
