# The cross toolchains' search root, shared by linux-cross.cmake and
# mingw-w64.cmake: the target's headers and libraries are looked for only
# there, programs only on the build host.

# Sets OUT_VAR to the target's root, the parent of the directory in which
# COMPILER finds LIBRARY (/usr/aarch64-linux-gnu for libc.so.6 of
# aarch64-linux-gnu-g++), and makes it CMake's find root.
macro(onetwo_find_root compiler library out_var)
    execute_process(
        COMMAND ${compiler} -print-file-name=${library}
        OUTPUT_VARIABLE onetwo_library
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    cmake_path(NORMAL_PATH onetwo_library)
    cmake_path(GET onetwo_library PARENT_PATH onetwo_library_dir)
    cmake_path(GET onetwo_library_dir PARENT_PATH ${out_var})
    set(CMAKE_FIND_ROOT_PATH ${${out_var}})
    set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
    set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
    set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
endmacro()
