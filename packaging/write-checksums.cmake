# Run by CPack once a generator has made its packages (CPACK_POST_BUILD_SCRIPTS,
# given CPACK_PACKAGE_FILES): writes their SHA-256 sums to SHA256SUMS in the
# directory the packages go to, in the format `sha256sum -c` checks.
#
# CPack runs this before it copies the packages there, so the sums are of its
# own files, which the copies are byte for byte. Each generator of a cpack
# run calls this in turn: the lines of other packages still there are kept.
#
# Run as a script, it adds the files that are not CPack's, such as the source
# release:  cmake -D DIRECTORY=... -D PACKAGES=file;... -P write-checksums.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED DIRECTORY)
    set(DIRECTORY "${CPACK_OUTPUT_FILE_PREFIX}")
    set(PACKAGES "${CPACK_PACKAGE_FILES}")
endif()
if(DIRECTORY STREQUAL "")
    message(FATAL_ERROR "write-checksums.cmake: no directory to write SHA256SUMS to")
endif()
set(directory "${DIRECTORY}")
set(sums_file "${directory}/SHA256SUMS")

set(names "")
foreach(package IN LISTS PACKAGES)
    cmake_path(GET package FILENAME name)
    file(SHA256 "${package}" "sum_${name}")
    list(APPEND names "${name}")
endforeach()

if(EXISTS "${sums_file}")
    file(STRINGS "${sums_file}" lines)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "^([0-9a-f]+)  (.+)$")
            continue()
        endif()
        set(name "${CMAKE_MATCH_2}")
        if(NOT name IN_LIST names AND EXISTS "${directory}/${name}")
            list(APPEND names "${name}")
            set("sum_${name}" "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endif()

list(SORT names)
set(text "")
foreach(name IN LISTS names)
    string(APPEND text "${sum_${name}}  ${name}\n")
endforeach()
file(WRITE "${sums_file}" "${text}")
message(STATUS "SHA-256 sums written: ${sums_file}")
