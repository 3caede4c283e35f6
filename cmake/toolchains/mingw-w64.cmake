# Cross-builds the Windows console program with MinGW-w64 for the machine
# that the including file names, and runs it under Wine where Wine is
# installed. The including file sets:
#
#   ONETWO_MINGW_TRIPLET    i686-w64-mingw32 or x86_64-w64-mingw32
#   ONETWO_MINGW_PACKAGE    the Debian package of its g++
#   ONETWO_WINE_NAMES       the Wine loaders that run its exes, best first
#   CMAKE_SYSTEM_PROCESSOR  what Windows itself calls the machine

set(CMAKE_SYSTEM_NAME Windows)

find_program(ONETWO_MINGW_CXX ${ONETWO_MINGW_TRIPLET}-g++)
if(NOT ONETWO_MINGW_CXX)
    message(FATAL_ERROR
        "The Windows ${CMAKE_SYSTEM_PROCESSOR} build needs the MinGW-w64 cross compiler "
        "(Debian: ${ONETWO_MINGW_PACKAGE})")
endif()
set(CMAKE_CXX_COMPILER ${ONETWO_MINGW_CXX})
# The resource compiler of the same binutils, for the exe's version resource.
find_program(ONETWO_MINGW_WINDRES ${ONETWO_MINGW_TRIPLET}-windres)
if(ONETWO_MINGW_WINDRES)
    set(CMAKE_RC_COMPILER ${ONETWO_MINGW_WINDRES})
endif()

# The compiler knows where its own libraries are; their parent is the root.
include(${CMAKE_CURRENT_LIST_DIR}/find-root.cmake)
onetwo_find_root(${ONETWO_MINGW_CXX} libkernel32.a mingw_root)

# Without Wine the exe still builds; tests/ says it registers no cases.
# Debian puts on PATH only wine, which starts the 32-bit loader where that
# is installed; the 64-bit one, wine64, is in /usr/lib/wine.
find_program(ONETWO_WINE NAMES ${ONETWO_WINE_NAMES} PATHS /usr/lib/wine)
if(ONETWO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ONETWO_WINE})
endif()
