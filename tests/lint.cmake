# The linters that the C++ build itself does not run, registered by the
# lint preset (ONETWO_LINT), which runs clang-tidy and cppcheck as it builds:
# shellcheck on the shell scripts, pyflakes on the Python, codespell
# (.codespellrc) on every file, clang-format (.clang-format) on the C++.
# tests/lint finds each linter's files. A missing linter fails its test with
# the Debian package to install (tools/install-deps test installs them all).

if(CMAKE_HOST_WIN32)
    message(STATUS "The linters need a POSIX host; none registered")
    return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/tool-test.cmake)
function(onetwo_lint test kind program package)
    onetwo_tool_test(${test} ${program} ${package}
        COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/lint ${kind} <PROGRAM> ${ARGN})
endfunction()

onetwo_lint(shellcheck shell shellcheck shellcheck)
onetwo_lint(pyflakes python pyflakes3 pyflakes3)
onetwo_lint(codespell text codespell codespell)
onetwo_lint(format cpp clang-format clang-format --dry-run --Werror)

# And what needs no build but the sources: README's word on the release key
# held to keys/ (release-key); tools/release's refusals and choices that
# come before it builds, with release-key's and tools/verify-release's, in
# throwaway copies with throwaway keys (release-tool); and tools/publish's,
# on small releases made there, with apt and dnf upgrading from what it
# publishes (publish-tool); tools/workflow's stamp and refusals, with a
# stand-in for cmake (workflow-tool); and the reader of the blocks that
# README and HACKING give to paste, on small files of its own
# (marked-blocks).
onetwo_tool_test(release-key gpg gpg
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/release-key ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/keys)
onetwo_tool_test(release-tool gpg gpg COMMAND ${CMAKE_CURRENT_LIST_DIR}/release-tool TIMEOUT 300)
onetwo_tool_test(publish-tool createrepo_c createrepo-c COMMAND ${CMAKE_CURRENT_LIST_DIR}/publish-tool TIMEOUT 300)
onetwo_tool_test(workflow-tool git git COMMAND ${CMAKE_CURRENT_LIST_DIR}/workflow-tool)
add_test(NAME marked-blocks COMMAND ${CMAKE_CURRENT_LIST_DIR}/release-checks/marked-blocks-cases)
