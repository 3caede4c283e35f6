# Included at the end of project() by the release presets
# (CMAKE_PROJECT_INCLUDE): links the executables as a static PIE where the
# toolchain can, so a run maps no shared library and opens no file. Without
# a static C library it falls back to a dynamic PIE instead of a broken build.

include(CheckLinkerFlag)

option(ONETWO_STATIC_PIE "Link as a static PIE where the toolchain can" ON)

set(dynamic_reason "ONETWO_STATIC_PIE is OFF")
if(ONETWO_STATIC_PIE)
    check_linker_flag(CXX -static-pie ONETWO_HAVE_STATIC_PIE)
    set(dynamic_reason "this toolchain cannot link a static PIE (no static C library?)")
endif()

if(ONETWO_STATIC_PIE AND ONETWO_HAVE_STATIC_PIE)
    add_link_options(-static-pie)
    message(STATUS "Linking as a static PIE")
    # A static PIE relocates itself at every start; packed relative
    # relocations cut that start-up by about 15% of its instructions.
    check_linker_flag(CXX -Wl,-z,pack-relative-relocs ONETWO_HAVE_PACKED_RELOCS)
    if(ONETWO_HAVE_PACKED_RELOCS)
        add_link_options(-Wl,-z,pack-relative-relocs)
    endif()
else()
    add_link_options(-pie)
    message(STATUS "Linking as a dynamic PIE: ${dynamic_reason}")
endif()
