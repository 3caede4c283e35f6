# The Windows program for x64, run by Wine's 64-bit side (Debian: wine64).
set(ONETWO_MINGW_TRIPLET x86_64-w64-mingw32)
set(ONETWO_MINGW_PACKAGE g++-mingw-w64-x86-64)
set(ONETWO_WINE_NAMES wine64)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
