# Checks made before a release, registered by the release preset
# (ONETWO_RELEASE_CHECKS): what ships must be right, not only the program.
#
# The test step runs before the package step, so the checks make the
# packages they look at themselves, each in a directory of its own; the
# package step makes the same files bit for bit, which `reproducible` proves.
# A tool that a check needs and that is missing fails that check with the
# Debian package to install (tools/install-deps test installs them all).

set(checks ${CMAKE_CURRENT_SOURCE_DIR}/release-checks)
set(check_dir ${CMAKE_CURRENT_BINARY_DIR}/release-checks)

function(onetwo_missing test program package)
    add_test(NAME ${test}
        COMMAND sh -c "echo \"${test}: $0 not found (Debian: $1)\" >&2; exit 1" ${program} ${package})
endfunction()

# Formatting, by .clang-format: the tracked C++ sources in a git checkout,
# those in src/ and tests/ in an unpacked source release.
find_program(CLANG_FORMAT_EXECUTABLE clang-format)
if(CLANG_FORMAT_EXECUTABLE)
    add_test(NAME format
        COMMAND sh -c [=[
            set -e
            if [ -e .git ]; then
                files=$(git ls-files '*.cpp' '*.hpp')
            else
                files=$(find src tests -name '*.cpp' -o -name '*.hpp')
            fi
            [ -n "$files" ] || { echo "format: no C++ source found" >&2; exit 1; }
            echo "$files" | tr '\n' '\0' | xargs -0 "$0" --dry-run --Werror
            echo "format: $(echo "$files" | wc -l) files formatted"
        ]=] ${CLANG_FORMAT_EXECUTABLE}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
else()
    onetwo_missing(format clang-format clang-format)
endif()

# The manual page names this version and its release date.
add_test(NAME manpage-version
    COMMAND grep -Fx ".TH ONETWO 1 ${ONETWO_RELEASE_DATE} \"onetwo ${PROJECT_VERSION}\" \"User Commands\""
            ${PROJECT_BINARY_DIR}/onetwo.1)

# The Linux archive: the program, its manual page and the license, and
# nothing that only the Debian package has. Owned by root: tar run as root
# gives each file the owner it has in the archive.
set(archive ${check_dir}/archive/${ONETWO_ARCHIVE_NAME}.tar.gz)
add_test(NAME archive-make
    COMMAND ${CMAKE_CPACK_COMMAND} -G TGZ -B ${check_dir}/archive
            --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
add_test(NAME archive-contents
    COMMAND sh -c [=[
        listing=$(tar --numeric-owner -tvzf "$0" | awk '{ print $1, $2, $6 }' | LC_ALL=C sort)
        expected=$(echo "$1" | LC_ALL=C sort)
        if [ "$listing" != "$expected" ]; then
            printf 'archive-contents: %s holds\n%s\nexpected\n%s\n' "$0" "$listing" "$expected" >&2
            exit 1
        fi
        echo "archive-contents: $0 holds what it should"
    ]=] ${archive}
"drwxr-xr-x 0/0 ${ONETWO_ARCHIVE_NAME}/share/
drwxr-xr-x 0/0 ${ONETWO_ARCHIVE_NAME}/share/doc/
drwxr-xr-x 0/0 ${ONETWO_ARCHIVE_NAME}/share/doc/onetwo/
-rw-r--r-- 0/0 ${ONETWO_ARCHIVE_NAME}/share/doc/onetwo/LICENSE
drwxr-xr-x 0/0 ${ONETWO_ARCHIVE_NAME}/share/man/
drwxr-xr-x 0/0 ${ONETWO_ARCHIVE_NAME}/share/man/man1/
-rw-r--r-- 0/0 ${ONETWO_ARCHIVE_NAME}/share/man/man1/onetwo.1
drwxr-xr-x 0/0 ${ONETWO_ARCHIVE_NAME}/bin/
-rwxr-xr-x 0/0 ${ONETWO_ARCHIVE_NAME}/bin/onetwo")
set_tests_properties(archive-make PROPERTIES FIXTURES_SETUP archive)
set_tests_properties(archive-contents PROPERTIES FIXTURES_REQUIRED archive)

# The Debian package: lintian finds nothing wrong with it, and dpkg installs
# and removes it cleanly.
if(CPACK_DEBIAN_FILE_NAME)
    set(deb ${check_dir}/deb/${CPACK_DEBIAN_FILE_NAME})
    add_test(NAME deb-make
        COMMAND ${CMAKE_CPACK_COMMAND} -G DEB -B ${check_dir}/deb
                --config ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
    set_tests_properties(deb-make PROPERTIES FIXTURES_SETUP deb)
    find_program(LINTIAN_EXECUTABLE lintian)
    if(LINTIAN_EXECUTABLE)
        add_test(NAME deb-lintian COMMAND ${checks}/deb-lintian ${deb})
        set_tests_properties(deb-lintian PROPERTIES FIXTURES_REQUIRED deb TIMEOUT 300)
    else()
        onetwo_missing(deb-lintian lintian lintian)
    endif()
    add_test(NAME deb-install COMMAND ${checks}/deb-install ${deb} ${check_dir}/deb-install)
    set_tests_properties(deb-install PROPERTIES FIXTURES_REQUIRED deb TIMEOUT 120)
else()
    onetwo_missing(deb-make dpkg dpkg)
endif()
# The hardening that the README claims, read by readelf from the program in
# the archive and in the Debian package: a static PIE where the toolchain
# links one and the build asks for it, a dynamic PIE otherwise.
if(ONETWO_STATIC_PIE AND ONETWO_HAVE_STATIC_PIE)
    set(linkage static)
else()
    set(linkage dynamic)
endif()
add_test(NAME elf-hardening-archive COMMAND ${checks}/elf-hardening ${linkage} ${archive})
set_tests_properties(elf-hardening-archive PROPERTIES FIXTURES_REQUIRED archive)
if(TEST deb-make)
    add_test(NAME elf-hardening-deb COMMAND ${checks}/elf-hardening ${linkage} ${deb})
    set_tests_properties(elf-hardening-deb PROPERTIES FIXTURES_REQUIRED deb)
endif()

# cpack runs the build tree's install, which writes its manifests there.
set_tests_properties(archive-make PROPERTIES RESOURCE_LOCK build-tree-install)
if(TEST deb-make)
    set_tests_properties(deb-make PROPERTIES RESOURCE_LOCK build-tree-install)
endif()

# The source release: exactly the tracked files, and a user can build, test,
# install and uninstall it. Then every file that ships rebuilt from it twice
# under reprotest's variations, bit for bit the same.
if(TARGET source-release)
    set(source_release ${check_dir}/source/${ONETWO_SOURCE_RELEASE})
    add_test(NAME source-release-make
        COMMAND ${ONETWO_SOURCE_RELEASE_COMMAND} -D OUTPUT=${source_release}
            -P ${ONETWO_SOURCE_RELEASE_SCRIPT})
    set_tests_properties(source-release-make PROPERTIES FIXTURES_SETUP source-release)

    add_test(NAME distcheck
        COMMAND ${checks}/distcheck ${source_release} ${check_dir}/distcheck ${PROJECT_SOURCE_DIR})
    set_tests_properties(distcheck PROPERTIES FIXTURES_REQUIRED source-release TIMEOUT 300)

    find_program(REPROTEST_EXECUTABLE reprotest)
    if(REPROTEST_EXECUTABLE)
        add_test(NAME reproducible
            COMMAND ${checks}/reproducible ${source_release} ${check_dir}/reproducible
                build/release/${ONETWO_ARCHIVE_NAME}.tar.gz
                build/release/${CPACK_DEBIAN_FILE_NAME}
                build/release/${ONETWO_SOURCE_RELEASE}
                # The other presets' packages: Windows x86 and the other Linux
                # machines.
                build/windows-x86/${PROJECT_NAME}-${PROJECT_VERSION}-Windows-x86.zip
                build/linux-aarch64/${PROJECT_NAME}-${PROJECT_VERSION}-Linux-aarch64.tar.gz
                build/linux-armhf/${PROJECT_NAME}-${PROJECT_VERSION}-Linux-armhf.tar.gz
                build/linux-riscv64/${PROJECT_NAME}-${PROJECT_VERSION}-Linux-riscv64.tar.gz
                build/linux-s390x/${PROJECT_NAME}-${PROJECT_VERSION}-Linux-s390x.tar.gz)
        set_tests_properties(reproducible PROPERTIES FIXTURES_REQUIRED source-release TIMEOUT 300)
    else()
        onetwo_missing(reproducible reprotest reprotest)
    endif()
else()
    message(STATUS "Not a git checkout: the source release and its checks are not registered")
endif()
