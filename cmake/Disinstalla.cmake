# Removes what the last cmake --install from a build tree wrote, as its
# manifest lists it, one path to a line (spaces and all), and the package's
# folder of documents once it is empty. Run by the uninstall target:
#   cmake -Dmanifesto=MANIFEST -Dcartella=DOCDIR -P Disinstalla.cmake
if(NOT EXISTS "${manifesto}")
    message(FATAL_ERROR "${manifesto} not found: nothing was installed from this build tree")
endif()
file(STRINGS "${manifesto}" installati)
foreach(installato IN LISTS installati)
    if(EXISTS "${installato}" OR IS_SYMLINK "${installato}")
        file(REMOVE "${installato}")
        message(STATUS "Removed: ${installato}")
    endif()
    get_filename_component(sopra "${installato}" DIRECTORY)
    if(sopra MATCHES "/${cartella}$" AND IS_DIRECTORY "${sopra}")
        file(GLOB resto LIST_DIRECTORIES true "${sopra}/*" "${sopra}/.*")
        if(NOT resto)
            file(REMOVE_RECURSE "${sopra}")
            message(STATUS "Removed: ${sopra}")
        endif()
    endif()
endforeach()
