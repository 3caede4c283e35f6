# Included at the end of project() by the release presets
# (CMAKE_PROJECT_INCLUDE), for the hardening choices that depend on the
# toolchain and so cannot be fixed flags in a preset.

include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckCXXSourceRuns)
include(CheckLinkerFlag)

# Options that hold a path, the prefix map above all: given one by one, each
# reaches the compiler whole, where a flags string would be split at every
# space in the path of the user's clone.
set(ONETWO_PATH_OPTIONS "" CACHE STRING "Compile options that hold a path, each passed as one argument")
add_compile_options(${ONETWO_PATH_OPTIONS})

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

# The C library: musl where the toolchain found it (cmake/toolchains/musl.cmake),
# glibc otherwise; said in one line, with the reason where musl was wanted.
if(NOT ONETWO_C_LIBRARY)
    set(ONETWO_C_LIBRARY glibc)
endif()
# The x86-64 release ships only against musl: there, a missing musl stops
# configure instead of making a release that is not what it says it is.
option(ONETWO_REQUIRE_MUSL "Stop unless the program is linked against musl" OFF)
if(ONETWO_REQUIRE_MUSL AND NOT ONETWO_C_LIBRARY STREQUAL "musl")
    message(FATAL_ERROR
        "This build must be linked against musl, but ${ONETWO_MUSL_MISSING} "
        "(tools/install-deps test installs it)")
elseif(ONETWO_C_LIBRARY STREQUAL "glibc" AND ONETWO_MUSL_MISSING)
    message(STATUS "C library: glibc: ${ONETWO_MUSL_MISSING}")
else()
    message(STATUS "C library: ${ONETWO_C_LIBRARY}")
endif()

# _FORTIFY_SOURCE is the C library's: level 3 where the compiler and glibc
# give it (GCC 12 or Clang 9, with glibc 2.34), 2 where glibc gives only
# that, and none where the C library has no fortified functions at all, as
# musl has none.
include(${CMAKE_CURRENT_LIST_DIR}/fortify.cmake)
onetwo_fortify_level(__USE_FORTIFY_LEVEL fortify_level)
if(fortify_level)
    add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${fortify_level})
    message(STATUS "Fortify level ${fortify_level}")
else()
    message(STATUS "Fortify: none: ${ONETWO_C_LIBRARY} has no _FORTIFY_SOURCE")
endif()

# The musl binary's layout, which is most of what its start costs beyond the
# kernel's own (HACKING.md, Benchmark): each loaded segment is a mapping the
# kernel makes and a page the program faults in. lld's default layout is the
# fewest segments that keep every page's permissions apart: the ELF headers
# and read-only data, then the code, then the data; GNU ld gives read-only
# data a segment of its own after the code. musl's static start-up never
# makes the RELRO segment read-only, so a GNU_RELRO header would claim a
# protection the program does not have (checkers read it as one), and it
# splits the data in two: -z norelro. --gc-sections drops what the C library
# brings in and never calls. On x86, where GNU ld does so by default and
# pages are 4 KiB, the code gets pages of its own (-z separate-code): by
# default lld lets the code's first and last file page hold the headers,
# read-only data or data, mapped executable. Where lld cannot link for the
# machine (LLD 14 has no s390x), GNU ld links with the same options.
set(link_layout "")
if(ONETWO_C_LIBRARY STREQUAL "musl")
    set(link_layout -Wl,-z,norelro,--gc-sections)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
        list(APPEND link_layout -Wl,-z,separate-code)
    endif()
    find_program(ONETWO_LLD ld.lld)
    set(gnu_ld_reason "no ld.lld found (Debian: lld)")
    if(ONETWO_LLD)
        # gcc's -fuse-ld=lld runs the ld.lld in its search path, which for a
        # cross compiler is named after the triplet, as Debian names none:
        # a directory holding the one found is given to it with -B.
        set(lld_dir ${CMAKE_BINARY_DIR}/lld)
        file(MAKE_DIRECTORY ${lld_dir})
        file(CREATE_LINK ${ONETWO_LLD} ${lld_dir}/ld.lld SYMBOLIC)
        set(lld_options -B${lld_dir}/ -fuse-ld=lld)
        check_linker_flag(CXX "${lld_options};${link_layout};-static-pie;-Wl,-static,-pie,--no-dynamic-linker"
            ONETWO_LLD_LINKS)
        set(gnu_ld_reason "${ONETWO_LLD} cannot link a static PIE for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
    if(ONETWO_LLD AND ONETWO_LLD_LINKS)
        list(PREPEND link_layout ${lld_options})
        execute_process(COMMAND ${ONETWO_LLD} --version
            OUTPUT_VARIABLE lld_version OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE " \\(.*" "" lld_version "${lld_version}")
        message(STATUS "Linker: ${lld_version} (${ONETWO_LLD})")
    else()
        message(STATUS "Linker: GNU ld: ${gnu_ld_reason}")
    endif()
    add_link_options(${link_layout})
endif()

# A static PIE maps no shared library and opens no file, and its load address
# is still random. Without a static C library, fall back to a dynamic PIE
# instead of a broken build; musl is linked static alone, as a dynamic
# program would need musl's own loader on the user's system.
option(ONETWO_STATIC_PIE "Link as a static PIE where the toolchain can" ON)

# The linker options that gcc's -static-pie stands for, given as well: gcc 12
# for 32-bit ARM picks the start files for it but passes the linker none of
# them, and would link a dynamic PIE.
set(static_pie_options -static-pie -Wl,-static,-pie,--no-dynamic-linker,-z,text)
set(dynamic_reason "ONETWO_STATIC_PIE is OFF")
if(ONETWO_STATIC_PIE)
    check_linker_flag(CXX "${static_pie_options}" ONETWO_HAVE_STATIC_PIE)
    set(dynamic_reason "this toolchain cannot link a static PIE (no static C library, or one without rcrt1.o?)")
endif()

if(ONETWO_STATIC_PIE AND ONETWO_HAVE_STATIC_PIE)
    # CMake links a position-independent executable with these options.
    set(CMAKE_CXX_LINK_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} ${static_pie_options})
    message(STATUS "Linking as a static PIE")
    # A static PIE relocates itself at every start; packed relative
    # relocations cut that start-up by about 15% of its instructions. A
    # linker that cannot pack them for this target (binutils 2.40 on aarch64)
    # only warns that it ignores the option, and links.
    # The warning is matched in English, so the linker must speak it.
    # LLD 14 does not know the option, and warns so.
    set(CMAKE_REQUIRED_LINK_OPTIONS ${link_layout} -Wl,-z,pack-relative-relocs)
    set(saved_lc_all "$ENV{LC_ALL}")
    set(ENV{LC_ALL} C)
    check_cxx_source_compiles("int main() { return 0; }" ONETWO_HAVE_PACKED_RELOCS
        FAIL_REGEX "pack-relative-relocs ignored" "unknown -z value: pack-relative-relocs")
    set(ENV{LC_ALL} "${saved_lc_all}")
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    # And the C library's start-up must apply them: one that cannot (musl
    # before 1.2.4) leaves every packed pointer unrelocated and dies at
    # start. Only running a packed static PIE shows it, natively or under the
    # emulator.
    set(packed_reason "")
    if(NOT ONETWO_HAVE_PACKED_RELOCS)
        set(packed_reason "the linker cannot pack them for this target")
    elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
        set(packed_reason "no emulator to run a packed program and see that ${ONETWO_C_LIBRARY} applies them")
    else()
        set(CMAKE_REQUIRED_FLAGS ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
        set(CMAKE_REQUIRED_LINK_OPTIONS ${CMAKE_CXX_LINK_OPTIONS_PIE} ${link_layout} -Wl,-z,pack-relative-relocs)
        check_cxx_source_runs("
static int target;
// In data, so its value is the relocated address only once start-up has
// applied the packed relocations; volatile, so it is read at run time.
static int *volatile pointer = &target;
int main() { return pointer == &target ? 0 : 1; }
" ONETWO_PACKED_RELOCS_RUN)
        unset(CMAKE_REQUIRED_FLAGS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(NOT ONETWO_PACKED_RELOCS_RUN)
            set(packed_reason "${ONETWO_C_LIBRARY}'s start-up does not apply them")
        endif()
    endif()
    if(packed_reason)
        message(STATUS "Relative relocations not packed: ${packed_reason}")
    else()
        add_link_options(-Wl,-z,pack-relative-relocs)
        message(STATUS "Relative relocations packed")
    endif()
elseif(ONETWO_C_LIBRARY STREQUAL "musl")
    message(FATAL_ERROR "musl is linked as a static PIE only, and here ${dynamic_reason}")
else()
    message(STATUS "Linking as a dynamic PIE: ${dynamic_reason}")
endif()
