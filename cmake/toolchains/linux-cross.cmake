# Cross-builds the Linux program for another machine with a Debian cross
# compiler, and runs it under qemu's user-mode emulator where that is
# installed. The machine comes from the GNU target triplet in the cache
# variable ONETWO_TARGET_TRIPLET (aarch64-linux-gnu, arm-linux-gnueabihf,
# riscv64-linux-gnu, s390x-linux-gnu, ...), which each preset sets. The
# program is linked against that machine's musl where it is installed
# (musl.cmake), and against its glibc otherwise.

set(ONETWO_TARGET_TRIPLET "" CACHE STRING "GNU triplet of the target, such as aarch64-linux-gnu")
if(NOT ONETWO_TARGET_TRIPLET MATCHES "^([^-]+)-linux-(gnu[a-z]*)$")
    message(FATAL_ERROR
        "ONETWO_TARGET_TRIPLET must name a Linux GNU target, such as aarch64-linux-gnu "
        "(got '${ONETWO_TARGET_TRIPLET}')")
endif()
set(cpu ${CMAKE_MATCH_1})
set(abi ${CMAKE_MATCH_2})

set(CMAKE_SYSTEM_NAME Linux)
# The machine name that packages carry. 32-bit ARM says its float ABI, as
# a soft-float system cannot run a hard-float program; qemu calls it arm.
if(cpu STREQUAL "arm" AND abi STREQUAL "gnueabihf")
    set(CMAKE_SYSTEM_PROCESSOR armhf)
else()
    set(CMAKE_SYSTEM_PROCESSOR ${cpu})
endif()

# try_compile projects get the triplet too, or they would not find the
# compiler.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONETWO_TARGET_TRIPLET)

# Debian's package is named after the triplet: g++-aarch64-linux-gnu.
find_program(ONETWO_CROSS_CXX ${ONETWO_TARGET_TRIPLET}-g++)
if(NOT ONETWO_CROSS_CXX)
    message(FATAL_ERROR
        "The ${CMAKE_SYSTEM_PROCESSOR} build needs the cross compiler "
        "(Debian: g++-${ONETWO_TARGET_TRIPLET})")
endif()
set(CMAKE_CXX_COMPILER ${ONETWO_CROSS_CXX})
# The binutils of the same triplet, for stripping the program (rpmbuild's
# scripts take objdump too). CMake would take them from a g++'s prefix, but
# not from the gcc that musl.cmake names as the C++ compiler.
find_program(CMAKE_STRIP ${ONETWO_TARGET_TRIPLET}-strip)
find_program(CMAKE_OBJCOPY ${ONETWO_TARGET_TRIPLET}-objcopy)
find_program(CMAKE_OBJDUMP ${ONETWO_TARGET_TRIPLET}-objdump)

# The target's library root (/usr/aarch64-linux-gnu) holds the directory of
# the compiler's C library.
include(${CMAKE_CURRENT_LIST_DIR}/find-root.cmake)
onetwo_find_root(${ONETWO_CROSS_CXX} libc.so.6 target_root)

# Without qemu the program still builds; tests/ says it registers no cases.
# A dynamic build finds its loader and libraries under the library root (-L).
find_program(ONETWO_QEMU qemu-${cpu})
if(ONETWO_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ONETWO_QEMU} -L ${target_root})
elseif(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
    message(STATUS "qemu-${cpu} not found (Debian: qemu-user): the program cannot be run here")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
