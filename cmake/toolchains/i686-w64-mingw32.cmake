# The Windows program for 32-bit x86, run by Wine's 32-bit side.
set(ONETWO_MINGW_TRIPLET i686-w64-mingw32)
set(ONETWO_MINGW_PACKAGE g++-mingw-w64-i686)
set(ONETWO_WINE_NAMES wine)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
