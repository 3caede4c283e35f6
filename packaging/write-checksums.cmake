# Writes SHA256SUMS in DIRECTORY, in the format `sha256sum -c` checks, for
# exactly the files named (comma-separated, relative to DIRECTORY):
#
#     cmake -D DIRECTORY=... -D FILES=a.tar.gz,b.deb -P write-checksums.cmake
#
# The file is written whole each time, names sorted, so it lists this
# release and nothing else; a file that is missing stops it.
cmake_minimum_required(VERSION 3.25)

foreach(variable IN ITEMS DIRECTORY FILES)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
        message(FATAL_ERROR "write-checksums.cmake needs -D ${variable}=...")
    endif()
endforeach()
string(REPLACE "," ";" names "${FILES}")
list(SORT names)
set(text "")
foreach(name IN LISTS names)
    if(NOT EXISTS "${DIRECTORY}/${name}")
        message(FATAL_ERROR "write-checksums.cmake: ${DIRECTORY}/${name} does not exist")
    endif()
    file(SHA256 "${DIRECTORY}/${name}" sum)
    string(APPEND text "${sum}  ${name}\n")
endforeach()
file(WRITE "${DIRECTORY}/SHA256SUMS.new" "${text}")
file(RENAME "${DIRECTORY}/SHA256SUMS.new" "${DIRECTORY}/SHA256SUMS")
message(STATUS "SHA-256 sums of ${FILES} written: ${DIRECTORY}/SHA256SUMS")
