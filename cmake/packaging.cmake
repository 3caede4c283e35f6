# Install rules and the packages made from them: the relocatable archive
# (Linux tar.gz, Windows zip), the Debian package and the source release.
# Every one of them must come out bit for bit the same from the same sources,
# wherever and whenever it is built. CPack's archives record the owner of
# the files it packs, the builder: release builds are made as root, and
# the checks refuse an archive whose files another user owns.

# Directories get fixed modes, not whatever the builder's umask leaves.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

# The plain install and the archives. The Debian package takes the program
# alone from here: it carries the license as its copyright file and the
# manual page compressed, below.
if(WIN32)
    # A Windows zip keeps the exe, the README and the license side by side.
    install(TARGETS onetwo RUNTIME DESTINATION . COMPONENT program)
    install(FILES README.md LICENSE DESTINATION . COMPONENT documents)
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
    install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)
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

# The release date as seconds since 1970 (UTC midnight), the time stamp that
# packages give their files when the builder sets no SOURCE_DATE_EPOCH.
if(NOT ONETWO_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "ONETWO_RELEASE_DATE must be YYYY-MM-DD, not '${ONETWO_RELEASE_DATE}'")
endif()
# Days from 1970-01-01 in the proleptic Gregorian calendar, counting years
# from March so that the leap day comes last.
math(EXPR year "${CMAKE_MATCH_1}")
math(EXPR month "${CMAKE_MATCH_2}")
math(EXPR day "${CMAKE_MATCH_3}")
if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
else()
    math(EXPR month "${month} - 3")
endif()
math(EXPR days "365 * ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400
                + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
math(EXPR ONETWO_RELEASE_EPOCH "${days} * 86400")
# string(TIMESTAMP) formats the time in SOURCE_DATE_EPOCH: it proves the sum
# above and spells the date as Debian's changelog wants it.
set(caller_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${ONETWO_RELEASE_EPOCH})
string(TIMESTAMP release_date_back "%Y-%m-%d" UTC)
string(TIMESTAMP ONETWO_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(caller_epoch STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
else()
    set(ENV{SOURCE_DATE_EPOCH} "${caller_epoch}")
endif()
if(NOT release_date_back STREQUAL ONETWO_RELEASE_DATE)
    message(FATAL_ERROR "ONETWO_RELEASE_DATE ${ONETWO_RELEASE_DATE} is no day of the calendar")
endif()

set(CPACK_PACKAGE_VENDOR "The onetwo authors")
set(CPACK_PACKAGE_CONTACT "The onetwo authors <onetwo@example.org>")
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
else()
    set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(ONETWO_ARCHIVE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_FILE_NAME ${ONETWO_ARCHIVE_NAME})
set(CPACK_STRIP_FILES ON)
# Entries owned by root, whoever packs them. CPack before 4.3 ignores this
# and records the builder instead, so make releases as root there.
set(CPACK_ARCHIVE_UID 0)
set(CPACK_ARCHIVE_GID 0)
# An archive made component by component lists its files sorted, not in the
# order the file system happens to give; one archive holds them all.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program documents)
set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_ONETWO_RELEASE_EPOCH ${ONETWO_RELEASE_EPOCH})
# What differs between the generators, read by cpack for each of them.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-generator.cmake)

# The Debian package, for Linux builds on a Debian system. dpkg names the
# builder's architecture, so a cross build makes none.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    find_program(DPKG_EXECUTABLE dpkg)
    find_program(GZIP_EXECUTABLE gzip)
endif()
if(DPKG_EXECUTABLE AND GZIP_EXECUTABLE)
    execute_process(COMMAND ${DPKG_EXECUTABLE} --print-architecture
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
    set(ONETWO_DEBIAN_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
    set(CPACK_DEBIAN_FILE_NAME
        ${PROJECT_NAME}_${ONETWO_DEBIAN_VERSION}_${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}.deb)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # Control files with the modes Debian's policy gives them, and the
    # package's members with the mode dpkg-deb gives them.
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-member-modes.cmake)
    set(CPACK_ONETWO_DEBIAN_COMPONENTS program debian)

    # Debian's copyright file in its machine-readable form, holding the text
    # of LICENSE; the changelog that every Debian package carries.
    # A field's continuation lines start with a space; an empty one is " .".
    string(REGEX REPLACE "\n\n" "\n.\n" license_text "${ONETWO_LICENSE_TERMS}")
    string(REGEX REPLACE "\n" "\n " ONETWO_LICENSE_TEXT " ${license_text}")
    configure_file(packaging/copyright.in debian/copyright @ONLY)
    configure_file(packaging/changelog.Debian.in debian/changelog.Debian @ONLY)

    # Debian wants both compressed as hard as gzip can, and gzip -n puts no
    # name or time in the header.
    set(debian_dir ${PROJECT_BINARY_DIR}/debian)
    foreach(file IN ITEMS ${PROJECT_BINARY_DIR}/onetwo.1 ${debian_dir}/changelog.Debian)
        add_custom_command(OUTPUT ${file}.gz
            COMMAND sh -c "\"$0\" -n -9 -c \"$1\" >\"$1.gz\"" ${GZIP_EXECUTABLE} ${file}
            DEPENDS ${file}
            VERBATIM)
    endforeach()
    add_custom_target(debian-files ALL
        DEPENDS ${PROJECT_BINARY_DIR}/onetwo.1.gz ${debian_dir}/changelog.Debian.gz)

    # Only in the Debian package: EXCLUDE_FROM_ALL keeps these out of a plain
    # install and of the archives.
    install(FILES ${PROJECT_BINARY_DIR}/onetwo.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${PROJECT_NAME}
        COMPONENT debian EXCLUDE_FROM_ALL)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT CMAKE_CROSSCOMPILING)
    message(STATUS "dpkg or gzip not found: no Debian package")
endif()

# SHA256SUMS beside the packages, for `sha256sum -c`: after the Debian
# package's member modes are fixed, so its sum is of the final file.
list(APPEND CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/write-checksums.cmake)
include(CPack)

# The source release: the files that git tracks, as they are in the work
# tree, so that it holds exactly what this build was made from. Only a git
# checkout knows which files those are.
set(ONETWO_SOURCE_RELEASE ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
if(EXISTS ${PROJECT_SOURCE_DIR}/.git)
    # The command that makes it, given -D OUTPUT=... before it; the release
    # checks make one of their own with it.
    set(ONETWO_SOURCE_RELEASE_COMMAND ${CMAKE_COMMAND}
        -D SOURCE_DIR=${PROJECT_SOURCE_DIR}
        -D TOP_DIRECTORY=${PROJECT_NAME}-${PROJECT_VERSION}
        -D EPOCH=${ONETWO_RELEASE_EPOCH})
    set(ONETWO_SOURCE_RELEASE_SCRIPT ${PROJECT_SOURCE_DIR}/packaging/source-release.cmake)
    add_custom_target(source-release
        COMMAND ${ONETWO_SOURCE_RELEASE_COMMAND}
            -D OUTPUT=${PROJECT_BINARY_DIR}/${ONETWO_SOURCE_RELEASE}
            -P ${ONETWO_SOURCE_RELEASE_SCRIPT}
        COMMAND ${CMAKE_COMMAND}
            -D DIRECTORY=${PROJECT_BINARY_DIR}
            -D PACKAGES=${PROJECT_BINARY_DIR}/${ONETWO_SOURCE_RELEASE}
            -P ${PROJECT_SOURCE_DIR}/packaging/write-checksums.cmake
        COMMENT "Making the source release ${ONETWO_SOURCE_RELEASE}"
        VERBATIM)
endif()
