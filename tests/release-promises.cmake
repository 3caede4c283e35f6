# What each preset that ships promises, as the README states it: the files
# its dist leaves beside SHA256SUMS, how its program is linked and against
# which C library, the hardening flags every source of the program is
# compiled with, and its fortify level. The release checks hold each build to
# this table and never take these from the build's own settings, so a preset
# that quietly drops a file, musl or a flag fails its own workflow.
#
# Sets preset (the preset this build was configured with, ONETWO_PROMISE,
# or empty for a build of no preset's), promised_files, promised_linkage,
# promised_c_library, promised_compile_flags, promised_fortify and
# promised_why (why this host is promised less than the others, or empty),
# or leaves promised_files empty for a build that is no shipping preset's.
#
# The promise follows the preset, which names itself (cmake/presets/
# flags.json), never the build directory: a packager's plain
# `cmake -S . -B build/release` promises nothing beyond what it makes.

set(ONETWO_PROMISE "" CACHE STRING
    "The preset whose promise the release checks hold this build to; each release preset gives its own name")
set(preset "${ONETWO_PROMISE}")

# Where the promise depends on the host, it depends on the Debian that
# builds: Debian 12 has no musl for riscv64, and its MinGW-w64 headers give
# no fortify level 3.
set(debian_version "")
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release os_release REGEX "^(ID|VERSION_ID)=")
    if("ID=debian" IN_LIST os_release AND os_release MATCHES "VERSION_ID=\"?([0-9]+)")
        set(debian_version ${CMAKE_MATCH_1})
    endif()
endif()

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

if(preset STREQUAL "release")
    set(promised_files onetwo-${v}-Linux-x86_64.tar.gz onetwo-${v}-1.x86_64.rpm onetwo-${v}.tar.gz)
    set(promised_linkage static)
    set(promised_c_library musl)
    set(promised_compile_flags ${x86_flags})
    set(promised_fortify none)
elseif(preset STREQUAL "debian")
    set(promised_files onetwo_${v}-1_amd64.deb)
    set(promised_linkage dynamic)
    set(promised_c_library glibc)
    set(promised_compile_flags ${x86_flags})
    set(promised_fortify 3)
elseif(preset MATCHES "^windows-(x86|x64)$")
    set(promised_files onetwo-${v}-Windows-${CMAKE_MATCH_1}.zip)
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
    if(preset STREQUAL "linux-riscv64" AND debian_version STREQUAL "12")
        # Named for what it needs, apart from the static ones; no RPM, which
        # carries the static program alone.
        set(promised_files onetwo-${v}-Linux-riscv64-glibc.tar.gz)
        set(promised_linkage dynamic)
        set(promised_c_library glibc)
        set(promised_fortify 3)
        set(promised_why "Debian 12 has no musl for riscv64 (musl-dev:riscv64): glibc, dynamic, and no RPM")
    endif()
endif()
