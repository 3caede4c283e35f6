# Install rules and the files a release ships: the relocatable archive (a
# Linux tar.gz, a Windows zip), the Debian package, the RPM, the source
# release and SHA256SUMS, all made by the `dist` target in the build tree.
# Every one of them must come out bit for bit the same from the same
# sources, wherever, whenever and by whomever it is built.

# What dist makes: any of archive (the tar.gz or zip), deb, rpm, msi (the
# Windows installer, made from the zip) and source (the source release).
# Each preset that ships says which.
set(ONETWO_DIST archive CACHE STRING "What the dist target makes: archive, deb, rpm, msi, source")
foreach(kind IN LISTS ONETWO_DIST)
    if(NOT kind MATCHES "^(archive|deb|rpm|msi|source)$")
        message(FATAL_ERROR "ONETWO_DIST: '${kind}' is none of archive, deb, rpm, msi, source")
    endif()
endforeach()
if("msi" IN_LIST ONETWO_DIST AND NOT (WIN32 AND "archive" IN_LIST ONETWO_DIST))
    message(FATAL_ERROR "ONETWO_DIST: the MSI is made from the Windows zip: a Windows build with archive too")
endif()
# The RPM carries a static program alone (below): a build that fell back
# to glibc (cmake/release-hardening.cmake) makes none.
if("rpm" IN_LIST ONETWO_DIST AND ONETWO_C_LIBRARY STREQUAL "glibc")
    message(STATUS "ONETWO_DIST: no RPM: the program is linked against glibc, which an RPM built here cannot name")
    list(REMOVE_ITEM ONETWO_DIST rpm)
endif()

# Writes CONTENT to FILE only when it differs, so that what is made from
# FILE is not made again at every configure.
function(onetwo_write_if_changed file content)
    set(old "")
    if(EXISTS ${file})
        file(READ ${file} old)
    endif()
    if(NOT old STREQUAL content)
        file(WRITE ${file} "${content}")
    endif()
endfunction()

# The mode of the directories that installing makes. CMake makes them with
# it but the umask still takes its bits off, so the packages fix their
# directories' modes from it again: the archives in their staging tree
# (packaging/directory-modes.cmake), the RPM in its file list.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

set(CPACK_PACKAGE_VENDOR "The onetwo authors")

# Where users reach the project, and who made the packages: a release names
# them in the environment, which every preset passes on at each configure
# (cmake/presets/flags.json), or a plain build with -D. An empty one is left
# out of every file, as no package may name an address that reaches no one;
# the packages' maintainer has a fallback (cmake/maintainer.cmake).
set(ONETWO_HOMEPAGE "" CACHE STRING
    "The project's home page, a URL: the packages' Homepage and URL, the manual page's and the READMEs', the MSI's in Add or Remove Programs; empty: none")
set(ONETWO_BUG_ADDRESS "" CACHE STRING
    "Where to report a bug, a URL or an e-mail address: the manual page's REPORTING BUGS, the READMEs', Debian's Upstream-Contact, the MSI's help link (mailto: for an address); empty: none")
set(ONETWO_MAINTAINER "" CACHE STRING
    "Who made the packages, 'Name <address>': the Debian package's Maintainer, the RPM's Packager, their changelogs' signer; empty: DEBFULLNAME <DEBEMAIL>")
include(${CMAKE_CURRENT_LIST_DIR}/maintainer.cmake)
set(onetwo_maintainer "")
if("deb" IN_LIST ONETWO_DIST OR "rpm" IN_LIST ONETWO_DIST OR NOT ONETWO_MAINTAINER STREQUAL "")
    onetwo_maintainer(onetwo_maintainer "${ONETWO_MAINTAINER}")
    if(onetwo_maintainer STREQUAL ONETWO_UNRELEASED_MAINTAINER)
        message(STATUS "Packages: no maintainer named (ONETWO_MAINTAINER, or DEBFULLNAME and DEBEMAIL): "
            "they name an unreleased build's, ${ONETWO_UNRELEASED_MAINTAINER}")
    endif()
endif()
# The changelogs are signed by the maintainer, or by the authors where none
# is named (the archives have no changelog of their own).
if(onetwo_maintainer STREQUAL "")
    set(CPACK_PACKAGE_CONTACT "${CPACK_PACKAGE_VENDOR}")
else()
    set(CPACK_PACKAGE_CONTACT "${onetwo_maintainer}")
endif()
# Where to report a bug and the home page, in the manual page's REPORTING
# BUGS and in the READMEs, which say the same in plain text, a line each:
# an indented block in the archive's README is a command to paste.
string(REPLACE "\\" "\\e" bug_address "${ONETWO_BUG_ADDRESS}")
string(REPLACE "\\" "\\e" homepage "${ONETWO_HOMEPAGE}")
if(NOT bug_address STREQUAL "")
    set(ONETWO_MAN_REPORTING_BUGS "Report a bug to\n.BR ${bug_address} .")
    set(ONETWO_CONTACT_TEXT "Report a bug to ${ONETWO_BUG_ADDRESS}.")
else()
    set(ONETWO_MAN_REPORTING_BUGS "This build of onetwo names no address for bug reports:\nreport a bug to whoever gave you this copy.")
    set(ONETWO_CONTACT_TEXT "This build of onetwo names no address for bug reports: report a bug to\nwhoever gave you this copy.")
endif()
if(NOT homepage STREQUAL "")
    string(APPEND ONETWO_MAN_REPORTING_BUGS "\n.PP\nThe home page of onetwo is\n.BR ${homepage} .")
    string(APPEND ONETWO_CONTACT_TEXT "\n\nThe home page of onetwo is ${ONETWO_HOMEPAGE}.")
endif()
# This version's day and the Debian changelog, from NEWS.md.
include(${CMAKE_CURRENT_LIST_DIR}/release-notes.cmake)

# The manual page states the version and the release date.
configure_file(doc/onetwo.1.in onetwo.1 @ONLY)

# The plain install and the archives. The Debian package takes the program
# alone from here: it carries the license as its copyright file and the
# manual page compressed, below.
if(WIN32)
    # A Windows zip keeps the exe and its documents side by side: a README of
    # its own for Windows users, the license and the release notes, as texts
    # that Notepad on any Windows opens and shows right, with a .txt name and
    # CR LF line ends.
    install(TARGETS onetwo RUNTIME DESTINATION . COMPONENT program)
    # The README names the build it is in: one zip's exe is not the other's.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(ONETWO_WINDOWS_TITLE "onetwo ${PROJECT_VERSION} for Windows on 32-bit x86")
        string(JOIN "\n" ONETWO_WINDOWS_MACHINE_TEXT
            "This is the build for 32-bit x86 (${PROJECT_NAME}-${PROJECT_VERSION}-Windows-x86.zip)."
            "It runs on 32-bit and 64-bit Windows on x86 and x64 processors, and on"
            "Windows 10 and 11 on ARM, which emulate 32-bit x86.")
    else()
        set(ONETWO_WINDOWS_TITLE "onetwo ${PROJECT_VERSION} for Windows on x64")
        string(JOIN "\n" ONETWO_WINDOWS_MACHINE_TEXT
            "This is the build for x64, 64-bit (${PROJECT_NAME}-${PROJECT_VERSION}-Windows-x64.zip)."
            "It runs on 64-bit Windows on x64 processors, and on Windows 11 on ARM,"
            "which emulates x64. Windows 10 on ARM emulates 32-bit x86 only: there,"
            "take the x86 build, ${PROJECT_NAME}-${PROJECT_VERSION}-Windows-x86.zip.")
    endif()
    string(REGEX REPLACE "." "=" ONETWO_WINDOWS_TITLE_RULE "${ONETWO_WINDOWS_TITLE}")
    # Where the release has the MSI too, which to take, and how to install
    # and remove it.
    set(ONETWO_WINDOWS_MSI_TEXT "")
    if("msi" IN_LIST ONETWO_DIST)
        if(CMAKE_SIZEOF_VOID_P EQUAL 4)
            set(msi_machine x86)
            set(msi_folder "the 32-bit Program Files folder (on 64-bit\nWindows, C:\\Program Files (x86)\\onetwo)")
            set(msi_view 32)
        else()
            set(msi_machine x64)
            set(msi_folder "C:\\Program Files\\onetwo")
            set(msi_view 64)
        endif()
        # The line that removes whichever version is installed: it finds
        # the product's entry in Add or Remove Programs by its name, whose
        # key is the product code, in the registry view Windows Installer
        # writes it in (a 32-bit product's in the 32-bit one), and gives
        # that code to msiexec. README.md gives the same line.
        string(CONFIGURE [=[for /f "delims=" %k in ('reg query HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall /reg:@msi_view@') do @for /f "tokens=2*" %a in ('reg query "%k" /v DisplayName /reg:@msi_view@ 2^>nul') do @if "%b"=="onetwo (@msi_machine@)" msiexec /x %~nxk]=]
            msi_remove_line @ONLY)
        set(msi_name ${PROJECT_NAME}-${PROJECT_VERSION}-Windows-${msi_machine}.msi)
        string(JOIN "\n" ONETWO_WINDOWS_MSI_TEXT
            "" ""
            "The release has this build twice: this zip, for those who want no"
            "installer, and an installer, ${msi_name}, which installs"
            "these files for every user into ${msi_folder},"
            "and adds that folder to the system PATH, so that onetwo runs from any"
            "new command prompt. A newer one replaces an older one. Install it"
            "from cmd with"
            ""
            "    msiexec /i ${msi_name}"
            ""
            "or by opening it. To remove it, whichever version is installed,"
            "uninstall \"onetwo (${msi_machine})\" in Add or Remove Programs, or paste"
            "this line into cmd, which finds it there by that name and gives its"
            "product code to msiexec:"
            ""
            "    ${msi_remove_line}")
    endif()
    configure_file(packaging/windows-README.txt windows-README.txt @ONLY)
    set(windows_texts
        ${PROJECT_BINARY_DIR}/windows-README.txt README.txt
        ${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt
        ${PROJECT_SOURCE_DIR}/NEWS.md NEWS.txt)
    while(windows_texts)
        list(POP_FRONT windows_texts source name)
        file(READ ${source} text)
        string(REPLACE "\r\n" "\n" text "${text}")
        string(REPLACE "\n" "\r\n" text "${text}")
        onetwo_write_if_changed(${PROJECT_BINARY_DIR}/windows/${name} "${text}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        install(FILES ${PROJECT_BINARY_DIR}/windows/${name} DESTINATION . COMPONENT documents)
    endwhile()
else()
    install(TARGETS onetwo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
    # Stripping leaves the compilers' version strings in .comment, which the
    # program never reads.
    if(CMAKE_OBJCOPY)
        install(CODE "execute_process(
            COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:onetwo>\"
            COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT program)
    endif()
    install(FILES ${PROJECT_BINARY_DIR}/onetwo.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT documents)
    install(FILES LICENSE NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)
endif()

# The copyright holder and the terms, from LICENSE: for Debian's copyright
# file and the Windows exe's version resource.
file(READ LICENSE license_text)
if(NOT license_text MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(Permission is hereby granted.*)$")
    message(FATAL_ERROR "LICENSE: no copyright line followed by the MIT terms")
endif()
set(ONETWO_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" ONETWO_LICENSE_TERMS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# Lines of a Debian description hold at most 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "onetwo writes the line 1 and then the line 2 to standard output and exits."
    "It reads no input and ignores its arguments. Its exit status tells whether"
    "both lines reached standard output: a closed, read-only or full standard"
    "output makes it exit 1, with no message.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# The processor that the program runs on. A Windows build is named by its
# pointer size: CMAKE_SYSTEM_PROCESSOR is the host's there, AMD64 for a 32-bit
# Visual Studio build too.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(CPACK_SYSTEM_NAME Windows-x86)
    else()
        set(CPACK_SYSTEM_NAME Windows-x64)
    endif()
    set(ONETWO_ARCHIVE_GENERATOR ZIP)
    set(archive_extension zip)
else()
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
    # A release build is static against musl and runs on any Linux of its
    # machine; one that fell back to glibc (cmake/release-hardening.cmake)
    # needs the system's, and says so in its name and top directory.
    if(ONETWO_C_LIBRARY STREQUAL "glibc")
        string(APPEND CPACK_SYSTEM_NAME -glibc)
    endif()
    set(ONETWO_ARCHIVE_GENERATOR TGZ)
    set(archive_extension tar.gz)
endif()
set(ONETWO_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(ONETWO_ARCHIVE ${ONETWO_ARCHIVE_NAME}.${archive_extension})
set(CPACK_PACKAGE_FILE_NAME ${ONETWO_ARCHIVE_NAME})
set(CPACK_STRIP_FILES ON)
# Entries owned by root, whoever packs them. CPack honours this from 4.3 on;
# before that it records the builder, so dist packs the archive under
# fakeroot, to which every file belongs to root.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)
# An archive made component by component lists its files sorted, not in the
# order the file system happens to give; one archive holds them all.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program documents)
if(NOT WIN32)
    # The Linux archive's own README, at its top: what it is, and how to
    # verify, install and remove it. Only in the archive: installed, it
    # would be /usr/local/README.
    set(ONETWO_ARCHIVE_TITLE "onetwo ${PROJECT_VERSION} for Linux on ${CMAKE_SYSTEM_PROCESSOR}")
    string(REGEX REPLACE "." "=" ONETWO_ARCHIVE_TITLE_RULE "${ONETWO_ARCHIVE_TITLE}")
    # What the program needs of the system: a dynamic one, glibc and its
    # loader, in the versions it was linked with, which only the program can
    # tell; a static one, nothing.
    if(ONETWO_STATIC_PIE AND ONETWO_HAVE_STATIC_PIE)
        set(ONETWO_ARCHIVE_NEEDS "Its program is linked statically and needs no library of the system.")
    else()
        string(CONCAT ONETWO_ARCHIVE_NEEDS
            "This build's program is linked against the GNU C library, glibc, and runs\n"
            "only on a system that has it: glibc's program loader, and a glibc at least\n"
            "as new as the newest GLIBC_ version that objdump -T bin/onetwo names.")
    endif()
    configure_file(packaging/archive-README.in archive/README @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/archive/README DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
    list(APPEND CPACK_COMPONENTS_ALL archive)
endif()
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ONETWO_RELEASE_EPOCH ${ONETWO_RELEASE_EPOCH})
set(CPACK_ONETWO_DIRECTORY_MODES_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/directory-modes.cmake)
# What differs between the generators, read by cpack for each of them.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-generator.cmake)

# Files that the distributions' packages carry compressed, as their policies
# want: as hard as gzip can, and with -n no name or time in the header.
set(compressed "")
if("deb" IN_LIST ONETWO_DIST OR "rpm" IN_LIST ONETWO_DIST)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/onetwo.1)
endif()

# The Debian package, built on a Debian system as Debian builds its own:
# the program linked against the machine's shared C library, its Depends
# computed by dpkg-shlibdeps from what the binary uses. A cross build
# (cmake/toolchains/linux-cross.cmake) makes the package of its target
# machine: the compiler and its glibc are the cross toolchain's, built from
# the same glibc release as that machine's libc6, and the symbol versions
# the program needs are read from the binary; dpkg-shlibdeps maps them to
# a Depends through the machine's own libc6, installed beside the system's
# by dpkg multiarch, and never through the cross toolchain's copy, which
# no system of that machine has.
if("deb" IN_LIST ONETWO_DIST)
    if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
        message(FATAL_ERROR "ONETWO_DIST: a Debian package is made by a Linux build only")
    endif()
    # A shipping preset that this host cannot make says so before anything
    # else fails for it.
    include(${PROJECT_SOURCE_DIR}/tests/release-promises.cmake)
    if(promised_left_out)
        message(FATAL_ERROR "${preset}: left out on this host: ${promised_why}")
    endif()
    find_program(DPKG_QUERY_EXECUTABLE dpkg-query)
    find_program(DPKG_ARCHITECTURE_EXECUTABLE dpkg-architecture)
    if(NOT DPKG_QUERY_EXECUTABLE OR NOT DPKG_ARCHITECTURE_EXECUTABLE)
        message(FATAL_ERROR "ONETWO_DIST: the Debian package needs dpkg-query and dpkg-architecture (Debian: dpkg-dev)")
    endif()
    # Debian's name for the compiler's target machine: dpkg's own table.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
        OUTPUT_VARIABLE deb_gnu_type OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND ${DPKG_ARCHITECTURE_EXECUTABLE} --host-type ${deb_gnu_type} --query DEB_HOST_ARCH
        OUTPUT_VARIABLE ONETWO_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    # dpkg-shlibdeps reads the C library of that machine that dpkg installed.
    execute_process(COMMAND ${DPKG_QUERY_EXECUTABLE} --show --showformat=\${db:Status-Abbrev} libc6:${ONETWO_DEB_ARCH}
        OUTPUT_VARIABLE libc6_status RESULT_VARIABLE libc6_missing ERROR_QUIET)
    if(libc6_missing OR NOT libc6_status MATCHES "^ii")
        message(FATAL_ERROR "ONETWO_DIST: the Debian package for ${ONETWO_DEB_ARCH} takes its Depends from "
            "libc6:${ONETWO_DEB_ARCH}, which is not installed (dpkg --add-architecture ${ONETWO_DEB_ARCH}; "
            "tools/install-deps test installs it)")
    endif()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ONETWO_DEB_ARCH})
    # What dpkg-shlibdeps, run by CPack, takes for the machine it computes for.
    set(CPACK_ONETWO_DEB_HOST_ARCH ${ONETWO_DEB_ARCH})
    message(STATUS "Debian package: ${ONETWO_DEB_ARCH}, Depends from libc6:${ONETWO_DEB_ARCH}")
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(CPACK_DEBIAN_FILE_NAME
        ${PROJECT_NAME}_${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}_${ONETWO_DEB_ARCH}.deb)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${onetwo_maintainer}")
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ONETWO_HOMEPAGE}")
    # Control files with the modes Debian's policy gives them. The package's
    # three members keep the modes that the umask gave them when CPack wrote
    # them out, so dist runs it under umask 022, as dpkg-deb's 0644.
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_ONETWO_DEBIAN_COMPONENTS program debian)

    # Debian's copyright file in its machine-readable form, holding the text
    # of LICENSE; the changelog that every Debian package carries, made from
    # NEWS.md. A field's continuation lines start with a space; an empty one
    # is " .".
    string(REGEX REPLACE "\n\n" "\n.\n" license_text "${ONETWO_LICENSE_TERMS}")
    string(REGEX REPLACE "\n" "\n " ONETWO_LICENSE_TEXT " ${license_text}")
    set(debian_dir ${PROJECT_BINARY_DIR}/debian)
    # Upstream-Contact, where one is named: the bug address, or the home page.
    set(ONETWO_UPSTREAM_CONTACT "")
    foreach(contact IN ITEMS "${ONETWO_BUG_ADDRESS}" "${ONETWO_HOMEPAGE}")
        if(NOT contact STREQUAL "")
            set(ONETWO_UPSTREAM_CONTACT "\nUpstream-Contact: ${contact}")
            break()
        endif()
    endforeach()
    configure_file(packaging/copyright.in ${debian_dir}/copyright @ONLY)
    onetwo_write_if_changed(${debian_dir}/changelog.Debian "${ONETWO_DEBIAN_CHANGELOG}")

    list(APPEND compressed ${debian_dir}/changelog.Debian)

    # Only in the Debian package: EXCLUDE_FROM_ALL keeps these out of a plain
    # install and of the archives.
    install(FILES ${PROJECT_BINARY_DIR}/onetwo.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
    # Its one override is for the first release alone (the file says why):
    # on a changelog of more entries it would match nothing, which lintian
    # reports as a stale override.
    if(ONETWO_RELEASE_COUNT EQUAL 1)
        install(FILES packaging/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
            RENAME ${PROJECT_NAME}
            COMPONENT debian EXCLUDE_FROM_ALL)
    endif()
endif()

# The RPM, for Fedora, RHEL, openSUSE and the like. Built here, it cannot
# compute another distribution's library dependencies, so it carries the
# static program that needs none (a build that fell back to glibc makes
# none, above). rpmbuild writes the build time and host into the package:
# the macros below make them the release's and fixed.
if("rpm" IN_LIST ONETWO_DIST)
    find_program(RPMBUILD_EXECUTABLE rpmbuild)
    if(NOT RPMBUILD_EXECUTABLE)
        message(FATAL_ERROR "ONETWO_DIST: the RPM needs rpmbuild (Debian: rpm)")
    endif()
    set(CPACK_RPM_PACKAGE_RELEASE 1)
    set(CPACK_RPM_PACKAGE_LICENSE MIT)
    set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
    set(CPACK_RPM_PACKAGE_URL "${ONETWO_HOMEPAGE}")
    # The machine as RPM systems name it, in the header and the file name;
    # CPack has rpmbuild build for it (--target). 32-bit ARM hard-float is
    # armv7hl there.
    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "armhf")
        set(CPACK_RPM_PACKAGE_ARCHITECTURE armv7hl)
    endif()
    set(CPACK_RPM_FILE_NAME
        ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE}.${CPACK_RPM_PACKAGE_ARCHITECTURE}.rpm)
    set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm/changelog)
    onetwo_write_if_changed(${CPACK_RPM_CHANGELOG_FILE} "${ONETWO_RPM_CHANGELOG}")
    set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    # rpmbuild would read the program's needs from its ELF headers, and take
    # a static PIE's hash table for a need of the dynamic loader's.
    set(CPACK_RPM_PACKAGE_AUTOREQ NO)
    # The package's own directory gets its mode from the file list, not from
    # the one the umask left in the staging tree.
    set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
    # The program and the RPM's own documents: the manual page compressed as
    # RPM systems keep it, the release notes, and the license where RPM
    # systems keep licenses, marked %license, not %doc as rpmbuild marks
    # everything under /usr/share/doc: rpm -qL lists it, and an install
    # with --excludedocs, as container images make, keeps it.
    set(CPACK_ONETWO_RPM_COMPONENTS program rpm)
    install(FILES ${PROJECT_BINARY_DIR}/onetwo.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT rpm EXCLUDE_FROM_ALL)
    install(FILES NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT rpm EXCLUDE_FROM_ALL)
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}
        COMPONENT rpm EXCLUDE_FROM_ALL)
    set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${PROJECT_NAME}/LICENSE")
    # The system's own directories stay the system's.
    set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        /usr/share/licenses
        /usr/share/man /usr/share/man/man1)
    # The packager, and no build-id links under /usr/lib/.build-id, which
    # would be the package's own directories there.
    string(JOIN "\n" CPACK_RPM_SPEC_MORE_DEFINE
        "%define packager ${onetwo_maintainer}"
        "%define _build_id_links none"
        "%define _buildhost reproducible"
        "%define use_source_date_epoch_as_buildtime 1"
        "%define clamp_mtime_to_source_date_epoch 1"
        "%define source_date_epoch_from_changelog 0")
    # rpmbuild's scripts after the install strip the program again with the
    # host's strip and objdump, which do not know another machine's ELF:
    # they get the target's, which CPack has stripped it with already.
    if(NOT CMAKE_STRIP OR NOT CMAKE_OBJDUMP)
        message(FATAL_ERROR "ONETWO_DIST: the RPM needs the target's strip and objdump")
    endif()
    string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\n"
        "%define __strip ${CMAKE_STRIP}\n"
        "%define __objdump ${CMAKE_OBJDUMP}")
endif()

if(compressed)
    find_program(GZIP_EXECUTABLE gzip REQUIRED)
    set(compressed_files "")
    foreach(file IN LISTS compressed)
        # Written aside and renamed, so that a failed gzip leaves no file
        # that the next build would take for done.
        add_custom_command(OUTPUT ${file}.gz
            COMMAND sh -c "\"$0\" -n -9 -c \"$1\" >\"$1.gz.new\" && mv \"$1.gz.new\" \"$1.gz\"" ${GZIP_EXECUTABLE} ${file}
            DEPENDS ${file}
            VERBATIM)
        list(APPEND compressed_files ${file}.gz)
    endforeach()
    add_custom_target(compressed-files DEPENDS ${compressed_files})
endif()

include(CPack)
# CPack also writes a configuration for a source package of its own, which
# would pack whatever lies in the tree, build trees included, and offers it
# as a package_source target. The source release below is the only one: a
# target is made only where the file exists.
file(REMOVE ${CPACK_SOURCE_OUTPUT_CONFIG_FILE})

# The source release: the files that git tracks, as they are in the work
# tree, so that it holds exactly what this build was made from; in an
# unpacked source release, the files its MANIFEST lists.
set(ONETWO_SOURCE_RELEASE ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
# The command that makes it, given -D OUTPUT=... before -P; the release
# checks make one of their own with it.
set(ONETWO_SOURCE_RELEASE_COMMAND ${CMAKE_COMMAND}
    -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
    -D TOP_DIRECTORY=${PROJECT_NAME}-${PROJECT_VERSION}
    -D EPOCH=${ONETWO_RELEASE_EPOCH})
set(ONETWO_SOURCE_RELEASE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/source-release.cmake)

# dist: every file this build ships, made afresh, then SHA256SUMS of exactly
# those. Names are kept relative to the build tree.
set(ONETWO_DIST_FILES "")
set(dist_commands "")
set(cpack_config ${CMAKE_CPACK_COMMAND} -C $<CONFIG> --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
set(cpack ${cpack_config} -B ${PROJECT_BINARY_DIR})
if("archive" IN_LIST ONETWO_DIST)
    list(APPEND ONETWO_DIST_FILES ${ONETWO_ARCHIVE})
    set(cpack_archive ${cpack} -G ${ONETWO_ARCHIVE_GENERATOR})
    if(CMAKE_VERSION VERSION_LESS 4.3 AND NOT CMAKE_HOST_WIN32)
        find_program(FAKEROOT_EXECUTABLE fakeroot)
        if(FAKEROOT_EXECUTABLE)
            list(PREPEND cpack_archive ${FAKEROOT_EXECUTABLE} --)
        else()
            set(cpack_archive ${CMAKE_COMMAND} -E echo
                "dist: the archive needs fakeroot with CMake before 4.3, or it would name you as the owner of its files (Debian: fakeroot)"
                COMMAND ${CMAKE_COMMAND} -E false)
        endif()
    endif()
    list(APPEND dist_commands COMMAND ${cpack_archive})
endif()
if("deb" IN_LIST ONETWO_DIST)
    list(APPEND ONETWO_DIST_FILES ${CPACK_DEBIAN_FILE_NAME})
    list(APPEND dist_commands COMMAND sh -c "umask 022 && exec \"$@\"" sh ${cpack} -G DEB)
endif()
if("rpm" IN_LIST ONETWO_DIST)
    list(APPEND ONETWO_DIST_FILES ${CPACK_RPM_FILE_NAME})
    # Made aside: rpmbuild cannot work in a path with a space.
    list(APPEND dist_commands COMMAND ${PROJECT_SOURCE_DIR}/packaging/make-rpm
        ${PROJECT_BINARY_DIR} ${CPACK_RPM_FILE_NAME} ${cpack_config} -G RPM)
endif()
# The Windows installer, from the zip just made, by the script that
# tools/release runs again on the zip with the signed exe: what it needs to
# know beyond the zip is written here for both.
if("msi" IN_LIST ONETWO_DIST)
    foreach(tool IN ITEMS wixl msibuild faketime)
        find_program(msi_tool ${tool} NO_CACHE)
        if(NOT msi_tool)
            message(FATAL_ERROR "ONETWO_DIST: the MSI needs wixl, msibuild and faketime (Debian: wixl msitools faketime)")
        endif()
        unset(msi_tool)
    endforeach()
    string(REGEX REPLACE "^Windows-" "" msi_machine ${CPACK_SYSTEM_NAME})
    set(ONETWO_MSI ${ONETWO_ARCHIVE_NAME}.msi)
    set(ONETWO_MSI_SETTINGS ${PROJECT_BINARY_DIR}/msi/settings.cmake)
    onetwo_write_if_changed(${ONETWO_MSI_SETTINGS} "# What packaging/make-msi.cmake makes this build's MSI with.
set(VERSION ${PROJECT_VERSION})
set(MACHINE ${msi_machine})
set([==[PUBLISHER]==] [==[${CPACK_PACKAGE_VENDOR}]==])
set(EPOCH ${ONETWO_RELEASE_EPOCH})
set([==[WINDRES]==] [==[${CMAKE_RC_COMPILER}]==])
set([==[HOMEPAGE]==] [==[${ONETWO_HOMEPAGE}]==])
set([==[BUG_ADDRESS]==] [==[${ONETWO_BUG_ADDRESS}]==])
")
    list(APPEND ONETWO_DIST_FILES ${ONETWO_MSI})
    list(APPEND dist_commands COMMAND ${CMAKE_COMMAND} -D SETTINGS=${ONETWO_MSI_SETTINGS}
        -D ZIP=${PROJECT_BINARY_DIR}/${ONETWO_ARCHIVE} -D OUTPUT=${PROJECT_BINARY_DIR}/${ONETWO_MSI}
        -P ${PROJECT_SOURCE_DIR}/packaging/make-msi.cmake)
endif()
if("source" IN_LIST ONETWO_DIST)
    list(APPEND ONETWO_DIST_FILES ${ONETWO_SOURCE_RELEASE})
    list(APPEND dist_commands COMMAND ${ONETWO_SOURCE_RELEASE_COMMAND}
        -D OUTPUT=${PROJECT_BINARY_DIR}/${ONETWO_SOURCE_RELEASE} -P ${ONETWO_SOURCE_RELEASE_SCRIPT})
endif()
if(NOT ONETWO_DIST_FILES)
    message(FATAL_ERROR "ONETWO_DIST names nothing to make")
endif()
list(JOIN ONETWO_DIST_FILES "," dist_files_argument)
list(JOIN ONETWO_DIST_FILES ", " dist_files_text)
add_custom_target(dist
    ${dist_commands}
    COMMAND ${CMAKE_COMMAND} -D DIRECTORY=${PROJECT_BINARY_DIR} -D FILES=${dist_files_argument}
        -P ${PROJECT_SOURCE_DIR}/packaging/write-checksums.cmake
    COMMENT "Making the release files: ${dist_files_text} and SHA256SUMS"
    VERBATIM)
add_dependencies(dist onetwo)
if(TARGET compressed-files)
    add_dependencies(dist compressed-files)
endif()
