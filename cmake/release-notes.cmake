# NEWS.md is the one source of each release's date and of the Debian
# changelog's history. Sets, for project()'s version:
#
#   ONETWO_RELEASE_DATE     its day, YYYY-MM-DD
#   ONETWO_RELEASE_EPOCH    that day's midnight UTC, in seconds since 1970
#   ONETWO_DEBIAN_CHANGELOG one Debian changelog entry for it and for each
#                           older release, from their NEWS.md entries,
#                           signed by CPACK_PACKAGE_CONTACT
#   ONETWO_RPM_CHANGELOG    the same entries as the RPM's %changelog
#   ONETWO_RELEASE_COUNT    how many entries those changelogs hold
#
# An entry is a heading "## X.Y.Z (YYYY-MM-DD)" followed by "- " items,
# each continued on lines indented by two spaces.
#
# The scripts that need the release's version and day read them here too:
#
#     cmake -P cmake/release-notes.cmake
#
# prints "VERSION YYYY-MM-DD EPOCH" of the top entry of the NEWS.md beside
# it, after the same checks of every entry.
# Included by another script (tests/release-promises.cmake run with -P), it
# sets PROJECT_VERSION to that entry's version where none is given.
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_minimum_required(VERSION 3.25)
    set(onetwo_news_script ON)
    get_filename_component(PROJECT_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
else()
    set(onetwo_news_script OFF)
endif()

# DAY (YYYY-MM-DD) as seconds since 1970 at midnight UTC; stops on a day
# that is not in the calendar.
function(onetwo_day_epoch day out_var)
    if(NOT day MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        message(FATAL_ERROR "NEWS.md: '${day}' is not a date of the form YYYY-MM-DD")
    endif()
    # Days from 1970-01-01 in the proleptic Gregorian calendar, counting
    # years from March so that the leap day comes last.
    math(EXPR year "${CMAKE_MATCH_1}")
    math(EXPR month "${CMAKE_MATCH_2}")
    math(EXPR mday "${CMAKE_MATCH_3}")
    if(month LESS_EQUAL 2)
        math(EXPR year "${year} - 1")
        math(EXPR month "${month} + 9")
    else()
        math(EXPR month "${month} - 3")
    endif()
    math(EXPR days "365 * ${year} + ${year} / 4 - ${year} / 100 + ${year} / 400
                    + (153 * ${month} + 2) / 5 + ${mday} - 1 - 719468")
    math(EXPR epoch "${days} * 86400")
    # Formatting the result back proves the sum, and catches 2026-02-30.
    onetwo_format_epoch(${epoch} "%Y-%m-%d" day_back)
    if(NOT day_back STREQUAL day)
        message(FATAL_ERROR "NEWS.md: ${day} is no day of the calendar")
    endif()
    set(${out_var} ${epoch} PARENT_SCOPE)
endfunction()

# EPOCH formatted in UTC by string(TIMESTAMP), which formats the time given
# in SOURCE_DATE_EPOCH; the caller's own value is put back.
function(onetwo_format_epoch epoch format out_var)
    set(saved "$ENV{SOURCE_DATE_EPOCH}")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    string(TIMESTAMP text "${format}" UTC)
    if(saved STREQUAL "")
        unset(ENV{SOURCE_DATE_EPOCH})
    else()
        set(ENV{SOURCE_DATE_EPOCH} "${saved}")
    endif()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

if(NOT onetwo_news_script)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md)
endif()
file(READ ${PROJECT_SOURCE_DIR}/NEWS.md news)

unset(ONETWO_RELEASE_DATE)
set(ONETWO_RELEASE_COUNT 0)
set(ONETWO_DEBIAN_CHANGELOG "")
set(ONETWO_RPM_CHANGELOG "")
# Walk the entries in order: each starts at a line "## ".
set(rest "\n${news}")
while(TRUE)
    string(FIND "${rest}" "\n## " start)
    if(start EQUAL -1)
        break()
    endif()
    math(EXPR start "${start} + 4")
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(FIND "${rest}" "\n## " next)
    string(SUBSTRING "${rest}" 0 ${next} entry)
    if(NOT entry MATCHES "^([^\n]*)\n(.*)$")
        set(CMAKE_MATCH_1 "${entry}")
        set(CMAKE_MATCH_2 "")
    endif()
    set(heading "${CMAKE_MATCH_1}")
    set(items "${CMAKE_MATCH_2}")
    if(NOT heading MATCHES "^([0-9]+\\.[0-9]+\\.[0-9]+) \\(([^)]*)\\)$")
        message(FATAL_ERROR "NEWS.md: the heading '## ${heading}' is not '## X.Y.Z (YYYY-MM-DD)'")
    endif()
    set(version ${CMAKE_MATCH_1})
    set(day ${CMAKE_MATCH_2})
    onetwo_day_epoch(${day} epoch)
    # Run as a script, the top entry is the release's.
    if(onetwo_news_script AND NOT DEFINED PROJECT_VERSION)
        set(PROJECT_VERSION ${version})
    endif()
    if(version STREQUAL PROJECT_VERSION)
        set(ONETWO_RELEASE_DATE ${day})
        set(ONETWO_RELEASE_EPOCH ${epoch})
    endif()
    # Entries above this version's are releases still to come.
    if(NOT DEFINED ONETWO_RELEASE_DATE)
        continue()
    endif()

    math(EXPR ONETWO_RELEASE_COUNT "${ONETWO_RELEASE_COUNT} + 1")
    # The items as plain text, one "- " item after another.
    string(STRIP "${items}" items)
    if(NOT items MATCHES "^- ")
        message(FATAL_ERROR "NEWS.md: the entry for ${version} has no '- ' item")
    endif()
    string(REPLACE "`" "" items "${items}")
    string(REGEX REPLACE "\n\n+" "\n" items "${items}")
    # An RPM changelog entry: a "*" line with the day, the packager and the
    # version, then the items as they are.
    onetwo_format_epoch(${epoch} "%a %b %d %Y" rpm_day)
    if(NOT ONETWO_RPM_CHANGELOG STREQUAL "")
        string(APPEND ONETWO_RPM_CHANGELOG "\n")
    endif()
    string(APPEND ONETWO_RPM_CHANGELOG
        "* ${rpm_day} ${CPACK_PACKAGE_CONTACT} - ${version}-1\n${items}\n")
    # A Debian one: the items under "  * " and four spaces, then the
    # maintainer's line with the day.
    string(REGEX REPLACE "\n  ([^ ])" "\n    \\1" items "${items}")
    string(REGEX REPLACE "(^|\n)- " "\\1  * " items "${items}")
    onetwo_format_epoch(${epoch} "%a, %d %b %Y %H:%M:%S +0000" rfc2822)
    if(NOT ONETWO_DEBIAN_CHANGELOG STREQUAL "")
        string(APPEND ONETWO_DEBIAN_CHANGELOG "\n")
    endif()
    string(APPEND ONETWO_DEBIAN_CHANGELOG
        "${PROJECT_NAME} (${version}-1) unstable; urgency=medium\n\n${items}\n\n"
        " -- ${CPACK_PACKAGE_CONTACT}  ${rfc2822}\n")
endwhile()

if(NOT DEFINED ONETWO_RELEASE_DATE)
    message(FATAL_ERROR
        "NEWS.md has no entry for version ${PROJECT_VERSION}: add a heading "
        "'## ${PROJECT_VERSION} (YYYY-MM-DD)' with the release's day and what changed for users")
endif()
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo
        "${PROJECT_VERSION} ${ONETWO_RELEASE_DATE} ${ONETWO_RELEASE_EPOCH}")
endif()
