# Checks of the files that this build ships (ONETWO_RELEASE_CHECKS), run by
# the release, debian, windows-* and linux-* workflows after their dist step: each
# reads the shipped file itself in the build tree, never the build that made
# it. A tool that a check needs and that is missing fails that check with the
# Debian package to install (tools/install-deps test installs them all).

set(checks ${CMAKE_CURRENT_SOURCE_DIR}/release-checks)
set(check_dir ${CMAKE_CURRENT_BINARY_DIR}/release-checks)
set(shipped_dir ${PROJECT_BINARY_DIR})
set(archive ${shipped_dir}/${ONETWO_ARCHIVE})
set(ships_source_release FALSE)
if(ONETWO_SOURCE_RELEASE IN_LIST ONETWO_DIST_FILES)
    set(ships_source_release TRUE)
endif()

function(onetwo_missing test program package)
    add_test(NAME ${test} COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/missing-tool ${test} ${program} ${package})
endfunction()

# SHA256SUMS lists exactly this release, and every sum holds.
add_test(NAME checksums COMMAND ${checks}/checksums ${shipped_dir} ${ONETWO_DIST_FILES})

# The archive: the program and its documents, owned by root.
set(top ${ONETWO_ARCHIVE_NAME})
if(WIN32)
    find_program(ZIPINFO_EXECUTABLE zipinfo)
    set(expected_entries
        "-rw-r--r-- ${top}/LICENSE.txt"
        "-rw-r--r-- ${top}/NEWS.txt"
        "-rw-r--r-- ${top}/README.txt"
        "-rwxr-xr-x ${top}/onetwo.exe")
else()
    set(expected_entries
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
if(NOT "archive" IN_LIST ONETWO_DIST)
    # Nothing to look into.
elseif(WIN32 AND NOT ZIPINFO_EXECUTABLE)
    onetwo_missing(archive-contents zipinfo unzip)
else()
    add_test(NAME archive-contents COMMAND ${checks}/archive-contents ${archive} ${expected_entries})
endif()

# The hardening that the README claims, read by readelf from the program in
# each Linux package: a static PIE where the toolchain links one and the
# build asks for it, a dynamic PIE otherwise, against the C library that
# configure chose (cmake/release-hardening.cmake).
if(NOT WIN32)
    if(ONETWO_STATIC_PIE AND ONETWO_HAVE_STATIC_PIE)
        set(linkage static)
    else()
        set(linkage dynamic)
    endif()
    if(NOT ONETWO_C_LIBRARY)
        set(ONETWO_C_LIBRARY glibc)
    endif()
    set(elf_packages "")
    if("archive" IN_LIST ONETWO_DIST)
        list(APPEND elf_packages archive ${archive})
    endif()
    if("deb" IN_LIST ONETWO_DIST)
        list(APPEND elf_packages deb ${shipped_dir}/${CPACK_DEBIAN_FILE_NAME})
    endif()
    if("rpm" IN_LIST ONETWO_DIST)
        list(APPEND elf_packages rpm ${shipped_dir}/${CPACK_RPM_FILE_NAME})
    endif()
    while(elf_packages)
        list(POP_FRONT elf_packages kind package)
        add_test(NAME elf-hardening-${kind}
            COMMAND ${checks}/elf-hardening ${linkage} ${ONETWO_C_LIBRARY} ${package})
    endwhile()
endif()

# The zip's texts: their sources, with CR LF line ends.
if(WIN32)
    find_program(UNZIP_EXECUTABLE unzip)
    if(UNZIP_EXECUTABLE)
        add_test(NAME zip-texts
            COMMAND ${checks}/zip-texts ${archive} ${top}
                    README.txt=${PROJECT_SOURCE_DIR}/packaging/windows-README.txt
                    LICENSE.txt=${PROJECT_SOURCE_DIR}/LICENSE
                    NEWS.txt=${PROJECT_SOURCE_DIR}/NEWS.md)
    else()
        onetwo_missing(zip-texts unzip unzip)
    endif()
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
    if(ONETWO_PEFILE_PYTHON)
        set(exe_checks ${ONETWO_PEFILE_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/exe-checks.py)
        set(exe_member --member ${top}/$<TARGET_FILE_NAME:onetwo>)
        add_test(NAME exe-resources
            COMMAND ${exe_checks} resources --version ${PROJECT_VERSION}
                    --description "${PROJECT_DESCRIPTION}"
                    --license ${PROJECT_SOURCE_DIR}/LICENSE ${exe_member} ${archive})
        add_test(NAME exe-hardening
            COMMAND ${exe_checks} hardening --machine ${exe_machine} --objdump ${CMAKE_OBJDUMP}
                    ${exe_member} ${archive})
        # What version-bump runs on the zip of another version.
        set(ONETWO_EXE_CHECK ${exe_checks} resources
            --description "${PROJECT_DESCRIPTION}" --license ${PROJECT_SOURCE_DIR}/LICENSE)
    else()
        onetwo_missing(exe-resources python3 python3-pefile)
        onetwo_missing(exe-hardening python3 python3-pefile)
    endif()
endif()

# The Debian package: lintian finds nothing wrong with it, and dpkg installs
# and removes it cleanly.
if("deb" IN_LIST ONETWO_DIST)
    set(deb ${shipped_dir}/${CPACK_DEBIAN_FILE_NAME})
    find_program(LINTIAN_EXECUTABLE lintian)
    if(LINTIAN_EXECUTABLE)
        add_test(NAME deb-lintian COMMAND ${checks}/deb-lintian ${deb})
        set_tests_properties(deb-lintian PROPERTIES TIMEOUT 300)
    else()
        onetwo_missing(deb-lintian lintian lintian)
    endif()
    add_test(NAME deb-install COMMAND ${checks}/deb-install ${deb} ${check_dir}/deb-install)
    set_tests_properties(deb-install PROPERTIES TIMEOUT 120)
endif()

# The RPM: rpmlint finds nothing wrong with it, and rpm installs it into a
# new root with a database of its own, runs it there and removes it cleanly.
if("rpm" IN_LIST ONETWO_DIST)
    set(rpm ${shipped_dir}/${CPACK_RPM_FILE_NAME})
    find_program(RPMLINT_EXECUTABLE rpmlint)
    if(RPMLINT_EXECUTABLE)
        add_test(NAME rpm-lint
            COMMAND ${checks}/rpm-lint ${rpm} ${PROJECT_SOURCE_DIR}/packaging/rpmlint.toml
                    ${PROJECT_SOURCE_DIR}/packaging/rpmlintrc
                    ${PROJECT_SOURCE_DIR}/packaging/rpmlintrc-before-2.7
                    ${PROJECT_SOURCE_DIR}/packaging/rpmlintrc-unsigned)
        set_tests_properties(rpm-lint PROPERTIES TIMEOUT 300)
    else()
        onetwo_missing(rpm-lint rpmlint rpmlint)
    endif()
    add_test(NAME rpm-install COMMAND ${checks}/rpm-install ${rpm} ${check_dir}/rpm-install)
    set_tests_properties(rpm-install PROPERTIES TIMEOUT 120)
endif()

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

    # The release workflow run in the unpacked source release runs this
    # check too; there it is off, or it would never end.
    option(ONETWO_RELEASE_WORKFLOW_CHECK
        "Run the release workflow inside the unpacked source release" ON)
    if(ONETWO_RELEASE_WORKFLOW_CHECK)
        add_test(NAME source-release-workflow
            COMMAND ${checks}/source-release-workflow ${source_release}
                    ${check_dir}/source-release-workflow ${shipped_dir} ${ONETWO_DIST_FILES})
        set_tests_properties(source-release-workflow PROPERTIES TIMEOUT 900)
    endif()
else()
    # Built from a source release made here, as the native build ships it.
    set(source_release ${check_dir}/source/${ONETWO_SOURCE_RELEASE})
    add_test(NAME source-release-make
        COMMAND ${ONETWO_SOURCE_RELEASE_COMMAND} -D OUTPUT=${source_release}
            -P ${ONETWO_SOURCE_RELEASE_SCRIPT})
    set_tests_properties(source-release-make PROPERTIES FIXTURES_SETUP source-release)
endif()

# The checks below build the preset again, from the source release. A
# preset's build tree is build/PRESET, which names the preset to build; in
# another tree they are not registered.
cmake_path(GET PROJECT_BINARY_DIR FILENAME preset)
cmake_path(GET PROJECT_BINARY_DIR PARENT_PATH build_root)
if(NOT build_root STREQUAL "${PROJECT_SOURCE_DIR}/build")
    message(STATUS "Not a preset's build tree (build/PRESET): reproducible and version-bump not registered")
    return()
endif()

# Every shipped file, built twice more from the source release by Debian's
# reprotest, the second time under every variation it can make here, is the
# same bit for bit, and the same as what this build shipped.
find_program(REPROTEST_EXECUTABLE reprotest)
if(REPROTEST_EXECUTABLE)
    add_test(NAME reproducible
        COMMAND ${checks}/reproducible ${source_release} ${check_dir}/reproducible
                ${preset} ${shipped_dir} ${ONETWO_DIST_FILES})
    set_tests_properties(reproducible PROPERTIES TIMEOUT 600)
    if(NOT ships_source_release)
        set_tests_properties(reproducible PROPERTIES FIXTURES_REQUIRED source-release)
    endif()
else()
    onetwo_missing(reproducible reprotest reprotest)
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
