# What each preset that ships promises, as the README states it: the files
# its dist leaves beside SHA256SUMS, how its program is linked and against
# which C library, the hardening flags every source of the program is
# compiled with, and its fortify level. The release checks hold each build to
# this table and never take these from the build's own settings, so a preset
# that quietly drops a file, musl or a flag fails its own workflow.
#
# Included, it sets preset (the preset this build was configured with,
# ONETWO_PROMISE, or empty for a build of no preset's), promised_files,
# promised_linkage, promised_c_library, promised_compile_flags,
# promised_fortify, promised_layout (the Linux program's loaded segments in
# file order, as elf-hardening reads them), promised_max_size (a ceiling in
# bytes on that program as it ships, with headroom for other compilers and C
# libraries: the order of the segments cannot show code padded to 64 KiB
# pages) and promised_why (why this host is promised less than the others,
# or empty), or leaves promised_files empty for a build that is no shipping
# preset's. promised_left_out is TRUE for a shipping preset that makes
# nothing on this host (promised_why says why): tools/release and
# tools/run-tests leave it out, and its configure stops.
#
# Run as a script, it says what every shipping preset promises here, for the
# tools, with the version of NEWS.md's top entry unless PROJECT_VERSION
# gives one:
#
#     cmake [-D PROJECT_VERSION=X.Y.Z] -P tests/release-promises.cmake
#
# prints one line for each on standard output, in the order tools/release
# gathers them: "PRESET ships FILE..." or "PRESET left-out WHY".
#
# The promise follows the preset, which names itself (cmake/presets/
# flags.json), never the build directory: a packager's plain
# `cmake -S . -B build/release` promises nothing beyond what it makes.

# The presets whose files make the release, a Debian package of every
# machine among them.
set(onetwo_shipping_presets release debian debian-arm64 debian-armhf debian-riscv64 debian-s390x
    windows-x86 windows-x64 linux-aarch64 linux-armhf linux-riscv64 linux-s390x)
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_minimum_required(VERSION 3.25)
    if(NOT DEFINED PROJECT_VERSION)
        include(${CMAKE_CURRENT_LIST_DIR}/../cmake/release-notes.cmake)
    endif()
endif()

# Where the promise depends on the host, it depends on the Debian that
# builds: Debian 12 has no musl for riscv64 and no riscv64 at all, and its
# MinGW-w64 headers give no fortify level 3. The s390x package depends on
# what this host could install (below).
include(${CMAKE_CURRENT_LIST_DIR}/debian-version.cmake)

# Sets the variables above for one preset, in the caller's scope.
function(onetwo_promise preset)
    set(v ${PROJECT_VERSION})
    set(x86_flags -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    # -fcf-protection is x86's alone.
    set(cross_flags -fstack-protector-strong -fstack-clash-protection)
    set(promised_why "")
    set(promised_files "")
    set(promised_linkage "")
    set(promised_c_library "")
    set(promised_compile_flags "")
    set(promised_fortify "")
    set(promised_left_out FALSE)
    set(promised_layout "")
    set(promised_max_size "")

    if(preset STREQUAL "release")
        set(promised_files onetwo-${v}-Linux-x86_64.tar.gz onetwo-${v}-1.x86_64.rpm onetwo-${v}.tar.gz)
        set(promised_linkage static)
        set(promised_c_library musl)
        set(promised_compile_flags ${x86_flags})
        set(promised_fortify none)
        # lld's: headers and read-only data, code, data (14,552 bytes as shipped on Debian 12).
        set(promised_layout R,RX,RW)
        set(promised_max_size 32768)
    elseif(preset STREQUAL "debian")
        set(promised_files onetwo_${v}-1_amd64.deb)
        set(promised_linkage dynamic)
        set(promised_c_library glibc)
        set(promised_compile_flags ${x86_flags})
        set(promised_fortify 3)
        # GNU ld's on x86: headers, code, read-only data, data (14,280 bytes).
        set(promised_layout R,RX,R,RW)
        set(promised_max_size 32768)
    elseif(preset MATCHES "^debian-(arm64|armhf|riscv64|s390x)$")
        # Debian's name for the machine, as the package's Architecture says it.
        set(promised_files onetwo_${v}-1_${CMAKE_MATCH_1}.deb)
        set(promised_linkage dynamic)
        set(promised_c_library glibc)
        set(promised_compile_flags ${cross_flags})
        set(promised_fortify 3)
        # GNU ld's default off x86: the headers and read-only data share the
        # code's segment. aarch64 aligns each segment to 64 KiB pages, and so
        # does 32-bit ARM with Debian 13's binutils, so their files hold a page
        # of padding (67,384 bytes for arm64 on Debian 12, 66,976 for armhf on
        # Debian 13).
        set(promised_layout RX,RW)
        if(preset MATCHES "^debian-(arm64|armhf)$")
            set(promised_max_size 98304)
        else()
            set(promised_max_size 32768)
        endif()
        # dpkg-shlibdeps reads the machine's C library from its libc6, which
        # dpkg multiarch must install beside the system's own.
        if(preset STREQUAL "debian-riscv64" AND debian_version STREQUAL "12")
            set(promised_files "")
            set(promised_left_out TRUE)
            set(promised_why "Debian 12 has no riscv64 (libc6:riscv64): no Debian package for riscv64")
        elseif(preset STREQUAL "debian-s390x" AND debian_version STREQUAL "12")
            # Its long-term support carries no s390x, so an up-to-date system's
            # libc6 is newer than any libc6:s390x; and where the two agree (a
            # system without its updates), the dynamic s390x program aborts
            # under Debian 12's qemu: "stack smashing detected".
            set(promised_files "")
            set(promised_left_out TRUE)
            set(promised_why "Debian 12's long-term support has no s390x, and under its qemu the dynamic s390x program aborts: no Debian package for s390x")
        elseif(preset STREQUAL "debian-s390x")
            # A mirror may lack that machine's copy of the current libc6, as the
            # one these checks reach does. The package is made where this host
            # has that machine's libc6 at the system's version, as
            # tools/install-deps installs it where it can.
            execute_process(COMMAND dpkg --print-architecture
                OUTPUT_VARIABLE native_machine OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            set(libc6_versions "")
            foreach(package IN ITEMS libc6:${native_machine} libc6:s390x)
                execute_process(COMMAND dpkg-query -W "-f=\${Version}" ${package}
                    OUTPUT_VARIABLE version RESULT_VARIABLE status ERROR_QUIET)
                if(NOT status EQUAL 0)
                    set(version none)
                endif()
                list(APPEND libc6_versions "${version}")
            endforeach()
            list(GET libc6_versions 0 system_libc6)
            list(GET libc6_versions 1 s390x_libc6)
            if(NOT s390x_libc6 STREQUAL system_libc6)
                set(promised_files "")
                set(promised_left_out TRUE)
                string(CONCAT promised_why "libc6:s390x is ${s390x_libc6} here, not the system's libc6 ${system_libc6} "
                    "(apt could not install it): "
                    "no Debian package for s390x")
            endif()
        endif()
    elseif(preset MATCHES "^windows-(x86|x64)$")
        set(promised_files onetwo-${v}-Windows-${CMAKE_MATCH_1}.zip onetwo-${v}-Windows-${CMAKE_MATCH_1}.msi)
        set(promised_compile_flags -fstack-protector-strong)
        set(promised_fortify 3)
        if(debian_version STREQUAL "12")
            set(promised_fortify 2)
            set(promised_why "Debian 12's MinGW-w64 headers give fortify level 2 at most")
        endif()
    elseif(preset MATCHES "^linux-(aarch64|armhf|riscv64|s390x)$")
        # The RPM names the machine as RPM systems do.
        set(rpm_machine ${CMAKE_MATCH_1})
        if(rpm_machine STREQUAL "armhf")
            set(rpm_machine armv7hl)
        endif()
        set(promised_files onetwo-${v}-Linux-${CMAKE_MATCH_1}.tar.gz onetwo-${v}-1.${rpm_machine}.rpm)
        set(promised_linkage static)
        set(promised_c_library musl)
        set(promised_compile_flags ${cross_flags})
        set(promised_fortify none)
        # lld's, as on x86, but the code shares its first and last 64 KiB page
        # (aarch64 12,864 bytes, armhf 9,824 on Debian 12).
        set(promised_layout R,RX,RW)
        set(promised_max_size 32768)
        if(preset STREQUAL "linux-s390x" AND debian_version STREQUAL "12")
            # LLD 14 cannot link s390x; GNU ld's default puts the headers and
            # read-only data in the executable segment (14,552 bytes).
            set(promised_layout RX,RW)
        endif()
        if(preset STREQUAL "linux-riscv64" AND debian_version STREQUAL "12")
            # Named for what it needs, apart from the static ones; no RPM, which
            # carries the static program alone.
            set(promised_files onetwo-${v}-Linux-riscv64-glibc.tar.gz)
            set(promised_linkage dynamic)
            set(promised_c_library glibc)
            set(promised_fortify 3)
            # GNU ld's default, as on s390x (6,144 bytes).
            set(promised_layout RX,RW)
            set(promised_why "Debian 12 has no musl for riscv64 (musl-dev:riscv64): glibc, dynamic, and no RPM")
        endif()
    endif()
    foreach(name IN ITEMS preset promised_files promised_linkage promised_c_library promised_compile_flags
            promised_fortify promised_layout promised_max_size promised_why promised_left_out)
        set(${name} "${${name}}" PARENT_SCOPE)
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    foreach(shipping_preset IN LISTS onetwo_shipping_presets)
        onetwo_promise(${shipping_preset})
        if(promised_left_out)
            set(line "${shipping_preset} left-out ${promised_why}")
        elseif(NOT promised_files)
            message(FATAL_ERROR "${shipping_preset} ships, but its promise names no file")
        else()
            string(JOIN " " files ${promised_files})
            set(line "${shipping_preset} ships ${files}")
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")
    endforeach()
else()
    set(ONETWO_PROMISE "" CACHE STRING
        "The preset whose promise the release checks hold this build to; each release preset gives its own name")
    onetwo_promise("${ONETWO_PROMISE}")
endif()
