# Cross-builds the 32-bit x86 Windows console program with MinGW-w64, and
# runs it under Wine where Wine is installed.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

find_program(ONETWO_MINGW_CXX i686-w64-mingw32-g++)
if(NOT ONETWO_MINGW_CXX)
    message(FATAL_ERROR
        "The Windows x86 build needs the MinGW-w64 cross compiler "
        "(Debian: g++-mingw-w64-i686)")
endif()
set(CMAKE_CXX_COMPILER ${ONETWO_MINGW_CXX})
# The resource compiler of the same binutils, for the exe's version resource.
find_program(ONETWO_MINGW_WINDRES i686-w64-mingw32-windres)
if(ONETWO_MINGW_WINDRES)
    set(CMAKE_RC_COMPILER ${ONETWO_MINGW_WINDRES})
endif()

# The compiler knows where its own libraries are; their parent is the root.
execute_process(
    COMMAND ${ONETWO_MINGW_CXX} -print-file-name=libkernel32.a
    OUTPUT_VARIABLE kernel32
    OUTPUT_STRIP_TRAILING_WHITESPACE)
cmake_path(NORMAL_PATH kernel32)
cmake_path(GET kernel32 PARENT_PATH mingw_lib)
cmake_path(GET mingw_lib PARENT_PATH mingw_root)
set(CMAKE_FIND_ROOT_PATH ${mingw_root})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Without Wine the exe still builds; tests/ says it registers no cases.
find_program(ONETWO_WINE wine)
if(ONETWO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ONETWO_WINE})
endif()
