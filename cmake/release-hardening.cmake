# Included at the end of project() by the release presets
# (CMAKE_PROJECT_INCLUDE), for the hardening choices that depend on the
# toolchain and so cannot be fixed flags in a preset.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# Hardening flags that only some targets have: -fcf-protection is x86's alone,
# and -fstack-clash-protection is not implemented everywhere. The preset names
# them; each is used where this compiler takes it, and a missing one is said.
# Taking a flag is all that is checked: GCC 12 takes the latter on riscv64
# but probes no fixed-size frame there.
set(ONETWO_TARGET_HARDENING "" CACHE STRING
    "Hardening flags used where the compiler supports them for this target")
foreach(flag IN LISTS ONETWO_TARGET_HARDENING)
    string(MAKE_C_IDENTIFIER "ONETWO_HAVE${flag}" have_flag)
    check_cxx_compiler_flag(${flag} ${have_flag})
    if(${have_flag})
        add_compile_options(${flag})
    else()
        message(STATUS "${flag}: not supported for ${CMAKE_SYSTEM_PROCESSOR}, left out")
    endif()
endforeach()

# _FORTIFY_SOURCE: level 3 where the compiler and C library support it (GCC 12
# or Clang 9, with glibc 2.34), level 2 elsewhere; glibc warns about a level
# it cannot give, which -Werror makes fatal. Some compilers predefine the
# macro, so undefine it first rather than redefine it.
set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3 -Werror")
check_cxx_source_compiles([[
#include <cstdio>
#if __USE_FORTIFY_LEVEL < 3
#error level 3 is not available
#endif
int main() { return 0; }
]] ONETWO_HAVE_FORTIFY_3)
unset(CMAKE_REQUIRED_FLAGS)
if(ONETWO_HAVE_FORTIFY_3)
    set(fortify_level 3)
else()
    set(fortify_level 2)
endif()
add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${fortify_level})
message(STATUS "Fortify level ${fortify_level}")

# A static PIE maps no shared library and opens no file, and its load address
# is still random. Without a static C library, fall back to a dynamic PIE
# instead of a broken build.
option(ONETWO_STATIC_PIE "Link as a static PIE where the toolchain can" ON)

set(dynamic_reason "ONETWO_STATIC_PIE is OFF")
if(ONETWO_STATIC_PIE)
    check_linker_flag(CXX -static-pie ONETWO_HAVE_STATIC_PIE)
    set(dynamic_reason "this toolchain cannot link a static PIE (no static C library, or one without rcrt1.o?)")
endif()

if(ONETWO_STATIC_PIE AND ONETWO_HAVE_STATIC_PIE)
    # CMake links a position-independent executable with these options.
    set(CMAKE_CXX_LINK_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} -static-pie)
    message(STATUS "Linking as a static PIE")
    # A static PIE relocates itself at every start; packed relative
    # relocations cut that start-up by about 15% of its instructions. A
    # linker that cannot pack them for this target (binutils 2.40 on aarch64)
    # only warns that it ignores the option, and links.
    # The warning is matched in English, so the linker must speak it.
    set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,pack-relative-relocs)
    set(saved_lc_all "$ENV{LC_ALL}")
    set(ENV{LC_ALL} C)
    check_cxx_source_compiles("int main() { return 0; }" ONETWO_HAVE_PACKED_RELOCS
        FAIL_REGEX "pack-relative-relocs ignored")
    set(ENV{LC_ALL} "${saved_lc_all}")
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(ONETWO_HAVE_PACKED_RELOCS)
        add_link_options(-Wl,-z,pack-relative-relocs)
    endif()
else()
    message(STATUS "Linking as a dynamic PIE: ${dynamic_reason}")
endif()
