# Checks of the files that this build ships (ONETWO_RELEASE_CHECKS), run by
# the shipping workflows (release-promises.cmake) after their dist step: each
# reads the shipped file itself in the build tree, never the build that made
# it, and holds it to what release-promises.cmake says this preset ships, never
# to the build's own settings. A tool that a check needs and that is missing
# fails that check with the Debian package to install (tools/install-deps test
# installs them all).

set(checks ${CMAKE_CURRENT_SOURCE_DIR}/release-checks)
set(check_dir ${CMAKE_CURRENT_BINARY_DIR}/release-checks)
set(shipped_dir ${PROJECT_BINARY_DIR})


# The preset that configured this build names its promises; the checks that
# build the preset again need that name too.
include(${CMAKE_CURRENT_SOURCE_DIR}/release-promises.cmake)
if(promised_files)
    set(shipped_files ${promised_files})
    if(promised_why)
        message(STATUS "Release checks: ${preset} promises less here: ${promised_why}")
    endif()
else()
    # A tree of no shipping preset's promises nothing beyond what it makes.
    message(STATUS "Release checks: not a shipping preset's build: the files are checked as ONETWO_DIST makes them")
    set(shipped_files ${ONETWO_DIST_FILES})
endif()
# What ships, by kind, as the promise (or ONETWO_DIST) has it.
set(archive ${shipped_dir}/${ONETWO_ARCHIVE})
set(top ${ONETWO_ARCHIVE_NAME})
# Each as KIND=PATH, KIND one of archive, deb, rpm, msi, source.
set(ships_archive FALSE)
set(ships_msi FALSE)
set(ships_deb FALSE)
set(ships_rpm FALSE)
set(ships_source_release FALSE)
set(shipped_kinds "")
foreach(file IN LISTS shipped_files)
    if(file STREQUAL ONETWO_SOURCE_RELEASE)
        set(ships_source_release TRUE)
        set(kind source)
    elseif(file MATCHES "[.]deb$")
        set(ships_deb TRUE)
        set(deb ${shipped_dir}/${file})
        set(kind deb)
    elseif(file MATCHES "[.]rpm$")
        set(ships_rpm TRUE)
        set(rpm ${shipped_dir}/${file})
        set(kind rpm)
    elseif(file MATCHES "[.]msi$")
        set(ships_msi TRUE)
        set(msi ${shipped_dir}/${file})
        set(kind msi)
    else()
        set(ships_archive TRUE)
        set(archive ${shipped_dir}/${file})
        string(REGEX REPLACE "[.](tar[.]gz|zip)$" "" top ${file})
        set(kind archive)
    endif()
    list(APPEND shipped_kinds ${kind}=${shipped_dir}/${file})
endforeach()

# SHA256SUMS lists exactly this release, and every sum holds.
add_test(NAME checksums COMMAND ${checks}/checksums ${shipped_dir} ${shipped_files})

# The flags that leave no trace in the binaries, read from the commands
# that compiled the program (CMAKE_EXPORT_COMPILE_COMMANDS, which the
# shipping presets set).
if(promised_files)
    get_target_property(program_sources onetwo SOURCES)
    list(FILTER program_sources INCLUDE REGEX "[.]cpp$")
    list(TRANSFORM program_sources PREPEND ${PROJECT_SOURCE_DIR}/)
    list(TRANSFORM promised_compile_flags PREPEND --flag=)
    add_test(NAME compile-flags
        COMMAND ${checks}/compile-flags ${PROJECT_BINARY_DIR}/compile_commands.json
                --fortify ${promised_fortify} ${promised_compile_flags} ${program_sources})
endif()

# The archive: the program and its documents, owned by root.
if(WIN32)
    set(expected_entries
        "-rw-r--r-- ${top}/LICENSE.txt"
        "-rw-r--r-- ${top}/NEWS.txt"
        "-rw-r--r-- ${top}/README.txt"
        "-rwxr-xr-x ${top}/onetwo.exe")
else()
    set(expected_entries
        "-rw-r--r-- ${top}/README"
        "drwxr-xr-x ${top}/bin/"
        "-rwxr-xr-x ${top}/bin/onetwo"
        "drwxr-xr-x ${top}/share/"
        "drwxr-xr-x ${top}/share/doc/"
        "drwxr-xr-x ${top}/share/doc/onetwo/"
        "-rw-r--r-- ${top}/share/doc/onetwo/LICENSE"
        "-rw-r--r-- ${top}/share/doc/onetwo/NEWS.md"
        "drwxr-xr-x ${top}/share/man/"
        "drwxr-xr-x ${top}/share/man/man1/"
        "-rw-r--r-- ${top}/share/man/man1/onetwo.1")
endif()
string(JOIN "\n" expected_entries ${expected_entries})
if(ships_archive AND WIN32)
    onetwo_tool_test(archive-contents zipinfo unzip
        COMMAND ${checks}/archive-contents ${archive} ${expected_entries})
elseif(ships_archive)
    add_test(NAME archive-contents COMMAND ${checks}/archive-contents ${archive} ${expected_entries})
endif()

# The hardening that the README claims, read by readelf from the program in
# each Linux package: linked as promised, against the promised C library.
if(NOT WIN32)
    if(promised_files)
        set(linkage ${promised_linkage})
        set(c_library ${promised_c_library})
        # Empty where a preset promises none, which fails the check.
        set(layout_options --layout "${promised_layout}" --max-size "${promised_max_size}")
    else()
        # A tree of no preset's: no layout or size is promised.
        set(layout_options --layout - --max-size -)
        set(linkage dynamic)
        if(ONETWO_STATIC_PIE AND ONETWO_HAVE_STATIC_PIE)
            set(linkage static)
        endif()
        set(c_library glibc)
        if(ONETWO_C_LIBRARY)
            set(c_library ${ONETWO_C_LIBRARY})
        endif()
    endif()
    foreach(kind_and_package IN LISTS shipped_kinds)
        string(REGEX MATCH "^([a-z]+)=(.*)$" kind_and_package "${kind_and_package}")
        if(NOT CMAKE_MATCH_1 STREQUAL "source")
            add_test(NAME elf-hardening-${CMAKE_MATCH_1}
                COMMAND ${checks}/elf-hardening ${layout_options} ${linkage} ${c_library} ${CMAKE_MATCH_2})
        endif()
    endforeach()
endif()

# The archive's README followed in roots that hold only busybox (and GNU tar
# and sha256sum beside it): its check of the archive, install, removal.
if(NOT WIN32 AND ships_archive)
    # /bin/busybox, where Debian's busybox-static puts it.
    onetwo_tool_test(archive-install busybox busybox-static PATHS /bin TIMEOUT 120
        COMMAND ${checks}/archive-install ${archive} ${shipped_dir}/SHA256SUMS
                ${check_dir}/archive-install ${linkage} ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# The zip's texts: their sources, with CR LF line ends; its README names
# its own build.
if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(zip_machine x86)
    else()
        set(zip_machine x64)
    endif()
    set(zip_msi none)
    if(ships_msi)
        get_filename_component(zip_msi ${msi} NAME)
    endif()
    onetwo_tool_test(zip-texts unzip unzip
        COMMAND ${checks}/zip-texts ${archive} ${top} ${zip_machine} ${zip_msi} ${PROJECT_SOURCE_DIR}/README.md
                README.txt=${PROJECT_BINARY_DIR}/windows-README.txt
                LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE
                NEWS.txt=${PROJECT_SOURCE_DIR}/NEWS.md)
endif()

# The exe in the zip, read as structured data by pefile: its version
# resource and manifest, and its hardening. A Python with pefile is looked
# for on its own, as the first python3 on PATH may lack it.
if(WIN32)
    function(onetwo_python_has_pefile result candidate)
        execute_process(COMMAND ${candidate} -c "import pefile"
            RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
        if(NOT status EQUAL 0)
            set(${result} FALSE PARENT_SCOPE)
        endif()
    endfunction()
    find_program(ONETWO_PEFILE_PYTHON NAMES python3
        VALIDATOR onetwo_python_has_pefile
        DOC "A Python 3 with pefile, for the checks of the Windows exe")
    # The machine rows of exe-checks.py are named by pointer size, like the zip.
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(exe_machine x86)
    else()
        set(exe_machine x64)
    endif()
    set(exe_checks ${ONETWO_PEFILE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/exe-checks.py)
    set(exe_member --member ${top}/$<TARGET_FILE_NAME:onetwo>)
    onetwo_tool_test(exe-resources python3 python3-pefile FOUND "${ONETWO_PEFILE_PYTHON}"
        COMMAND ${exe_checks} resources --version ${PROJECT_VERSION}
                --license ${PROJECT_SOURCE_DIR}/LICENSE ${exe_member} ${archive})
    onetwo_tool_test(exe-hardening python3 python3-pefile FOUND "${ONETWO_PEFILE_PYTHON}"
        COMMAND ${exe_checks} hardening --machine ${exe_machine} --objdump ${CMAKE_OBJDUMP}
                ${exe_member} ${archive})
    # What version-bump runs on the zip of another version.
    if(ONETWO_PEFILE_PYTHON)
        set(ONETWO_EXE_CHECK ${exe_checks} resources --license ${PROJECT_SOURCE_DIR}/LICENSE)
    endif()
endif()

# The MSI's own tables, held to Windows Installer's conventions, beside
# MSIs of another version, machine and content made from the zip.
if(ships_msi)
    onetwo_tool_test(msi-tables msiinfo msitools
        COMMAND ${checks}/msi-tables ${msi} ${archive} ${exe_machine} ${check_dir}/msi-tables
                ${PROJECT_SOURCE_DIR}/packaging/make-msi.cmake ${ONETWO_MSI_SETTINGS} ${PROJECT_SOURCE_DIR}/README.md)
endif()

# The MSI, installed by Wine's msiexec into a 64-bit prefix of its own:
# the program found on PATH, an upgrade by a newer MSI and a refused
# downgrade, the other machine's MSI refused, a clean uninstall by the
# zip's README.txt's line, and the exe it installs as the zip's.
if(ships_msi)
    get_filename_component(wine_dir "${CMAKE_CROSSCOMPILING_EMULATOR}" DIRECTORY)
    find_program(WINESERVER_EXECUTABLE wineserver HINTS ${wine_dir})
    if(CMAKE_CROSSCOMPILING_EMULATOR AND WINESERVER_EXECUTABLE AND ONETWO_PEFILE_PYTHON)
        onetwo_tool_test(msi-install msiinfo msitools TIMEOUT 600
            COMMAND ${checks}/msi-install ${msi} ${archive} ${exe_machine} ${check_dir}/msi-install
                    ${PROJECT_SOURCE_DIR}/packaging/make-msi.cmake ${ONETWO_MSI_SETTINGS}
                    ${CMAKE_CROSSCOMPILING_EMULATOR} ${WINESERVER_EXECUTABLE}
                    -- ${exe_checks} resources --version ${PROJECT_VERSION} --license ${PROJECT_SOURCE_DIR}/LICENSE
                    -- ${exe_checks} hardening --machine ${exe_machine} --objdump ${CMAKE_OBJDUMP})
    else()
        onetwo_tool_test(msi-install "wine and python3 with pefile" "wine python3-pefile" FOUND "")
    endif()
endif()

# The Debian package: lintian finds nothing wrong with it, and dpkg installs
# and removes it cleanly.
if(ships_deb)
    onetwo_tool_test(deb-lintian lintian lintian COMMAND ${checks}/deb-lintian ${deb} TIMEOUT 300)
    # The machine, as the promised name says it (onetwo_1.0.0-1_arm64.deb).
    string(REGEX REPLACE ".*_([^_]+)[.]deb$" "\\1" deb_architecture ${deb})
    add_test(NAME deb-install COMMAND ${checks}/deb-install ${deb} ${deb_architecture} ${check_dir}/deb-install)
    set_tests_properties(deb-install PROPERTIES TIMEOUT 120)
endif()

# The RPM: rpmlint finds nothing wrong with it, and rpm installs it into a
# new root with a database of its own, runs it there and removes it cleanly.
if(ships_rpm)
    onetwo_tool_test(rpm-lint rpmlint rpmlint TIMEOUT 300
        COMMAND ${checks}/rpm-lint ${rpm} ${PROJECT_SOURCE_DIR}/packaging/rpmlint.toml
                ${PROJECT_SOURCE_DIR}/packaging/rpmlintrc
                ${PROJECT_SOURCE_DIR}/packaging/rpmlintrc-before-2.7
                ${PROJECT_SOURCE_DIR}/packaging/rpmlintrc-unsigned)
    add_test(NAME rpm-install
        COMMAND ${checks}/rpm-install ${rpm} ${check_dir}/rpm-install ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(rpm-install PROPERTIES TIMEOUT 120)
endif()

# No shipped file names a placeholder address or an unfinished text.
add_test(NAME no-placeholders COMMAND ${checks}/no-placeholders ${shipped_kinds})

# CPack offers no source package of its own beside the source release.
add_test(NAME one-source-release
    COMMAND ${checks}/one-source-release ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR})

# The source release: it holds exactly the tracked files and their MANIFEST,
# and a user can build, test, install and uninstall it with a plain CMake,
# and run the release workflow in it, which makes this release again.
if(ships_source_release)
    set(source_release ${shipped_dir}/${ONETWO_SOURCE_RELEASE})
    add_test(NAME distcheck
        COMMAND ${checks}/distcheck ${source_release} ${check_dir}/distcheck ${PROJECT_SOURCE_DIR})
    set_tests_properties(distcheck PROPERTIES TIMEOUT 300)

    # What the checks remove their scratch trees with, once per run of them
    # all: the release's.
    add_test(NAME remove-tree-mounts
        COMMAND ${checks}/remove-tree-mounts ${PROJECT_SOURCE_DIR}/tests/remove-tree
                ${check_dir}/remove-tree-mounts)

    add_test(NAME source-release-workflow
        COMMAND ${checks}/source-release-workflow ${source_release}
                ${check_dir}/source-release-workflow ${shipped_dir} ${shipped_files})
    set_tests_properties(source-release-workflow PROPERTIES TIMEOUT 900)
else()
    # Built from a source release made here, as the native build ships it.
    set(source_release ${check_dir}/source/${ONETWO_SOURCE_RELEASE})
    add_test(NAME source-release-make
        COMMAND ${ONETWO_SOURCE_RELEASE_COMMAND} -D OUTPUT=${source_release}
            -P ${ONETWO_SOURCE_RELEASE_SCRIPT})
    set_tests_properties(source-release-make PROPERTIES FIXTURES_SETUP source-release)
endif()

# The checks below build the preset again, from the source release; in a
# build of no preset's they are not registered.
if(NOT preset)
    message(STATUS "Not a preset's build (ONETWO_PROMISE): reproducible and version-bump not registered")
    return()
endif()

# Every shipped file, built twice more from the source release by Debian's
# reprotest, the second time under every variation it can make here, is the
# same bit for bit, and the same as what this build shipped.
onetwo_tool_test(reproducible reprotest reprotest TIMEOUT 600
    COMMAND ${checks}/reproducible ${source_release} ${check_dir}/reproducible
            ${preset} ${shipped_dir} ${shipped_files})
if(NOT ships_source_release)
    set_tests_properties(reproducible PROPERTIES FIXTURES_REQUIRED source-release)
endif()

# A new version reaches every file that ships, and the manual page, the
# Debian and RPM changelogs and the exe inside them.
add_test(NAME version-bump
    COMMAND ${checks}/version-bump ${source_release} ${check_dir}/version-bump ${preset}
            ${ONETWO_EXE_CHECK})
set_tests_properties(version-bump PROPERTIES TIMEOUT 300)
if(NOT ships_source_release)
    set_tests_properties(version-bump PROPERTIES FIXTURES_REQUIRED source-release)
endif()
