# Cross-builds the 32-bit x86 Windows console program with Debian's
# MinGW-w64 and runs it under Wine.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

find_program(ONETWO_MINGW_CXX i686-w64-mingw32-g++)
find_program(ONETWO_WINE wine)
if(NOT ONETWO_MINGW_CXX OR NOT ONETWO_WINE)
    message(FATAL_ERROR
        "The Windows x86 build needs the MinGW-w64 cross compiler and Wine. "
        "On Debian: dpkg --add-architecture i386 && apt-get update && "
        "apt-get install g++-mingw-w64-i686 wine wine32:i386")
endif()

set(CMAKE_CXX_COMPILER ${ONETWO_MINGW_CXX})
set(CMAKE_CROSSCOMPILING_EMULATOR ${ONETWO_WINE})

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
