# Links the program against musl, Debian's musl-dev for the target machine,
# where it is installed: a static PIE that runs on any Linux of its machine,
# whatever C library that system has. Where it is not, the toolchain stays
# as it was (glibc), and ONETWO_MUSL_MISSING says why, which
# cmake/release-hardening.cmake reports. The release preset uses this file
# as its toolchain; linux-cross.cmake includes it, with its compiler set.
#
# Sets ONETWO_C_LIBRARY to musl or glibc.

option(ONETWO_MUSL "Link against musl where it is installed for the target" ON)
# try_compile projects read this file too, and must choose as the build does.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ONETWO_MUSL)
set(ONETWO_C_LIBRARY glibc)
set(ONETWO_MUSL_MISSING "")
if(NOT ONETWO_MUSL)
    set(ONETWO_MUSL_MISSING "ONETWO_MUSL is OFF")
    return()
endif()

# gcc, the C driver, compiles C++ as g++ does, and links no C++ library,
# which the compiler has for glibc alone. A cross build takes the one of its
# triplet (linux-cross.cmake), a native one the system's.
if(ONETWO_TARGET_TRIPLET)
    find_program(ONETWO_MUSL_GCC ${ONETWO_TARGET_TRIPLET}-gcc)
else()
    find_program(ONETWO_MUSL_GCC gcc)
endif()
if(NOT ONETWO_MUSL_GCC)
    set(ONETWO_MUSL_MISSING "no gcc for the target found (Debian: gcc, or gcc-TRIPLET)")
    return()
endif()
set(musl_cxx ${ONETWO_MUSL_GCC})

# Debian names musl's directories after the compiler's triplet with musl
# for gnu: x86_64-linux-musl, arm-linux-musleabihf.
execute_process(COMMAND ${musl_cxx} -dumpmachine
    OUTPUT_VARIABLE gnu_triplet OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "-gnu" "-musl" musl_triplet "${gnu_triplet}")
set(musl_lib /usr/lib/${musl_triplet})
set(musl_include /usr/include/${musl_triplet})
if(NOT EXISTS ${musl_lib}/libc.a OR NOT EXISTS ${musl_lib}/rcrt1.o OR NOT EXISTS ${musl_include}/stdio.h)
    # Debian's name for the machine, for the package to install.
    string(REGEX REPLACE "-.*" "" cpu "${gnu_triplet}")
    set(deb_arch_x86_64 amd64)
    set(deb_arch_aarch64 arm64)
    set(deb_arch_arm armhf)
    if(DEFINED deb_arch_${cpu})
        set(deb_arch ${deb_arch_${cpu}})
    else()
        set(deb_arch ${cpu})
    endif()
    set(ONETWO_MUSL_MISSING
        "no musl for ${gnu_triplet} here (Debian: musl-dev:${deb_arch}, where this Debian has that machine)")
    return()
endif()

# The compiler with musl in place of glibc: musl's headers, then the
# compiler's own (no C++ library's: musl has none, and libstdc++'s headers
# are glibc's); musl's start files (-B) and C library (-L) found before
# glibc's, which gcc's default libraries then name. With no C++ runtime
# nothing can throw: -fno-exceptions makes a throw fail to compile rather
# than to link, and keeps the unwinder out.
execute_process(COMMAND ${musl_cxx} -print-file-name=include
    OUTPUT_VARIABLE compiler_include OUTPUT_STRIP_TRAILING_WHITESPACE)
set(CMAKE_CXX_COMPILER ${musl_cxx}
    -nostdinc -isystem ${musl_include} -isystem ${compiler_include}
    -fno-exceptions -B${musl_lib}/ -L${musl_lib})
set(ONETWO_C_LIBRARY musl)
