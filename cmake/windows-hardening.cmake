# Included at the end of project() by the MinGW-w64 release presets
# (CMAKE_PROJECT_INCLUDE), for the hardening choices that depend on the
# toolchain or the machine and so cannot be fixed flags in a preset.

include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# Options that hold a path, as in release-hardening.cmake: each whole.
set(ONETWO_PATH_OPTIONS "" CACHE STRING "Compile options that hold a path, each passed as one argument")
add_compile_options(${ONETWO_PATH_OPTIONS})

# The stack protector's runtime (libssp), which also holds fortify's checking
# functions, must be linked in rather than taken from a libssp-0.dll that no
# Windows has: link statically. A Windows DLL's import library is a static
# archive too, so the system DLLs are still imported. Where a function is
# protected, the runtime seeds its canary through ADVAPI32.dll, which every
# Windows has.
set(CMAKE_REQUIRED_FLAGS "-O2 -fstack-protector-strong")
set(CMAKE_REQUIRED_LINK_OPTIONS -static)
check_cxx_source_compiles([[
#include <cstdio>
#include <cstring>
int main(int argc, char **argv)
{
    char copy[16];
    std::strncpy(copy, argv[argc - 1], sizeof copy - 1);
    copy[sizeof copy - 1] = 0;
    return std::puts(copy);
}
]] ONETWO_HAVE_STATIC_STACK_PROTECTOR)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT ONETWO_HAVE_STATIC_STACK_PROTECTOR)
    message(FATAL_ERROR
        "The stack protector's runtime does not link statically with this MinGW-w64 "
        "(libssp.a, from the compiler's runtime package)")
endif()
add_link_options(-static)

# _FORTIFY_SOURCE: MinGW-w64's headers honour it too, with the checking
# functions in the same runtime. Level 3 where they give it (mingw-w64 12),
# else 2 (mingw-w64 10 takes any level above 1 as 2); they say which in
# __MINGW_FORTIFY_LEVEL.
include(${CMAKE_CURRENT_LIST_DIR}/fortify.cmake)
onetwo_fortify_level(__MINGW_FORTIFY_LEVEL fortify_level)
if(fortify_level)
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${fortify_level})
    message(STATUS "Fortify level ${fortify_level}")
else()
    message(STATUS "Fortify: these MinGW-w64 headers give no level 2, left out")
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    # NO_SEH: no structured exception handler in the image, so none can be
    # called there, and Windows needs no SafeSEH table (which GNU ld cannot
    # make) to trust it. Read from the unstripped exe with objdump and nm: no
    # code reads or writes %fs:0, the head of the handler chain (the start
    # code's one %fs access reads the TEB's own address at %fs:0x18); there
    # is no .sxdata section and no load configuration; C++ exceptions unwind
    # with DWARF tables, not SEH; and the runtime's crash handler is set with
    # SetUnhandledExceptionFilter, which Windows' own handler calls. The
    # release checks look for %fs:0 in the shipped exe again.
    set(machine_link_options -Wl,--no-seh)
else()
    # ASLR with the whole 64-bit address space; GNU ld sets it for x64 by
    # default since binutils 2.36, and here it is not left to that.
    set(machine_link_options -Wl,--high-entropy-va)
endif()
foreach(option IN LISTS machine_link_options)
    string(MAKE_C_IDENTIFIER "ONETWO_HAVE${option}" have_option)
    check_linker_flag(CXX ${option} ${have_option})
    if(NOT ${have_option})
        message(FATAL_ERROR "This MinGW-w64 linker does not take ${option}")
    endif()
    add_link_options(${option})
endforeach()
