#!/usr/bin/env python3
"""Breaks each promise on purpose and shows that a workflow catches it.

    tests/inject-faults.py [--jobs N] [--keep] [--logs DIR] [--timeout S]
                           [--no-control] [FAULT...]
    tests/inject-faults.py --list

For each fault of FAULTS below (all, or those named), copies the files git
tracks in this work tree, as they are in it, into a throwaway directory of
their own with a git index of their own, makes the fault's one edit there,
runs `cmake --workflow --preset PRESET` in the copy with its output to
DIR/FAULT.log, as CI runs it (ONETWO_SKIP_IS_FAILURE=1: a skipped case
fails), and reports, from what CTest and CMake leave in the workflow's
build tree (never its console), CAUGHT (every test the fault names failed,
others perhaps too, and where the fault gives the words its tests must say,
each said them), CAUGHT BY OTHERS (the workflow failed, but not by each test
named for the fault, or not for the reason the fault names: a compile error or
another check fails, and the check meant for it may be blind) or SURVIVED (it
passed). An edit whose text is not found exactly once stops that fault before
anything runs, so the table cannot go stale unseen. Each preset is also run
once on an unchanged copy (control-PRESET), as a failure that the unchanged
tree also shows proves nothing; --no-control leaves that out.

A fault that only one Debian release's host can show (riscv64 falls back
to glibc only on Debian 12) is named and left out on any other host.

Faults run side by side, --jobs at a time (a third of the processors by
default), and each copy is deleted once its workflow ends, unless --keep.
The logs stay, in build/inject-faults/ unless --logs says otherwise. Some
checks build once more as another user, which only root can: run as root to
run every check, as CI does.

--list prints each fault, its preset and what it breaks, and whether its
edit still applies.

Exit status: 0 when every fault was caught by the tests named for it, 1
when one was caught only by others, survived, could not be applied, timed
out, or its preset's control failed; 2 usage.
"""

import argparse
import concurrent.futures
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from typing import Optional, Tuple

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@dataclass(frozen=True)
class Fault:
    name: str
    preset: str  # the workflow that must fail
    # The tests of that workflow that must fail for it, each one; "configure"
    # or "build" for a step that must stop before any test runs.
    caught_by: Tuple[str, ...]
    breaks: str  # what it breaks, in one line
    path: str  # a tracked file
    find: Optional[str] = None  # text that occurs exactly once in it...
    replace: str = ""  # ...and what takes its place
    append: Optional[str] = None  # or a line added at the end
    # Words that each test of caught_by must say as it fails, so that it is
    # seen to fail for this fault's reason and not another.
    says: Optional[str] = None
    # The Debian release whose host alone can show it, where only one can.
    debian: Optional[str] = None


# The return statement of main, which several faults change.
STATUS = "? EXIT_FAILURE : EXIT_SUCCESS"
MAIN_OPENS = "int main()\n{\n"
INCLUDES_AND_MAIN = "#include <stdlib.h>\n\nint main()\n{\n"
PRINT2 = '    static_cast<void>(puts("2"));\n'
LINK_FLAGS = "-Wl,-z,relro,-z,now"


def opens_file(path):
    """main opening the file at PATH (a C string's text) and closing it unused."""
    return (MAIN_OPENS + f'    FILE* const unused = fopen("{path}", "r");\n'
            "    if (unused != nullptr) {\n        static_cast<void>(fclose(unused));\n    }\n")


# Two faults that no black-box case here can show, so they have no row:
# dropping the check of fclose's result, as after the flush it fails only
# when close() itself fails, which no pipe, file, terminal or device here
# makes it do; and, under Wine, dropping the error indicator's check, as
# Wine's fclose also fails after an earlier error (Windows' own C runtime
# does not, and the stdout-no-handle case shows it there).
FAULTS = [
    # The program.
    Fault("wrong-byte", "dev", ("stdout-pipe", "stdout-file", "stdout-terminal"), "the first line is 'l' instead of '1'",
          "src/print1.cpp", 'puts("1")', 'puts("l")'),
    Fault("lines-swapped", "dev", ("stdout-pipe", "stdout-file", "stdout-terminal"), "2 is written before 1",
          "src/main.cpp", "    print1();\n    print2();\n", "    print2();\n    print1();\n"),
    Fault("missing-line-end", "dev", ("stdout-pipe", "stdout-file", "stdout-terminal"), "the second line has no line end",
          "src/print2.cpp", 'puts("2")', 'fputs("2", stdout)'),
    Fault("windows-binary-mode", "windows-x86", ("stdout-pipe", "stdout-file"),
          "standard output in binary mode on Windows: LF instead of CR LF",
          "src/main.cpp", MAIN_OPENS,
          "#ifdef _WIN32\n#include <fcntl.h>\n#include <io.h>\n#endif\n\n" + MAIN_OPENS
          + "#ifdef _WIN32\n    static_cast<void>(_setmode(_fileno(stdout), _O_BINARY));\n#endif\n"),
    Fault("stderr-message", "dev", ("stdout-pipe", "stdout-file"), "a message on standard error",
          "src/main.cpp", "    print2();\n",
          '    print2();\n    static_cast<void>(fputs("onetwo: done\\n", stderr));\n'),
    Fault("reads-stdin", "dev", ("stdin-unread-data", "terminal-at-prompt"), "standard input is read",
          "src/main.cpp", MAIN_OPENS, MAIN_OPENS + "    static_cast<void>(getchar());\n"),
    Fault("depends-on-argc", "dev", ("args-empty-string", "args-many"), "with any argument, nothing is written",
          "src/main.cpp", MAIN_OPENS,
          "int main(int argc, char**)\n{\n    if (argc > 1) {\n        return EXIT_SUCCESS;\n    }\n"),
    Fault("depends-on-environment", "dev", ("env-empty",), "without PATH in the environment, nothing is written",
          "src/main.cpp", MAIN_OPENS,
          MAIN_OPENS + '    if (getenv("PATH") == nullptr) {\n        return EXIT_SUCCESS;\n    }\n'),
    Fault("depends-on-isatty", "dev", ("stdout-terminal", "terminal-at-prompt"), "on a terminal, nothing is written",
          "src/main.cpp", INCLUDES_AND_MAIN,
          "#include <stdlib.h>\n#include <unistd.h>\n\nint main()\n{\n"
          "    if (isatty(STDOUT_FILENO) != 0) {\n        return EXIT_SUCCESS;\n    }\n"),
    Fault("sigpipe-ignored", "dev", ("stdout-no-reader",), "SIGPIPE ignored: a pipe without a reader gives exit 1, not the signal",
          "src/main.cpp", INCLUDES_AND_MAIN,
          "#include <signal.h>\n#include <stdlib.h>\n\nint main()\n{\n"
          "    static_cast<void>(signal(SIGPIPE, SIG_IGN));\n"),
    Fault("always-exit-0", "dev", ("stdout-dev-full", "stdout-closed", "stdout-read-only"), "exit 0 even when the output failed",
          "src/main.cpp", STATUS, "? EXIT_SUCCESS : EXIT_SUCCESS"),
    Fault("always-exit-1", "dev", ("stdout-pipe", "stdout-file"), "exit 1 even when both lines arrived",
          "src/main.cpp", STATUS, "? EXIT_FAILURE : EXIT_FAILURE"),
    Fault("failure-status-2", "dev", ("stdout-dev-full", "stdout-closed"), "exit 2 instead of 1 when the output failed",
          "src/main.cpp", STATUS, "? 2 : EXIT_SUCCESS"),
    Fault("no-error-indicator-check", "dev", ("stdout-hung-up-terminal", "stdout-dev-full"),
          "the stream's error indicator is not read: a failed write that no later flush shows is lost",
          "src/main.cpp", "ferror(stdout) != 0", "false"),
    Fault("no-flush-before-check", "windows-x86", ("stdout-closed",),
          "no flush before the error indicator is read: a runtime whose fclose loses its flush's failure exits 0",
          "src/main.cpp", "    static_cast<void>(fflush(stdout));\n", ""),
    Fault("aarch64-wrong-byte", "linux-aarch64", ("stdout-pipe",),
          "only the 64-bit ARM build writes a space after 2: the cross build's cases must run",
          "src/print2.cpp", PRINT2,
          '#ifdef __aarch64__\n    static_cast<void>(puts("2 "));\n#else\n' + PRINT2 + "#endif\n"),
    Fault("waits-at-prompt", "dev", ("terminal-at-prompt",), "waits for the keyboard when standard input is a terminal",
          "src/main.cpp", INCLUDES_AND_MAIN,
          "#include <stdlib.h>\n#include <unistd.h>\n\nint main()\n{\n"
          "    if (isatty(STDIN_FILENO) != 0) {\n        static_cast<void>(getchar());\n    }\n"),
    Fault("prompts-on-stderr", "dev", ("terminal-at-prompt",), "a prompt on standard error when it is a terminal",
          "src/main.cpp", INCLUDES_AND_MAIN,
          "#include <stdlib.h>\n#include <unistd.h>\n\nint main()\n{\n"
          '    if (isatty(STDERR_FILENO) != 0) {\n        static_cast<void>(fputs("> ", stderr));\n    }\n'),
    Fault("opens-file", "dev", ("object-symbols", "syscalls"), "opens /etc/hostname and closes it unused",
          "src/main.cpp", MAIN_OPENS,
          opens_file("/etc/hostname")),
    Fault("opens-file-qemu", "linux-aarch64", ("object-symbols", "syscalls"),
          "opens /etc/hostname and closes it unused, in the 64-bit ARM build traced under qemu",
          "src/main.cpp", MAIN_OPENS,
          opens_file("/etc/hostname")),
    Fault("opens-file-windows", "windows-x86", ("object-symbols",), "the exe opens a file and closes it unused",
          "src/main.cpp", MAIN_OPENS,
          opens_file("C:\\\\windows\\\\win.ini")),
    Fault("reads-environment-unused", "dev", ("object-symbols",),
          "reads HOME from the environment and drops the value, which changes no output",
          "src/main.cpp", MAIN_OPENS, MAIN_OPENS + '    static_cast<void>(getenv("HOME"));\n'),
    Fault("reads-envp", "dev", ("object-symbols",),
          "main takes the environment as its third parameter and reads it, which no symbol and no call shows",
          "src/main.cpp", MAIN_OPENS,
          "int main(int, char**, char** envp)\n{\n    static_cast<void>(envp[0]);\n"),
    Fault("manpage-warning", "dev", ("manpage",), "the manual page has a request that groff warns about",
          "doc/onetwo.1.in", append=".XY an undefined request"),

    # The build flags.
    Fault("link-norelro", "debian", ("elf-hardening-deb",), "no RELRO: the relocated data stays writable",
          "cmake/presets/flags.json", LINK_FLAGS, "-Wl,-z,norelro,-z,now"),
    Fault("link-lazy", "debian", ("elf-hardening-deb",), "lazy binding instead of immediate binding",
          "cmake/presets/flags.json", LINK_FLAGS, "-Wl,-z,relro,-z,lazy"),
    Fault("link-execstack", "release", ("elf-hardening-archive", "elf-hardening-rpm"), "an executable stack",
          "cmake/presets/flags.json", LINK_FLAGS, LINK_FLAGS + ",-z,execstack"),
    Fault("link-dynamic", "release", ("elf-hardening-archive", "elf-hardening-rpm"), "a dynamic PIE where configure says static",
          "cmake/release-hardening.cmake",
          "    set(CMAKE_CXX_LINK_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} ${static_pie_options})\n",
          ""),
    Fault("musl-relro", "release", ("elf-hardening-archive", "elf-hardening-rpm"),
          "a GNU_RELRO header in the musl build, which musl never makes read-only",
          "cmake/release-hardening.cmake", "set(link_layout -Wl,-z,norelro,--gc-sections)",
          "set(link_layout -Wl,-z,relro,--gc-sections)"),
    Fault("musl-gnu-ld", "linux-armhf", ("elf-hardening-archive",),
          "the musl build linked by GNU ld where lld links it: four segments, not three",
          "cmake/release-hardening.cmake", "        list(PREPEND link_layout ${lld_options})\n", ""),
    Fault("musl-code-shares-pages", "release", ("elf-hardening-archive", "elf-hardening-rpm", "bench"),
          "lld without separate code on x86: the code's pages also map the headers and data",
          "cmake/release-hardening.cmake", "        list(APPEND link_layout -Wl,-z,separate-code)\n", ""),
    # Dropping --nxcompat or --dynamicbase changes nothing with binutils 2.36
    # or later, which sets both by default; turning each off does.
    Fault("exe-no-nxcompat", "windows-x86", ("exe-hardening",), "the exe without DEP",
          "cmake/presets/flags.json", "-Wl,--dynamicbase,--nxcompat,", "-Wl,--dynamicbase,--disable-nxcompat,"),
    Fault("exe-no-dynamicbase", "windows-x86", ("exe-hardening",), "the exe without ASLR",
          "cmake/presets/flags.json", "-Wl,--dynamicbase,--nxcompat,", "-Wl,--disable-dynamicbase,--nxcompat,"),
    Fault("exe-no-tsaware", "windows-x64", ("exe-hardening",), "the exe not marked Terminal Server aware",
          "cmake/presets/flags.json", "--nxcompat,--tsaware ", "--nxcompat "),
    Fault("exe-seh-allowed", "windows-x86", ("exe-hardening",), "the x86 exe not marked NO_SEH",
          "cmake/windows-hardening.cmake", "set(machine_link_options -Wl,--no-seh)",
          "set(machine_link_options -Wl,--disable-no-seh)"),

    # What each shipping preset promises, against the preset's own settings.
    Fault("dist-without-rpm", "release", ("checksums", "elf-hardening-rpm", "rpm-install"),
          "the release preset's dist makes no RPM, which the README lists",
          "CMakePresets.json", '"ONETWO_DIST": "archive;rpm;source"', '"ONETWO_DIST": "archive;source"'),
    Fault("release-without-musl", "release", ("configure",),
          "the x86-64 release built without musl, which it ships against, goes on with glibc",
          "CMakePresets.json", '"ONETWO_REQUIRE_MUSL": "ON",\n',
          '"ONETWO_REQUIRE_MUSL": "ON",\n        "ONETWO_MUSL": "OFF",\n'),
    Fault("version-bump-drops-rpm", "release", ("version-bump",),
          "a new version's dist makes no RPM, though the release promises one",
          "cmake/packaging.cmake", 'if("rpm" IN_LIST ONETWO_DIST)\n    list(APPEND ONETWO_DIST_FILES',
          'if("rpm" IN_LIST ONETWO_DIST AND NOT PROJECT_VERSION VERSION_EQUAL 9.8.7)\n    list(APPEND ONETWO_DIST_FILES'),
    Fault("release-checks-off", "release", ("configure",),
          "the release preset turns off the checks of what it ships",
          "CMakePresets.json", '"ONETWO_RELEASE_CHECKS": "ON",\n        "ONETWO_REQUIRE_MUSL"',
          '"ONETWO_RELEASE_CHECKS": "OFF",\n        "ONETWO_REQUIRE_MUSL"'),
    Fault("deb-rpath-usr-local", "debian", ("elf-hardening-deb", "syscalls"),
          "the Debian package's program looks for its libraries in /usr/local/lib first (RUNPATH)",
          "cmake/presets/flags.json", LINK_FLAGS, LINK_FLAGS + " -Wl,-rpath,/usr/local/lib"),
    Fault("deb-needs-cxx-runtime", "debian", ("elf-hardening-deb",),
          "the Debian package's program needs the C++ runtime beside the C library",
          "cmake/presets/flags.json", LINK_FLAGS, LINK_FLAGS + " -Wl,--no-as-needed -lstdc++"),
    Fault("cross-musl-off", "linux-aarch64", ("elf-hardening-archive",),
          "the 64-bit ARM build linked against glibc, though its Debian has musl for it",
          "cmake/presets/linux-cross.json", '"ONETWO_TARGET_TRIPLET": "aarch64-linux-gnu"',
          '"ONETWO_TARGET_TRIPLET": "aarch64-linux-gnu",\n        "ONETWO_MUSL": "OFF"'),
    Fault("no-stack-protector", "release", ("compile-flags",),
          "the stack protector turned off by a flag given after it",
          "cmake/presets/flags.json", '"ONETWO_TARGET_HARDENING": "-fstack-clash-protection;-fcf-protection"',
          '"ONETWO_TARGET_HARDENING": "-fstack-clash-protection;-fcf-protection;-fno-stack-protector"'),
    Fault("no-stack-clash-protection", "release", ("compile-flags",), "no stack-clash protection",
          "cmake/presets/flags.json", '"ONETWO_TARGET_HARDENING": "-fstack-clash-protection;-fcf-protection"',
          '"ONETWO_TARGET_HARDENING": "-fcf-protection"'),
    Fault("no-cf-protection", "debian", ("compile-flags",), "no -fcf-protection on x86",
          "cmake/presets/flags.json", '"ONETWO_TARGET_HARDENING": "-fstack-clash-protection;-fcf-protection"',
          '"ONETWO_TARGET_HARDENING": "-fstack-clash-protection"'),
    Fault("fortify-2", "debian", ("compile-flags",), "fortify level 2 where glibc gives 3",
          "cmake/fortify.cmake", "foreach(level IN ITEMS 3 2)", "foreach(level IN ITEMS 2)"),
    Fault("case-skipped", "dev", ("stdout-file",), "a case skipped: under CI a skip must fail",
          "tests/cases.py", "    case = CASES[options.case]\n",
          '    case = CASES[options.case]\n    if options.case == "stdout-file":\n'
          '        return skip("pretending this host cannot make it")\n'),

    # A release built where a user may clone it: a path with a space, a strict umask.
    Fault("prefix-map-split", "release", ("reproducible",),
          "the prefix map back in the flags string, which a path with a space splits",
          "cmake/presets/flags.json",
          '"-O2 -DNDEBUG -fstack-protector-strong",\n        "ONETWO_PATH_OPTIONS": "-ffile-prefix-map=${sourceDir}=.",\n'
          '        "ONETWO_TARGET_HARDENING"',
          '"-O2 -DNDEBUG -fstack-protector-strong -ffile-prefix-map=${sourceDir}=.",\n        "ONETWO_TARGET_HARDENING"'),
    Fault("windows-prefix-map-split", "windows-x86", ("reproducible",),
          "the Windows prefix map back in the flags string, which a path with a space splits",
          "cmake/presets/flags.json",
          '"-O2 -DNDEBUG -fstack-protector-strong",\n        "ONETWO_PATH_OPTIONS": "-ffile-prefix-map=${sourceDir}=.",\n'
          '        "CMAKE_EXE_LINKER_FLAGS": "-Wl,--dynamicbase',
          '"-O2 -DNDEBUG -fstack-protector-strong -ffile-prefix-map=${sourceDir}=.",\n'
          '        "CMAKE_EXE_LINKER_FLAGS": "-Wl,--dynamicbase'),
    Fault("archive-dir-modes-umask", "release", ("reproducible",),
          "the archive's directory modes left to the builder's umask",
          "packaging/cpack-generator.cmake", "    set(CPACK_PRE_BUILD_SCRIPTS ${CPACK_ONETWO_DIRECTORY_MODES_SCRIPT})\n", ""),
    Fault("rpm-dir-modes-umask", "release", ("reproducible",),
          "the RPM's directory modes left to the builder's umask",
          "cmake/packaging.cmake",
          "    set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})\n", ""),
    Fault("rpm-made-in-build-tree", "release", ("reproducible",),
          "the RPM made in the build tree, which rpmbuild cannot do in a path with a space",
          "cmake/packaging.cmake",
          "    list(APPEND dist_commands COMMAND ${PROJECT_SOURCE_DIR}/packaging/make-rpm\n"
          "        ${PROJECT_BINARY_DIR} ${CPACK_RPM_FILE_NAME} ${cpack_config} -G RPM)",
          "    list(APPEND dist_commands COMMAND ${cpack} -G RPM)"),

    # The packaging.
    Fault("manpage-date-typed", "release", ("version-bump",), "the manual page's date typed in, so a new release keeps the old one",
          "doc/onetwo.1.in", ".TH ONETWO 1 @ONETWO_RELEASE_DATE@", ".TH ONETWO 1 2026-12-21"),
    Fault("manpage-version-typed", "release", ("version-bump",),
          "the manual page's version typed in, so a new release keeps the old one",
          "doc/onetwo.1.in", '"onetwo @PROJECT_VERSION@"', '"onetwo 1.0.0"'),
    Fault("archive-without-news", "release", ("archive-contents",), "NEWS.md left out of the install rules and the archive",
          "cmake/packaging.cmake",
          "install(FILES LICENSE NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)",
          "install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)"),
    Fault("archive-without-fakeroot", "release", ("reproducible",),
          "the archive packed without fakeroot: its files are owned by whoever builds it",
          "cmake/packaging.cmake", "        list(PREPEND cpack_archive ${FAKEROOT_EXECUTABLE} --)\n", ""),
    Fault("sums-miss-a-file", "release", ("checksums",), "SHA256SUMS leaves out the last file of the release",
          "packaging/write-checksums.cmake", "list(SORT names)\n", "list(SORT names)\nlist(POP_BACK names)\n"),
    Fault("source-without-manifest", "release", ("distcheck",), "the source release has no MANIFEST",
          "packaging/source-release.cmake",
          'file(WRITE ${top}/MANIFEST "${manifest}")\n'
          "file(CHMOD ${top}/MANIFEST PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)\n", ""),
    Fault("source-without-a-file", "release", ("distcheck",), "the source release leaves out a tracked file (HACKING.md)",
          "packaging/source-files", "        if [[ -e $dir/$path ]]; then\n",
          "        if [[ -e $dir/$path && $path != HACKING.md ]]; then\n"),
    Fault("debian-changelog-one-entry", "debian", ("version-bump",),
          "the Debian changelog keeps only the newest release's entry",
          "cmake/release-notes.cmake",
          '        " -- ${CPACK_PACKAGE_CONTACT}  ${rfc2822}\\n")\nendwhile()',
          '        " -- ${CPACK_PACKAGE_CONTACT}  ${rfc2822}\\n")\n    break()\nendwhile()'),
    Fault("package-times-from-clock", "release", ("reproducible",),
          "the packages' file times from the build clock instead of SOURCE_DATE_EPOCH",
          "packaging/cpack-generator.cmake",
          'if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")\n'
          "    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_ONETWO_RELEASE_EPOCH})\nendif()\n", ""),
    Fault("source-times-from-clock", "release", ("reproducible",),
          "the source release's file times from the build clock instead of SOURCE_DATE_EPOCH",
          "packaging/source-release.cmake", "--mtime=@${EPOCH}", "--mtime=now"),
    Fault("exe-string-block-1252", "windows-x86", ("exe-resources",),
          "the version strings in a Windows-1252 block, which the Translation does not name",
          "src/onetwo.rc.in", 'BLOCK "040904B0"', 'BLOCK "040904E4"'),
    Fault("exe-filetype-dll", "windows-x86", ("exe-resources",), "the version resource calls the exe a DLL",
          "src/onetwo.rc.in", "FILETYPE VFT_APP", "FILETYPE VFT_DLL"),
    Fault("deb-unknown-section", "debian", ("deb-lintian",), "the Debian package in a section Debian does not have",
          "cmake/packaging.cmake", "set(CPACK_DEBIAN_PACKAGE_SECTION utils)",
          "set(CPACK_DEBIAN_PACKAGE_SECTION tools)"),
    Fault("deb-no-shlibdeps", "debian", ("deb-install",), "the Debian package's Depends not computed: it names no C library",
          "cmake/packaging.cmake", "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)", "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)"),
    Fault("deb-umask", "debian", ("reproducible",), "the Debian package's members keep the builder's umask",
          "cmake/packaging.cmake", 'COMMAND sh -c "umask 022 && exec', 'COMMAND sh -c "exec'),
    Fault("rpm-autoreq", "release", ("rpm-install",), "the RPM requires the dynamic loader that its static program never uses",
          "cmake/packaging.cmake", "    set(CPACK_RPM_PACKAGE_AUTOREQ NO)\n", ""),
    Fault("rpm-owns-system-dirs", "release", ("rpm-lint",), "the RPM owns /usr/share/man, which is the system's",
          "cmake/packaging.cmake", "        /usr/share/man /usr/share/man/man1)", "        /usr/share/man1)"),
    Fault("cpack-source-package", "release", ("one-source-release",), "CPack's own source package offered beside the source release",
          "cmake/packaging.cmake", "file(REMOVE ${CPACK_SOURCE_OUTPUT_CONFIG_FILE})\n", ""),
    Fault("zip-texts-lf", "windows-x86", ("zip-texts",), "the zip's texts with LF line ends, which old Notepad shows as one line",
          "cmake/packaging.cmake", '        string(REPLACE "\\n" "\\r\\n" text "${text}")\n', ""),

    Fault("archive-no-readme", "release", ("archive-contents", "archive-install"),
          "the Linux archive without its README", "cmake/packaging.cmake",
          "    list(APPEND CPACK_COMPONENTS_ALL archive)\n", ""),
    Fault("archive-readme-whole-extract", "release", ("archive-install",),
          "the archive README's install unpacks the whole archive: a README in /usr/local, directory modes reset",
          "packaging/archive-README.in",
          " \\\n        @ONETWO_ARCHIVE_NAME@/bin/onetwo \\\n        @ONETWO_ARCHIVE_NAME@/share/man/man1/onetwo.1 \\\n"
          "        @ONETWO_ARCHIVE_NAME@/share/doc/onetwo\n", "\n"),
    Fault("archive-doc-not-removed", "release", ("archive-contents", "archive-install"),
          "a document in share/doc/onetwo that the archive README's removal does not name",
          "cmake/packaging.cmake",
          "install(FILES LICENSE NEWS.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)",
          "install(FILES LICENSE NEWS.md README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documents)"),
    Fault("rpm-license-as-doc", "release", ("rpm-install",),
          "the RPM's license as %doc: rpm -qL lists nothing and --excludedocs drops it",
          "cmake/packaging.cmake",
          '    set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${PROJECT_NAME}/LICENSE")\n', ""),
    Fault("placeholder-homepage", "release", ("no-placeholders",),
          "an example.org home page in the RPM and the manual page, from the presets",
          "cmake/presets/flags.json", '"ONETWO_HOMEPAGE": "$env{ONETWO_HOMEPAGE}"',
          '"ONETWO_HOMEPAGE": "https://example.org/onetwo"'),
    Fault("placeholder-maintainer", "debian", ("no-placeholders",),
          "the unreleased build's maintainer at a reserved domain that is not the mark",
          "cmake/maintainer.cmake", '"onetwo unreleased build <unreleased@onetwo.invalid>"',
          '"onetwo unreleased build <onetwo@example.org>"'),
    Fault("zip-readme-wrong-machine", "windows-x64", ("zip-texts",),
          "the x64 zip's README says it is the 32-bit x86 build", "cmake/packaging.cmake",
          '        set(ONETWO_WINDOWS_TITLE "onetwo ${PROJECT_VERSION} for Windows on x64")',
          '        set(ONETWO_WINDOWS_TITLE "onetwo ${PROJECT_VERSION} for Windows on 32-bit x86")'),
    Fault("zip-readme-unconfigured", "windows-x64", ("no-placeholders", "zip-texts"),
          "the zip ships the README template with its @VARIABLE@ marks", "cmake/packaging.cmake",
          "        ${PROJECT_BINARY_DIR}/windows-README.txt README.txt",
          "        ${PROJECT_SOURCE_DIR}/packaging/windows-README.txt README.txt"),

    # The whole release, as tools/release gathers and signs it.
    Fault("release-glibc-unnamed", "linux-riscv64", ("checksums",),
          "the riscv64 archive against glibc named like the static ones",
          "cmake/packaging.cmake", "        string(APPEND CPACK_SYSTEM_NAME -glibc)\n", "",
          debian="12"),
    Fault("release-sums-leave-out-msi", "full-release", ("full-release-unsigned",),
          "the release's SHA256SUMS leaves out the MSIs", "tools/release",
          "find . -type f -printf '%P\\n' | sort)", "find . -type f ! -name '*.msi' -printf '%P\\n' | sort)"),
    Fault("release-file-modes-umask", "full-release", ("full-release-unsigned",),
          "tools/release leaves the modes of the files it writes to the caller's umask", "tools/release",
          'find "$stage" -type f -exec chmod 0644 {} +\n', ""),
    Fault("release-rpm-unsigned", "full-release", ("full-release-signed",),
          "the RPM of a signed release left unsigned", "tools/release",
          "        rpmsign --addsign", "        : rpmsign --addsign"),
    Fault("release-zip-unsigned-exe", "full-release", ("full-release-signed",),
          "the zip of a signed release keeps the unsigned exe", "tools/release",
          'open(signed, "rb").read() if info.filename == member else old.read(info)', "old.read(info)"),
    Fault("publish-apt-detached-over-packages", "lint", ("publish-tool",),
          "Release.gpg signs Packages instead of Release", "tools/publish",
          '--output "$stage/apt/dists/stable/Release.gpg" "$stage/apt/dists/stable/Release"',
          '--output "$stage/apt/dists/stable/Release.gpg" "$stage/apt/dists/stable/main/binary-${machines[0]}/Packages"'),
    Fault("release-asc-over-release", "full-release", ("full-release-signed",),
          "SHA256SUMS.asc signs another file than SHA256SUMS", "tools/release",
          '--detach-sign --output "$stage/SHA256SUMS.asc" "$stage/SHA256SUMS"',
          '--detach-sign --output "$stage/SHA256SUMS.asc" "$stage/onetwo-$version.tar.gz"'),
    # How tools/release signs, and what it writes beside the release.
    Fault("release-signs-with-default-key", "full-release", ("full-release-signed",),
          "gpg signs SHA256SUMS and Release with the caller's default key, not the key named",
          "tools/openpgp-signing.bash",
          'gpg --batch --yes --local-user "$signing_fpr" --digest-algo', "gpg --batch --yes --digest-algo"),
    Fault("release-rpm-first-key", "full-release", ("full-release-signed",),
          "rpmsign signs with the first secret key of the caller's, not the key named", "tools/release",
          '--define "_gpg_name $signing_fpr"',
          """--define "_gpg_name $(gpg --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }')\""""),
    Fault("release-openpgp-sha256", "full-release", ("full-release-signed",),
          "the OpenPGP signatures made with SHA-256, not SHA-512", "tools/openpgp-signing.bash",
          "--digest-algo SHA512", "--digest-algo SHA256"),
    Fault("release-authenticode-sha1", "full-release", ("full-release-signed",),
          "the exes and MSIs signed with an SHA-1 digest", "tools/release",
          '-h sha256 -ts "$timestamp_url"', '-h sha1 -ts "$timestamp_url"'),
    Fault("release-no-timestamp", "full-release", ("full-release-signed",),
          "the exes and MSIs not time-stamped though ONETWO_TIMESTAMP_URL names a server", "tools/release",
          '-h sha256 -ts "$timestamp_url"', "-h sha256"),
    Fault("release-key-not-written", "full-release", ("full-release-signed",),
          "no armored public key beside the release", "tools/release",
          'cp "$published_key" "$key_stage/onetwo.asc"', ': >"$key_stage/onetwo.asc"'),
    Fault("release-signs-unhardened-exe", "full-release", ("full-release-signed",),
          "the exe signed is not the one its workflow checked: it lost DEP", "tools/release",
          'unzip -p "$zip" "$member" >"$work/unsigned.exe"\n',
          'unzip -p "$zip" "$member" >"$work/unsigned.exe"\n'
          '        /usr/bin/python3 -c \'import pefile, sys; pe = pefile.PE(sys.argv[1]); '
          'pe.OPTIONAL_HEADER.DllCharacteristics &= ~0x100; pe.write(sys.argv[1] + ".x")\' "$work/unsigned.exe"\n'
          '        mv "$work/unsigned.exe.x" "$work/unsigned.exe"\n'),
    Fault("release-unsigned-not-said", "full-release", ("full-release-unsigned",),
          "an unsigned trial release does not say at its end that it is not signed", "tools/release",
          '    echo "release: NOT signed (--unsigned): no SHA256SUMS.asc, no signature in the RPM or the exes"\n',
          ""),
    # Its refusals and choices before it builds, and README's word on the
    # key, each in the lint workflow.
    Fault("release-help-not-handled", "lint", ("release-tool",),
          "--help is taken for an unknown option", "tools/release", "        --help | -h)", "        --help-text)"),
    Fault("release-unsigned-takes-keys", "lint", ("release-tool",),
          "--unsigned goes on with a signing variable set", "tools/release",
          '[[ -z ${!name:-} ]] || fail "--unsigned', 'true || fail "--unsigned'),
    Fault("release-without-key-goes-on", "lint", ("release-tool",),
          "a release without ONETWO_SIGNING_KEY is not refused", "tools/openpgp-signing.bash",
          "    [[ -n $signing_key ]] ||\n", "    [[ -n $signing_key ]] || true ||\n"),
    Fault("release-without-codesign-goes-on", "lint", ("release-tool",),
          "a release without the code signing certificate is not refused", "tools/release",
          "    [[ -n $codesign_cert && -n $codesign_key ]] ||\n", "    [[ -n $codesign_cert || -n $codesign_key ]] || true ||\n"),
    Fault("release-other-key-signs", "lint", ("release-tool",),
          "another key than keys/onetwo.asc signs", "tools/openpgp-signing.bash",
          '[[ $signing_fpr == "$project_fpr" ]] ||', '[[ -n $project_fpr ]] ||'),
    Fault("release-tree-sums-unchecked", "lint", ("release-tool",),
          "a build tree's files taken though its SHA256SUMS does not hold", "tools/release",
          "sha256sum --check --strict --quiet SHA256SUMS) ||", "true) ||"),
    Fault("release-tree-promise-unchecked", "lint", ("release-tool",),
          "a build tree's files taken though its checks held it to another preset's promise", "tools/release",
          'grep -Fqx "ONETWO_PROMISE:STRING=$preset" "$tree/CMakeCache.txt" ||', "true ||"),
    Fault("release-key-reads-readme", "lint", ("release-tool",),
          "release-key takes the fingerprint from README instead of the key file", "tests/release-key",
          'fingerprint=$(fingerprint_of "$keys/onetwo.asc")',
          "fingerprint=$(grep -oE '[0-9A-F]{40}' \"$readme\" | head -n 1)"),
    Fault("readme-fingerprint-without-key", "lint", ("release-key",),
          "README names a fingerprint where the repository holds no key", "README.md",
          append="The release key's fingerprint is `0123456789ABCDEF0123456789ABCDEF01234567`."),
    Fault("readme-no-key-unsaid", "lint", ("release-key",),
          "README no longer says that no signed release exists yet", "README.md",
          "No signed release exists yet: the project has no\nOpenPGP key of its own. ", ""),
    # The README's lines, as tests/release-checks/readme-lines runs them.
    Fault("readme-debian-12-dearmor", "full-release", ("full-release-signed",),
          "the README's Debian 12 block makes onetwo.gpg with gpg, which Debian 12 does not ship",
          "README.md", "gpgv --keyring ./onetwo.gpg SHA256SUMS.asc SHA256SUMS && sha256sum",
          "gpg --dearmor <onetwo.asc >onetwo.gpg\ngpgv --keyring ./onetwo.gpg SHA256SUMS.asc SHA256SUMS && sha256sum"),
    Fault("readme-verify-unchained", "full-release", ("full-release-signed",),
          "the README's Debian 13 block checks the sums even where the signature fails",
          "README.md", "sqv --keyring onetwo.asc SHA256SUMS.asc SHA256SUMS && sha256sum",
          "sqv --keyring onetwo.asc SHA256SUMS.asc SHA256SUMS\nsha256sum"),
    Fault("readme-rpm-bare-install", "full-release", ("full-release-signed",),
          "the README's rpm -i installs an RPM signed by an unknown key, or not signed",
          "README.md", "rpm -i --define '_pkgverify_level signature' onetwo", "rpm -i onetwo"),
    Fault("readme-block-unmarked", "full-release", ("full-release-signed",),
          "a block of the README's Get it section that no check runs",
          "README.md", "<!-- run: deb-remove -->\n", ""),
    Fault("archive-readme-glibc-unsaid", "linux-riscv64", ("archive-install",),
          "the riscv64 archive against glibc does not say that it needs the system's glibc",
          "cmake/packaging.cmake", '            "as new as the newest GLIBC_ version that objdump -T bin/onetwo names.")',
          '            "as new as it was linked with.")', debian="12"),
    # The release's settings: from the environment through every preset to
    # every file; a tree taken again only when nothing that reaches it changed.
    Fault("settings-preset-drops-homepage", "full-release", ("full-release-signed",),
          "the presets no longer pass ONETWO_HOMEPAGE from the environment into the cache",
          "cmake/presets/flags.json", '        "ONETWO_HOMEPAGE": "$env{ONETWO_HOMEPAGE}",\n', ""),
    Fault("settings-archive-readme-no-contact", "full-release", ("full-release-signed",),
          "the Linux archive's README names no contacts", "packaging/archive-README.in",
          "@ONETWO_CONTACT_TEXT@\n\n", ""),
    Fault("stamp-ignores-cache", "full-release", ("full-release-signed",),
          "tools/workflow's stamp ignores the tree's cache: a tree configured by hand is taken as it is",
          "tools/workflow", """    printf 'cache %s\\n' "$(cache_digest)"\n""", ""),
    Fault("stamp-ignores-bug-address", "full-release", ("full-release-signed",),
          "tools/workflow's stamp ignores ONETWO_BUG_ADDRESS: a tree is taken with the old one",
          "tools/workflow", "ONETWO_HOMEPAGE ONETWO_BUG_ADDRESS DEBFULLNAME", "ONETWO_HOMEPAGE DEBFULLNAME"),
    Fault("release-signs-unreleased", "lint", ("release-tool",),
          "tools/release signs packages that name no maintainer", "tools/release",
          "    $unsigned ||\n"
          '        fail "will not sign packages that say they come from no release: set ONETWO_MAINTAINER, or DEBFULLNAME and DEBEMAIL"\n',
          ""),
    Fault("release-malformed-maintainer-late", "lint", ("release-tool",),
          "tools/release leaves a malformed maintainer to the workflows' configure", "tools/release",
          'maintainer=$(cmake -D "ONETWO_MAINTAINER=${ONETWO_MAINTAINER:-}" -P',
          'maintainer=$(cmake -D "ONETWO_MAINTAINER=" -P'),
    Fault("settings-homepage-from-environment", "release", ("distcheck",),
          "the home page read from the environment alone: a packager's -D ONETWO_HOMEPAGE reaches nothing",
          "cmake/packaging.cmake", 'string(REPLACE "\\\\" "\\\\e" homepage "${ONETWO_HOMEPAGE}")',
          'string(REPLACE "\\\\" "\\\\e" homepage "$ENV{ONETWO_HOMEPAGE}")'),
    Fault("promise-by-directory-name", "release", ("distcheck",),
          "the promise read from the build directory's name: a packager's cmake -B build/release stops at configure",
          "tests/release-promises.cmake", '    onetwo_promise("${ONETWO_PROMISE}")\n',
          "    cmake_path(GET PROJECT_BINARY_DIR FILENAME preset)\n"
          "    cmake_path(GET PROJECT_BINARY_DIR PARENT_PATH build_root)\n"
          '    if(NOT build_root STREQUAL "${PROJECT_SOURCE_DIR}/build")\n        set(preset "")\n    endif()\n'
          '    onetwo_promise("${preset}")\n'),
    Fault("windows-cases-unlisted", "full-release", ("full-release-signed",),
          "the case table lists no Windows case: the signed exe would pass all none of them",
          "tests/cases.py", "if applies(case, options.windows)))", "if applies(case, options.windows) and not options.windows))"),
    Fault("rpmlint-no-signature-everywhere", "full-release", ("full-release-signed",),
          "rpmlint's no-signature filter kept for the signed RPM, where it matches nothing",
          "packaging/rpmlintrc", append='addFilter("no-signature")'),
    Fault("rpmlint-unsigned-filter-dropped", "release", ("rpm-lint",),
          "the unsigned RPM's no-signature filter dropped", "packaging/rpmlintrc-unsigned",
          'addFilter("no-signature")\n', ""),
    Fault("rpmlint-no-homepage-filter-dropped", "release", ("rpm-lint",),
          "the no-url-tag filter dropped where the RPM has no home page", "packaging/rpmlintrc-no-homepage",
          'addFilter("no-url-tag")\n', ""),

    # The checks themselves.
    Fault("reproducible-disorderfs-fails", "debian", ("reproducible",),
          "disorderfs fails to mount where /dev/fuse is there: fileordering must not be left out",
          "tests/release-checks/reproducible", 'files=("$@" SHA256SUMS)\n',
          'files=("$@" SHA256SUMS)\nfake=$(mktemp -d)\nprintf \'#!/bin/sh\\nexit 1\\n\' >"$fake/disorderfs"\n'
          'chmod +x "$fake/disorderfs"\nexport PATH=$fake:$PATH\n'),
    Fault("remove-tree-no-unmount", "release", ("remove-tree-mounts",),
          "the tree remover unmounts nothing: a killed run's mounts stay and its tree with them",
          "tests/remove-tree",
          '        umount "$mount" 2>/dev/null || fusermount3 -u -z "$mount" 2>/dev/null ||\n'
          '            fusermount -u -z "$mount" 2>/dev/null || umount --lazy "$mount" 2>/dev/null || true\n',
          '        : "$mount"\n'),
    Fault("distcheck-without-cases", "release", ("distcheck",),
          "a build without git (the unpacked source release) registers no case",
          "tests/CMakeLists.txt", "set(cases_driver ",
          "if(NOT EXISTS ${PROJECT_SOURCE_DIR}/.git)\n    return()\nendif()\nset(cases_driver "),

    # The Windows MSIs.
    Fault("msi-no-path-entry", "windows-x86", ("msi-install",),
          "the MSI adds no PATH entry: the action that writes it is not sequenced",
          "packaging/make-msi.cmake", " WriteEnvironmentStrings:5200)", ")"),
    Fault("msi-upgrade-two-path-entries", "windows-x86", ("msi-tables", "msi-install"),
          "an upgrade leaves two PATH entries: the upgrade code changes with the version",
          "packaging/make-msi.cmake", "set(x86_upgrade_code 5B0C6F52-3F4E-4D8B-9A61-7C2E1D0B8F31)\n",
          'string(UUID x86_upgrade_code NAMESPACE 5B0C6F52-3F4E-4D8B-9A61-7C2E1D0B8F31 NAME "${VERSION}" TYPE SHA1 UPPER)\n'),
    Fault("msi-downgrade-allowed", "windows-x64", ("msi-install",),
          "an older MSI over a newer one is not refused",
          "packaging/onetwo.wxs.in", 'DowngradeErrorMessage="A newer version of @product_name@ is already installed: '
          'uninstall it first to install @VERSION@."', 'AllowDowngrades="yes"'),
    Fault("msi-path-left-after-uninstall", "windows-x64", ("msi-install",),
          "uninstalling leaves the PATH entry: the action that takes it out is not sequenced",
          "packaging/make-msi.cmake", " RemoveEnvironmentStrings:3300", ""),
    Fault("msi-file-left-after-uninstall", "windows-x86", ("msi-install",),
          "uninstalling leaves a file behind: its component is permanent",
          "packaging/make-msi.cmake", "# The package code, which wixl draws at random.\n",
          "execute_process(COMMAND ${msibuild} -q\n"
          "    \"UPDATE `Component` SET `Attributes` = 272 WHERE `Component` = 'c_LICENSE_txt'\"\n"
          "    COMMAND_ERROR_IS_FATAL ANY)\n# The package code, which wixl draws at random.\n"),
    Fault("msi-random-package-code", "windows-x64", ("reproducible",),
          "the MSI keeps the package code that wixl draws at random",
          "packaging/make-msi.cmake",
          'execute_process(COMMAND ${msibuild} -s "${product_name} ${VERSION}" "${PUBLISHER}"',
          'execute_process(COMMAND true -s "${product_name} ${VERSION}" "${PUBLISHER}"'),
    Fault("msi-zip-readme-no-msi", "windows-x64", ("zip-texts",),
          "the zip's README.txt does not say how to install the MSI",
          "cmake/packaging.cmake", '            "    msiexec /i ${msi_name}"\n', '            "    msiexec ${msi_name}"\n'),
    Fault("msi-path-prepended", "windows-x86", ("msi-tables", "msi-install"),
          "the MSI puts its folder first on the system PATH, before System32",
          "packaging/make-msi.cmake", '"PATH\\t=-*PATH\\t[~];[INSTALLDIR]\\t', '"PATH\\t=-*PATH\\t[INSTALLDIR];[~]\\t'),
    Fault("msi-no-help-link", "windows-x64", ("msi-tables", "msi-install"),
          "Add or Remove Programs shows no help link though the release names a bug address",
          "packaging/make-msi.cmake", "IN ITEMS ARPURLINFOABOUT=about ARPHELPLINK=help)", "IN ITEMS ARPURLINFOABOUT=about)"),
    Fault("msi-help-link-bare-address", "windows-x64", ("msi-tables", "msi-install"),
          "an e-mail bug address given as the help link as it is, which is no URL",
          "packaging/make-msi.cmake", '    set(help "mailto:${help}")\n', ""),
    Fault("msi-no-about-link", "windows-x86", ("msi-tables", "msi-install"),
          "Add or Remove Programs shows no home page though the release names one",
          "packaging/make-msi.cmake", "IN ITEMS ARPURLINFOABOUT=about ARPHELPLINK=help)", "IN ITEMS ARPHELPLINK=help)"),
    Fault("msi-no-install-location", "windows-x64", ("msi-tables", "msi-install"),
          "Add or Remove Programs has no install location: the action that sets it is not sequenced",
          "packaging/make-msi.cmake", "SetARPINSTALLLOCATION:1001", "SetARPINSTALLLOCATION:6601"),
    Fault("msi-no-file-version", "windows-x86", ("msi-tables",),
          "the exe's File row has no Version: Windows Installer takes it for unversioned",
          "packaging/make-msi.cmake", "UPDATE `File` SET `Version` = '${exe_version}'", "UPDATE `File` SET `Version` = ''"),
    Fault("msi-file-version-from-settings", "windows-x64", ("msi-tables",),
          "the exe's File row gives the MSI's version, not the exe's own",
          "packaging/make-msi.cmake", "set(exe_version ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3}.${CMAKE_MATCH_4})",
          "set(exe_version ${VERSION}.0)"),
    Fault("msi-installer-version-500", "windows-x86", ("msi-tables",),
          "the MSI needs Windows Installer 5.0, Windows 7's, though README says Vista",
          "packaging/onetwo.wxs.in", 'InstallerVersion="400"', 'InstallerVersion="500"'),
    Fault("msi-per-user", "windows-x64", ("msi-tables",),
          "the MSI installs for its user alone, not per machine",
          "packaging/onetwo.wxs.in", 'InstallScope="perMachine"', 'InstallScope="perUser"'),
    Fault("msi-other-machine-allowed", "windows-x86", ("msi-tables", "msi-install"),
          "the x86 and x64 MSIs install side by side, both on PATH",
          "packaging/onetwo.wxs.in",
          '    <Condition Message="@other_product_name@ is installed: uninstall it first to install @product_name@.">'
          "NOT OTHER_MACHINE_DETECTED</Condition>\n", ""),
    Fault("msi-machines-share-upgrade-code", "windows-x64", ("msi-tables",),
          "the x64 MSI has the x86 one's upgrade code, so one replaces the other",
          "packaging/make-msi.cmake", "set(x64_upgrade_code 9E47A1D3-6C25-4B70-8F1E-2D93B5C4A706)",
          "set(x64_upgrade_code 5B0C6F52-3F4E-4D8B-9A61-7C2E1D0B8F31)"),
    Fault("msi-product-code-ignores-version", "windows-x64", ("msi-tables",),
          "one product code for every version of a machine",
          "packaging/make-msi.cmake", 'NAME "product ${MACHINE} ${VERSION}"', 'NAME "product ${MACHINE}"'),
    Fault("msi-remove-line-one-version", "windows-x64", ("zip-texts", "msi-install"),
          "the zip's README.txt removes the MSI with its own file, which fails once a newer one is installed",
          "cmake/packaging.cmake", '            "    ${msi_remove_line}")', '            "    msiexec /x ${msi_name}")'),
    Fault("msi-remove-line-default-view", "windows-x86", ("msi-install",),
          "the x86 remove line lists the entries of the cmd's own registry view, where a 64-bit cmd misses it",
          "cmake/packaging.cmake", "CurrentVersion\\Uninstall /reg:@msi_view@') do", "CurrentVersion\\Uninstall') do",
          says="README.txt's line would run"),
    Fault("msi-remove-line-wrong-view", "windows-x86", ("msi-install",),
          "the x86 remove line reads the 64-bit registry, where the x86 product's entry is not",
          "cmake/packaging.cmake", "            set(msi_view 32)\n", "            set(msi_view 64)\n",
          says="README.txt's line would run"),
    Fault("msi-remove-line-any-name", "windows-x64", ("msi-install",),
          "the remove line takes any entry of Add or Remove Programs, not its product's name alone",
          "cmake/packaging.cmake", '@if "%b"=="onetwo (@msi_machine@)" msiexec', '@if not "%b"=="" msiexec',
          says="README.txt's line would run"),
    Fault("msi-component-code-follows-version", "windows-x64", ("msi-tables",),
          "each version gives its components new codes, though their files stay: an upgrade's removal breaks",
          "packaging/make-msi.cmake", 'NAME "component ${MACHINE} ${name}"', 'NAME "component ${MACHINE} ${VERSION} ${name}"',
          says="component codes in"),
    Fault("msi-machines-share-component-codes", "windows-x86", ("msi-tables",),
          "the x86 and x64 components of a file share a code, a 32-bit and a 64-bit component alike",
          "packaging/make-msi.cmake", 'NAME "component ${MACHINE} ${name}"', 'NAME "component ${name}"',
          says="have codes of"),
    Fault("msi-components-share-a-code", "windows-x64", ("msi-tables",),
          "every component of the MSI has the one code",
          "packaging/make-msi.cmake", 'NAME "component ${MACHINE} ${name}"', 'NAME "component ${MACHINE}"',
          says="share a code"),
    Fault("readme-installer-version-wrong", "windows-x86", ("msi-tables",),
          "README names another Windows Installer than the MSI's InstallerVersion",
          "README.md", "MSI needs Windows Installer 4.0,", "MSI needs Windows Installer 4.5,",
          says="does not say"),
    Fault("readme-installer-windows-wrong", "windows-x64", ("msi-tables",),
          "README names another Windows as the first with the MSI's Windows Installer",
          "README.md", "Windows Installer 4.0, which Windows Vista has.", "Windows Installer 4.0, which Windows XP has.",
          says="does not say"),

    # What the linters find.
    # Misspelt only once made, or codespell would find it in this file.
    Fault("lint-spelling", "lint", ("codespell",), "a misspelt word",
          "HACKING.md", append="Wall times are " + "received".replace("ei", "ie") + " from the clock."),
    Fault("lint-unquoted-variable", "lint", ("shellcheck",), "an unquoted shell variable",
          "tests/release-checks/checksums", '(cd "$dir" &&', "(cd $dir &&"),
    Fault("lint-unused-import", "lint", ("pyflakes",), "an unused Python import",
          "tests/cases.py", "import json\n", "import json\nimport shutil\n"),
    Fault("lint-format", "lint", ("format",), "C++ that clang-format would lay out otherwise",
          "src/print1.cpp", 'static_cast<void>(puts("1"));', 'static_cast<void>( puts("1") );'),

    # A Debian package for every Debian machine, in the one apt repository.
    Fault("apt-machine-missing", "lint", ("publish-tool",),
          "apt/ leaves out the arm64 machine: no index of it, and its Release does not name it", "tools/publish",
          """Architecture)")\ndone\nmapfile -t machines < <(printf '%s\\n' "${machines[@]}" | sort -u)""",
          """Architecture)")\ndone\nmapfile -t machines < <(printf '%s\\n' "${machines[@]}" | sort -u | grep -vx arm64)"""),
    Fault("deb-cross-no-shlibdeps", "debian-arm64", ("deb-install",),
          "the arm64 package's Depends not computed: it names no C library",
          "cmake/packaging.cmake", "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)", "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)"),
    Fault("deb-depends-cross-package", "debian-arm64", ("deb-install",),
          "the arm64 package depends on the cross toolchain's C library package, which no arm64 system has",
          "cmake/packaging.cmake", "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)",
          'set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6-${ONETWO_DEB_ARCH}-cross (>= 2.34)")'),
    Fault("deb-depends-from-cross-libc", "debian-arm64", ("deb-install",),
          "dpkg-shlibdeps reads the cross toolchain's C library, not the machine's libc6: Depends libc6:arm64 (>= 2.36)",
          "cmake/packaging.cmake", "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)",
          "set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)\n"
          "    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)"),
    Fault("deb-wrong-architecture", "debian-arm64", ("deb-install",),
          "the arm64 package says Architecture: amd64", "cmake/packaging.cmake",
          "set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ONETWO_DEB_ARCH})", "set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)"),
    Fault("deb-builder-architecture", "debian-armhf", ("checksums",),
          "the armhf package named and marked for the builder's machine (dpkg's own), not the compiler's target",
          "cmake/packaging.cmake", "--host-type ${deb_gnu_type} --query DEB_HOST_ARCH", "--query DEB_HOST_ARCH"),
    Fault("release-builds-left-out", "lint", ("release-tool",),
          "tools/release runs a preset's workflow that its promise leaves out on this host", "tools/release",
          '        left-out) echo "release: $preset left out here: $why" ;;\n',
          '        left-out) echo "release: $preset left out here: $why"; presets+=("$preset") ;;\n'),
    Fault("release-drops-a-machine", "lint", ("release-tool",),
          "tools/release no longer ships the armhf Debian package", "tools/release",
          '        ships) presets+=("$preset"); promised[$preset]=$why ;;\n',
          '        ships) [[ $preset == debian-armhf ]] || presets+=("$preset"); promised[$preset]=$why ;;\n'),
    Fault("release-tree-files-not-promised", "lint", ("release-tool",),
          "tools/release takes a tree's files though they are not those its promise names", "tools/release",
          """    [[ $listed == "$(tr ' ' '\\n' <<<"${promised[$preset]}" | sort)" ]] ||\n""", "    true ||\n"),
    Fault("release-takes-stray-promise", "lint", ("release-tool",),
          "tools/release passes over a line of the promises that is no promise", "tools/release",
          '        *) fail "tests/release-promises.cmake: not a promise: $preset $verdict $why" ;;\n',
          "        *) ;;\n"),
    Fault("release-all-left-out-goes-on", "lint", ("release-tool",),
          "tools/release goes on to make a release of nothing where every preset is left out", "tools/release",
          '((${#presets[@]} > 0)) || fail "no shipping preset can be made on this host"\n', ""),
    Fault("promise-without-files-ships", "lint", ("release-tool",),
          "a preset listed as shipping that its promise gives no file is taken as one that ships",
          "tests/release-promises.cmake",
          '            message(FATAL_ERROR "${shipping_preset} ships, but its promise names no file")\n',
          '            set(line "${shipping_preset} ships")\n'),

    # The benchmark's own checks, and the layout and size each machine ships.
    Fault("bench-order-unbalanced", "release", ("bench",),
          "the benchmark's rounds rotate the commands: each always follows the same one",
          "bench/spawn.c", "int step = j % 2 ? (j + 1) / 2 : n - j / 2;", "int step = j;"),
    Fault("bench-floor-other-bytes", "release", ("bench",), "the hardened floor writes 1 and 3",
          "bench/hardened-floor.s", 'text:   .ascii "1\\n2\\n"', 'text:   .ascii "1\\n3\\n"'),
    Fault("bench-strips-headless", "release", ("bench",),
          "the benchmark strips an --extra program that has no section headers",
          "bench/startup.py", '    if count and count.group(1) == "0":\n', "    if False:\n"),
    Fault("bench-unpinned", "release", ("bench",), "the benchmark's runs move between CPUs by default",
          "bench/startup.py", "    if not args.no_pin:\n", "    if args.no_pin:\n"),
    Fault("bench-floor-not-hardened", "release", ("bench",),
          "the hardened floor linked without the release's options: not a PIE, other segments",
          "bench/startup.py", "*release_link_options(), HARDENED_SOURCE", '"-static", HARDENED_SOURCE'),
    Fault("aarch64-code-own-pages", "linux-aarch64", ("elf-hardening-archive",),
          "the 64-bit ARM code in 64 KiB pages of its own: the same segments, a program ten times larger",
          "cmake/release-hardening.cmake", 'MATCHES "^(x86_64|AMD64|i[3-6]86)$")',
          'MATCHES "^(x86_64|AMD64|i[3-6]86|aarch64)$")'),
    Fault("s390x-separate-code", "linux-s390x", ("elf-hardening-archive",),
          "GNU ld's separate code on s390x: R, RX, R, RW where RX, RW ships",
          "cmake/release-hardening.cmake", 'MATCHES "^(x86_64|AMD64|i[3-6]86)$")',
          'MATCHES "^(x86_64|AMD64|i[3-6]86|s390x)$")', debian="12"),
    # The RPMs for every Linux machine, and the signed dnf repository in rpm/.
    Fault("rpm-armhf-named-armhf", "linux-armhf", ("checksums", "rpm-install"),
          "the 32-bit ARM RPM named armhf, as Debian names the machine, not armv7hl as RPM systems do",
          "cmake/packaging.cmake", "        set(CPACK_RPM_PACKAGE_ARCHITECTURE armv7hl)\n", ""),
    Fault("rpm-header-arch-armhf", "linux-armhf", ("rpm-install",),
          "the 32-bit ARM RPM named armv7hl, but armhf in its header",
          "cmake/packaging.cmake", ".${CPACK_RPM_PACKAGE_ARCHITECTURE}.rpm)\n",
          ".${CPACK_RPM_PACKAGE_ARCHITECTURE}.rpm)\n    set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})\n"),
    Fault("rpm-cross-none", "linux-aarch64", ("checksums", "rpm-install"),
          "the other machines' workflows make no RPM", "cmake/presets/linux-cross.json",
          '"ONETWO_DIST": "archive;rpm"', '"ONETWO_DIST": "archive"'),
    Fault("rpm-riscv64-glibc", "linux-riscv64", ("checksums",),
          "Debian 12's riscv64 build, against glibc, makes an RPM of a program that needs a library it cannot name",
          "cmake/packaging.cmake", "    list(REMOVE_ITEM ONETWO_DIST rpm)\n", "", debian="12"),
    Fault("publish-url-not-required", "lint", ("publish-tool",),
          "a tree published without ONETWO_RELEASE_URL is not refused", "tools/publish",
          "[[ -n $release_url ]] ||\n", "[[ -n $release_url ]] || true ||\n"),
    Fault("publish-url-unchecked", "lint", ("publish-tool",),
          "ONETWO_RELEASE_URL taken as it is: relative, with white space or a '$'", "tools/release-url.bash",
          "    [[ $2 =~ ", "    true || [[ $2 =~ "),
    Fault("release-unsigned-takes-published-key", "lint", ("release-tool",),
          "--unsigned goes on with ONETWO_PUBLISHED_KEY set", "tools/release",
          " ONETWO_TIMESTAMP_CA ONETWO_PUBLISHED_KEY; do", " ONETWO_TIMESTAMP_CA; do"),
    Fault("rpm-repomd-unsigned", "lint", ("publish-tool",),
          "an unsigned repomd.xml: no repomd.xml.asc", "tools/publish",
          'gpg_sign --armor --detach-sign --output "$stage/rpm', ': gpg_sign --armor --detach-sign --output "$stage/rpm'),
    Fault("rpm-repomd-asc-binary", "full-release", ("full-release-signed",),
          "repomd.xml.asc not armored", "tools/publish",
          'gpg_sign --armor --detach-sign --output "$stage/rpm', 'gpg_sign --detach-sign --output "$stage/rpm'),
    Fault("rpm-repo-no-repo-gpgcheck", "full-release", ("full-release-signed",),
          "onetwo.repo drops repo_gpgcheck: dnf takes the metadata unchecked", "tools/publish",
          "enabled=1 gpgcheck=1 repo_gpgcheck=1 \\\n", "enabled=1 gpgcheck=1 \\\n"),
    Fault("rpm-repo-skippable", "full-release", ("full-release-signed",),
          "skip_if_unavailable left out: dnf skips the repository whose signature fails, and exits 0", "tools/publish",
          "    skip_if_unavailable=False gpgkey=", "    gpgkey="),
    Fault("rpm-repo-key-beside", "full-release", ("full-release-signed",),
          "onetwo.repo takes the key from beside the files it signs", "tools/publish",
          "gpgkey=file:///etc/pki/rpm-gpg/onetwo.asc >", 'gpgkey="$release_url/onetwo.asc" >'),
    Fault("rpm-repo-machine-missing", "full-release", ("full-release-signed",),
          "a machine missing from rpm/ (s390x)", "tools/publish",
          '        *.rpm) cp "$stage/$version/$name" "$stage/rpm/$name" ;;',
          '        *[!x].rpm) cp "$stage/$version/$name" "$stage/rpm/$name" ;;'),
    Fault("rpm-repo-time-not-published", "full-release", ("full-release-signed",),
          "rpm/'s metadata not dated when they were published, as apt/'s Release is", "tools/publish",
          '--revision "$now" --set-timestamp-to-revision', '--revision 1 --set-timestamp-to-revision'),
    Fault("rpm-repo-package-time-from-copy", "full-release", ("full-release-signed",),
          "rpm/'s metadata give each package the time it was copied", "tools/publish",
          """    touch -d "@$(rpm -qp --nosignature --qf '%{BUILDTIME}' "$rpm")" "$rpm"\n""", ""),
    Fault("verify-repomd-data-unchecked", "lint", ("release-tool",),
          "verify-release takes metadata and RPMs whose sums repomd.xml and the primary metadata do not give",
          "tools/verify-release",
          '    return ".." not in href.split("/") and os.path.isfile(path) and sha256(path) == sum_\n',
          "    return True\n"),
    Fault("readme-dnf-repo-skippable", "full-release", ("full-release-signed",),
          "README's .repo text lets dnf skip the repository, unlike the release's", "README.md",
          "skip_if_unavailable=False\ngpgkey=", "gpgkey="),
    Fault("readme-dnf-nogpgcheck", "full-release", ("full-release-signed",),
          "README's dnf line turns every signature check off", "README.md",
          "dnf -y install onetwo", "dnf -y --nogpgcheck install onetwo"),

    # remove-tree's refusal of a name that is no scratch tree.
    Fault("remove-tree-takes-empty", "release", ("remove-tree-mounts",),
          "tests/remove-tree accepts an empty name", "tests/remove-tree",
          '    [[ -n $dir && $(realpath -m -- "$dir") != / ]] || { echo "remove-tree: will not remove \'$dir\'" >&2; exit 1; }\n', ""),
    # The Windows MSIs' cabinet times, which Debian 13's faketime would move.
    Fault("msi-cabinet-times-faked", "windows-x86", ("reproducible",),
          "the MSI's cabinet holds each file's time as faketime moves it, by EPOCH less the real time",
          "packaging/make-msi.cmake", " TZ=UTC NO_FAKE_STAT=1 ", " TZ=UTC ", debian="13"),

    # Every signature checked with the published key alone, before anything
    # is published; time stamps required.
    Fault("release-timestamp-optional", "lint", ("release-tool",),
          "a signed release without ONETWO_TIMESTAMP_URL is not refused", "tools/release",
          "    [[ -n $timestamp_url ]] ||\n", "    [[ -n $timestamp_url ]] || true ||\n"),
    Fault("release-before-key-published", "lint", ("release-tool",),
          "a signed release goes on though no key is published", "tools/openpgp-signing.bash",
          "        [[ -e $published_key ]] ||\n", "        [[ -e $published_key ]] || true ||\n"),
    Fault("release-trial-signature-unchecked", "lint", ("release-tool",),
          "a subkey the published key lacks, or a second signer, is found only after the build", "tools/openpgp-signing.bash",
          'if ! probe_said=$("$root/tools/verify-release" "$probe/tree" "$published_key" 2>&1); then',
          "if ! probe_said=$(true); then"),
    Fault("release-signatures-unchecked", "full-release", ("full-release-signed",),
          "tools/release moves the release into place without checking its signatures", "tools/release",
          '    "${verify[@]}" "$stage" "$published_key" >"$scratch/verify.log" 2>&1 ||',
          '    echo "verify-release: 0 signatures and signed files in x hold, each by y" >"$scratch/verify.log" ||'),
    Fault("verify-two-signatures", "lint", ("release-tool",),
          "verify-release takes a file with two OpenPGP signatures", "tools/verify-release",
          "    ((signatures == 1)) ||", "    ((signatures >= 1)) ||"),
    Fault("verify-subkey-unnamed", "lint", ("release-tool",),
          "verify-release does not say that a subkey the published key lacks made the signature", "tools/verify-release",
          "    [[ -z $missing ]] ||", "    true ||"),
    Fault("verify-inrelease-any-text", "lint", ("release-tool",),
          "verify-release takes an InRelease that signs another text than Release", "tools/verify-release",
          'cmp -s "$work/inrelease.txt" "$release" ||', "true ||"),
    Fault("verify-apt-index-unchecked", "lint", ("release-tool",),
          "verify-release takes an index whose sum Release does not give", "tools/verify-release",
          '[[ $(stat -c %s "$suite/$index") == "$size" && $(sha256sum <"$suite/$index" | cut -d\' \' -f1) == "$sum" ]] ||',
          "true ||"),
    Fault("verify-rpm-digests-only", "lint", ("release-tool",),
          "verify-release takes an RPM whose digests hold, signed or not", "tools/verify-release",
          '[[ $result == *": digests signatures OK" ]]', '[[ $result == *": digests"* ]]'),
    Fault("verify-timestamp-unchecked", "full-release", ("full-release-signed",),
          "verify-release takes an Authenticode signature whose time stamp does not verify", "tools/verify-release",
          "            -in \"$file\" >\"$work/osslsigncode.log\" 2>&1 || verified=false\n",
          "            -in \"$file\" -ignore-timestamp >\"$work/osslsigncode.log\" 2>&1 || verified=false\n"
          "        echo 'Timestamp Server Signature verification: ok' >>\"$work/osslsigncode.log\"\n"),

    # The first version bump, released.
    Fault("lintian-override-every-release", "debian", ("version-bump",),
          "the first release's lintian override kept once the changelog has two entries", "cmake/packaging.cmake",
          "    if(ONETWO_RELEASE_COUNT EQUAL 1)\n", "    if(TRUE)\n"),
    Fault("lintian-override-never", "debian", ("deb-lintian", "deb-install"),
          "the first release's package without its lintian override", "cmake/packaging.cmake",
          "    if(ONETWO_RELEASE_COUNT EQUAL 1)\n", "    if(FALSE)\n"),

    # The published tree: every release kept, the indexes signed anew.
    Fault("publish-pool-drops-earlier", "lint", ("publish-tool",),
          "publishing a release drops the earlier releases' packages from the pools", "tools/publish",
          'rm -rf "${indexes[@]/#/$stage/}"', 'rm -rf "${indexes[@]/#/$stage/}" "$stage/apt/pool" "$stage"/rpm/*.rpm'),
    Fault("publish-inrelease-kept", "lint", ("publish-tool",),
          "apt's InRelease not signed anew: the one before is kept", "tools/publish",
          'gpg_sign --clearsign --output "$stage/apt/dists/stable/InRelease" "$stage/apt/dists/stable/Release"\n',
          'gpg_sign --clearsign --output "$stage/apt/dists/stable/InRelease" "$stage/apt/dists/stable/Release"\n'
          '[[ ! -e $published/apt/dists/stable/InRelease ]] || cp "$published/apt/dists/stable/InRelease" "$stage/apt/dists/stable/"\n'),
    Fault("publish-rewrites-earlier", "lint", ("publish-tool",),
          "publishing a release signs the earlier releases' SHA256SUMS anew", "tools/publish",
          'cp -p "$release/SHA256SUMS" "$release/SHA256SUMS.asc" "$stage/$version/"\n',
          'cp -p "$release/SHA256SUMS" "$release/SHA256SUMS.asc" "$stage/$version/"\n'
          'for sums in "$stage"/*/SHA256SUMS; do gpg_sign --armor --detach-sign --output "$sums.asc" "$sums"; done\n'),
    Fault("publish-version-twice", "lint", ("publish-tool",),
          "a version published already is published again", "tools/publish",
          '    [[ ! -e $published/$version ]] ||', "    true ||"),
    Fault("publish-takes-foreign-tree", "lint", ("publish-tool",),
          "a tree that tools/publish did not make is taken", "tools/publish",
          '    [[ $held == "$wanted" ]] ||', "    true ||"),
    Fault("publish-clock-unchecked", "lint", ("publish-tool",),
          "indexes published with a date no later than the ones they replace", "tools/publish",
          "    ((now > published_at)) ||", "    true ||"),
    # The maintainer's life cycle, walked by full-release-signed.
    Fault("readme-dnf-upgrade-cached", "full-release", ("full-release-signed",),
          "README's dnf upgrade without --refresh: dnf offers nothing new while its metadata have not expired",
          "README.md", "dnf -y upgrade --refresh\n", "dnf -y upgrade\n"),
    Fault("readme-apt-upgrade-no-update", "full-release", ("full-release-signed",),
          "README's apt upgrade line without apt-get update: apt offers nothing new", "README.md",
          "apt-get update && apt-get upgrade\n", "apt-get upgrade\n"),
    Fault("hacking-publish-into-new-tree", "full-release", ("full-release-signed",),
          "HACKING publishes into a new tree, not a fresh copy of what is served: the next drops the earlier",
          "HACKING.md", "   rsync -a --delete DEST/ PUBLISHED/ &&\n       tools/publish", "   tools/publish"),
    Fault("readme-apt-install-pins-version", "full-release", ("full-release-signed",),
          "README's apt install line names a version", "README.md",
          "apt-get update && apt-get install onetwo\n", "apt-get update && apt-get install onetwo=1.0.0-1\n"),
    Fault("stamp-ignores-skip-is-failure", "full-release", ("full-release-signed",),
          "tools/workflow's stamp ignores ONETWO_SKIP_IS_FAILURE: a tree that may have skipped a case is taken",
          "tools/workflow", "SOURCE_DATE_EPOCH ONETWO_SKIP_IS_FAILURE ONETWO_RELEASE_CHECK_SETTINGS; do",
          "SOURCE_DATE_EPOCH ONETWO_RELEASE_CHECK_SETTINGS; do"),
    # What an independent hunt of the life cycle found surviving.
    Fault("release-key-fingerprint-unquoted", "lint", ("release-tool",),
          "release-key takes README's fingerprint without its backquotes", "tests/release-key",
          '[[ $text == *"\\`$fingerprint\\`"* ]]', '[[ $text == *"$fingerprint"* ]]'),
    Fault("release-key-other-fingerprint-taken", "lint", ("release-tool",),
          "release-key takes a README that names another fingerprint beside the key's", "tests/release-key",
          '    [[ ${name^^} == "$fingerprint" ]] ||', '    true ||'),
    Fault("marked-blocks-unnamed-sh", "lint", ("marked-blocks",),
          "an unmarked sh block in README's section goes unrun, unsaid", "tests/release-checks/marked-blocks",
          "(sh|bash|shell|console|sh-session)", "(bash|shell|console|sh-session)"),
    Fault("marked-blocks-name-twice", "lint", ("marked-blocks",),
          "a block named twice: the second written over the first, unsaid", "tests/release-checks/marked-blocks",
          'if (seen[marker]++) bad("a second block named " marker)', "seen[marker]++"),
    Fault("marked-blocks-indent-kept", "lint", ("marked-blocks",),
          "a list item's block written with its indent", "tests/release-checks/marked-blocks",
          "print substr($0, length(indent) + 1) > out", "print $0 > out"),
    Fault("openpgp-digest-default", "full-release", ("full-release-signed",),
          "the OpenPGP signatures made with gpg's preferred digest, not SHA-512", "tools/openpgp-signing.bash",
          "--digest-algo SHA512", ""),
    Fault("release-needs-no-osslsigncode", "lint", ("release-tool",),
          "tools/release goes on without osslsigncode, to fail only once every tree is built", "tools/release",
          "    need osslsigncode osslsigncode\n", "",
          says="tool-missing: does not say: release: osslsigncode is missing"),
    Fault("workflow-keeps-stamp-on-failure", "lint", ("workflow-tool",),
          "tools/workflow keeps the stamp it had when the workflow fails", "tools/workflow",
          'rm -f "$stamp"\ncmake --workflow', "cmake --workflow",
          says="a workflow that fails keeps the stamp it had"),
    Fault("workflow-stamps-changed-sources", "lint", ("workflow-tool",),
          "tools/workflow stamps a tree whose sources changed while it ran", "tools/workflow",
          'if [[ $after != "$before" ]]; then', "if false; then",
          says="tools/workflow dev with STAND_IN=edit: exit 0, not 1"),
    Fault("stamp-ignores-shipped", "lint", ("workflow-tool",),
          "tools/workflow's stamp ignores SHA256SUMS: a tree whose dist was run again by hand is taken",
          "tools/workflow", """    printf 'shipped %s\\n' "$(digest_of SHA256SUMS)"\n""", "",
          says="tools/workflow --reuse dev, once shipped changed: does not run the workflow"),
    Fault("workflow-takes-two-presets", "lint", ("workflow-tool",),
          "tools/workflow takes a second preset and ignores it", "tools/workflow",
          "[[ $# == 1 && $1 != -* ]] || usage", "[[ $# -ge 1 && $1 != -* ]] || usage",
          says="tools/workflow dev clang: exit 0, not 2"),
    Fault("stamp-ignores-modes", "full-release", ("full-release-signed",),
          "tools/workflow's stamp ignores the sources' modes", "tools/workflow",
          """printf '%s %s %s\\n' "$mode" """, """printf '%s %s\\n' """),
    Fault("readme-repository-line-versioned", "full-release", ("full-release-signed",),
          "README's dnf line names one release's directory, not the published tree", "README.md",
          "baseurl=URL/rpm\n", "baseurl=URL/rpm/1.0.0\n"),
    # What the exe's description is, written down by the check, not taken
    # from the build.
    Fault("exe-description-changed", "windows-x86", ("exe-resources",),
          "the exe's description is another than the one the project gives", "CMakeLists.txt",
          'DESCRIPTION "Writes the line 1 and then the line 2"', 'DESCRIPTION "Writes two lines"'),

    # What the review found verify-release, publish and release taking.
    Fault("verify-takes-expired-key", "lint", ("release-tool",),
          "verify-release takes a signature by a key that has expired as the published key has it",
          "tools/verify-release", "    ! grep -q '^\\[GNUPG:\\] EXPKEYSIG' <<<\"$log\" ||", "    true ||"),
    Fault("verify-takes-revoked-key", "lint", ("release-tool",),
          "verify-release takes a signature by a key that the published key revokes",
          "tools/verify-release", "    ! grep -q '^\\[GNUPG:\\] REVKEYSIG' <<<\"$log\" ||", "    true ||"),
    Fault("verify-takes-sha1", "lint", ("release-tool",),
          "verify-release takes a SHA-1 signature", "tools/verify-release",
          "[[ $digest == @(8|9|10|11) ]]", "[[ $digest == @(2|8|9|10|11) ]]"),
    Fault("verify-takes-unvouched", "lint", ("release-tool", "publish-tool"),
          "verify-release takes a file that no signature vouches for", "tools/verify-release",
          '    [[ -v vouched[$file] ]] ||', "    true ||"),
    Fault("verify-pool-unchecked", "lint", ("release-tool",),
          "verify-release takes a package that is not the one its Packages index lists", "tools/verify-release",
          '[[ $file != *..* && -f $top/$file && $(stat -c %s "$top/$file") == "$size" &&',
          '[[ $file != *..* && -f $top/$file ]] || [[ $(stat -c %s "$top/$file") == "$size" &&'),
    Fault("publish-takes-other-version", "lint", ("publish-tool",),
          "a release's package of another version is published", "tools/publish",
          '    [[ $package_version == "$expected_version" ]] ||', "    true ||"),
    Fault("publish-takes-published-name", "lint", ("publish-tool",),
          "a package named as a published one is published over it", "tools/publish",
          '        [[ ! -e $published/apt/$pool/$name && ! -e $published/rpm/$name ]] ||', "        true ||"),
    Fault("publish-unlocked", "lint", ("publish-tool",),
          "two publishes to one tree run at once", "tools/publish",
          "flock --nonblock 9 ||", "true ||"),
    Fault("release-cert-key-unmatched", "lint", ("release-tool",),
          "a code-signing key that is not the certificate's is taken before the build", "tools/release",
          '    [[ $cert_public == "$key_public" ]] ||', "    true ||"),
    Fault("release-cert-expiry-unchecked", "lint", ("release-tool",),
          "a code-signing certificate that has expired is taken before the build", "tools/release",
          '    openssl x509 -in "$codesign_cert" -noout -checkend 86400 >/dev/null ||', "    true ||"),
    Fault("release-codesign-self-trusted", "full-release", ("full-release-signed",),
          "the Authenticode check trusts the signer's own certificate whether or not it is named as a trial's",
          "tools/verify-release", '    : >"$work/ca.pem"\n', '    : >"$work/ca.pem"\n    cat "$codesign_cert" >>"$work/ca.pem"\n'),
    Fault("verify-names-by-line", "lint", ("release-tool",),
          "verify-release reads the tree's names a line at a time", "tools/verify-release",
          "    [[ $file != *$'\\n'* ]] ||", "    true ||"),
    Fault("verify-rpm-sha1-taken", "lint", ("release-tool",),
          "verify-release takes an RPM signed with SHA-1", "tools/verify-release",
          "/SHA(224|256|384|512),", "/SHA(1|224|256|384|512),"),
    Fault("verify-rpm-expired-key-taken", "lint", ("release-tool",),
          "verify-release takes an RPM signed by a subkey that has expired", "tools/verify-release",
          '        grep -qix "${BASH_REMATCH[2]}" <<<"$valid_ids" ||', "        true ||"),
    Fault("verify-metadata-parsed-unvouched", "lint", ("release-tool",),
          "verify-release unpacks metadata whose sum it has not checked", "tools/verify-release",
          '    if not holds(href, sum_):\n        sys.exit(f"{repo_name}/{href} is not the metadata',
          '    if False:\n        sys.exit(f"{repo_name}/{href} is not the metadata'),
    Fault("publish-past-killed-one", "lint", ("publish-tool",),
          "a publish goes on beside the tree that a killed one left aside", "tools/publish",
          '    fail "a publish was stopped half-way,', '    : "a publish was stopped half-way,'),
    # The winget and Scoop manifests, and the URL they name.
    Fault("release-url-not-http", "lint", ("release-tool",),
          "a release URL that winget and Scoop cannot fetch from (file:, ftp:) is taken", "tools/release",
          "    [[ $release_url =~ ^[Hh][Tt][Tt][Pp][Ss]?:// ]] ||", "    true ||"),
    Fault("release-url-rule-skipped", "lint", ("release-tool",),
          "tools/release takes a release URL that tools/publish would refuse", "tools/release",
          '    onetwo_release_url release "$release_url"\n', '    release_url=${release_url%/}\n'),
    Fault("release-signed-without-url", "lint", ("release-tool",),
          "a signed release is made without ONETWO_RELEASE_URL, and so without manifests", "tools/release",
          "elif $unsigned; then\n    echo \"release: no winget or Scoop manifest", "elif true; then\n    echo \"release: no winget or Scoop manifest"),
    Fault("publish-manifests-url-unchecked", "lint", ("publish-tool",),
          "tools/publish publishes a release whose manifests name another URL", "tools/publish",
          "[[ -z $manifests_said ]] ||", "true ||"),
    Fault("publish-manifests-version-dir-unchecked", "lint", ("publish-tool",),
          "tools/publish takes manifests that name the files without the version's folder", "tools/publish",
          '"file": url + "/" + version + "/"', '"file": url + "/"'),
    Fault("manifest-msi-hash-of-zip", "full-release", ("full-release-signed",),
          "winget's InstallerSha256 is another file's (the zip's)", "packaging/write-manifests.py",
          '("InstallerSha256", sha256(os.path.join(directory, msi)).upper())',
          '("InstallerSha256", sha256(os.path.join(directory, zip_name)).upper())',
          says='is not the SHA-256 of'),
    Fault("manifest-urls-swapped", "full-release", ("full-release-signed",),
          "winget's x86 and x64 InstallerUrls swapped", "packaging/write-manifests.py",
          '("InstallerUrl", f"{base}/{msi}")',
          '("InstallerUrl", f"{base}/{msi.replace(machine, {\'x86\': \'x64\', \'x64\': \'x86\'}[machine])}")',
          says='is not the SHA-256 of'),
    Fault("manifest-product-code-of-other", "full-release", ("full-release-signed",),
          "winget's ProductCode not the MSI's own (the other machine's MSI read)", "packaging/write-manifests.py",
          '        properties = msi_properties(os.path.join(directory, msi))\n',
          '        properties = msi_properties(os.path.join(directory, msi.replace(machine, {"x86": "x64", "x64": "x86"}[machine])))\n',
          says='ProductCode is'),
    Fault("manifest-scoop-hash-of-msi", "full-release", ("full-release-signed",),
          "Scoop's hash is another file's (the MSI's)", "packaging/write-manifests.py",
          '"hash": sha256(os.path.join(directory, zip_name)),', '"hash": sha256(os.path.join(directory, msi)),',
          says='is not the SHA-256 of what'),
    Fault("manifest-url-without-version", "full-release", ("full-release-signed",),
          "every manifest names the files at URL/ rather than URL/VERSION/", "packaging/write-manifests.py",
          '    base = f"{url}/{version}"\n', '    base = url\n',
          says="manifests name another URL than ONETWO_RELEASE_URL"),
    Fault("release-sums-leave-out-manifests", "full-release", ("full-release-signed",),
          "the winget and Scoop manifests are left out of SHA256SUMS", "tools/release",
          "mapfile -t files < <(cd \"$stage\" && find . -type f -printf '%P\\n' | sort)",
          "mapfile -t files < <(cd \"$stage\" && find . -type f ! -name '*.yaml' ! -name onetwo.json -printf '%P\\n' | sort)",
          says='is vouched for by no signature'),
    # The code-signing key on a token: its refusals before the build (lint),
    # and how the signing reaches it (the life cycle).
    Fault("release-token-check-pin-argv", "lint", ("release-tool",),
          "the key's check before the build gives openssl the PIN on its command line", "tools/release",
          '-passin "file:$pin_file"', '-passin "pass:$(<"$pin_file")"'),
    Fault("release-token-wrong-pin-unsaid", "lint", ("release-tool",),
          "a PIN that the token refuses is not said to be the PIN's fault", "tools/release",
          "    [[ -z $reason ]] ||\n", "    true ||\n"),
    Fault("release-token-check-ignores-module", "lint", ("release-tool",),
          "the key is tried through the engine's default module, not the one named", "tools/release",
          "(PKCS11_MODULE_PATH=$pkcs11_module openssl dgst", "(openssl dgst"),
    Fault("release-token-key-not-compared", "lint", ("release-tool",),
          "a token key that is not the certificate's is taken before the build", "tools/release",
          '    openssl dgst -sha256 -verify "$token_check/certificate.pub"', '    true || openssl dgst -sha256 -verify "$token_check/certificate.pub"'),
    Fault("release-token-without-module-goes-on", "lint", ("release-tool",),
          "a pkcs11: key without a module is not refused for that", "tools/release",
          "    [[ -n $pkcs11_module ]] ||\n", "    true ||\n"),
    Fault("release-token-pin-in-uri-taken", "lint", ("release-tool",),
          "a URI that holds the PIN, which reaches osslsigncode's command line, is taken", "tools/release",
          "    [[ $codesign_key != *[\\;?\\&]pin-* ]] ||", "    true ||"),
    Fault("release-token-no-such-key-unsaid", "lint", ("release-tool",),
          "a URI that matches no key is not said to", "tools/release",
          "    if grep -q ':object not found:' \"$token_check/log\"; then", "    if false; then"),
    Fault("release-token-pin-lines-unchecked", "lint", ("release-tool",),
          "a PIN file of two lines, which openssl and osslsigncode read apart, is taken", "tools/release",
          "    ((lines == 1)) ||", "    true ||"),
    Fault("release-token-module-beside-pem", "lint", ("release-tool",),
          "a module or PIN file beside a PEM key is ignored, not refused", "tools/release",
          "        [[ -z $pkcs11_module && -z $pin_file ]] ||", "        true ||"),
    Fault("release-token-pin-after-ampersand-taken", "lint", ("release-tool",),
          "a URI whose PIN follows an '&', and so reaches a command line, is taken", "tools/release",
          "    [[ $codesign_key != *[\\;?\\&]pin-* ]] ||", "    [[ $codesign_key != *[\\;?]pin-* ]] ||",
          says="token-pin-after-ampersand: does not say"),
    Fault("release-token-pin-carriage-return-taken", "lint", ("release-tool",),
          "a PIN file ending in CR LF is tried, spending one of the token's tries on a PIN with a CR", "tools/release",
          "    ! grep -q $'\\r' \"$pin_file\" ||", "    true ||",
          says="token-pin-file-carriage-return: does not say"),
    Fault("release-homepage-not-http-taken", "lint", ("release-tool",),
          "a home page that is not http(s) is written into the manifests", "tools/release",
          "$ONETWO_HOMEPAGE =~ ^[Hh][Tt][Tt][Pp][Ss]?://", "$ONETWO_HOMEPAGE =~ ^",
          says="homepage-not-http: does not say"),
    Fault("release-token-engine-unchecked", "lint", ("release-tool",),
          "a missing pkcs11 engine is not named as such", "tools/release",
          "    openssl engine pkcs11 -t >/dev/null 2>&1 ||", "    true ||",
          says="token-engine-missing: does not say"),
    Fault("publish-manifest-file-unchecked", "lint", ("publish-tool",),
          "tools/publish takes manifests that name a file the release does not hold", "tools/publish",
          '            kind == "file" and given[len(wanted):] not in files) or', "            False) or",
          says="manifests-other-file: PASS, not FAIL"),
    Fault("publish-checkver-prefix-only", "lint", ("publish-tool",),
          "tools/publish takes a checkver URL below the published root", "tools/publish",
          ' or (kind == "root" and given != wanted):', ":",
          says="manifests-checkver-below-root: PASS, not FAIL"),
    Fault("publish-autoupdate-unchecked", "lint", ("publish-tool",),
          "tools/publish takes Scoop's autoupdate URLs wherever they point", "tools/publish",
          '        urls += [(name, m["url"], "$version")', '        urls += [] and [(name, m["url"], "$version")',
          says="manifests-autoupdate-elsewhere: PASS, not FAIL"),
    Fault("release-token-pin-on-osslsigncode-argv", "full-release", ("full-release-signed",),
          "osslsigncode is given the PIN with -pass, on its command line", "tools/release",
          '-readpass "$pin_file")', '-pass "$(<"$pin_file")")',
          says="osslsigncode signed without the module, the token's key or the PIN file"),
    Fault("release-token-module-not-passed", "full-release", ("full-release-signed",),
          "osslsigncode is not given the token's module", "tools/release",
          'key=(-pkcs11module "$pkcs11_module" -key', "key=(-key",
          says='osslsigncode could not sign'),
]


class NotApplied(Exception):
    pass


def debian_version():
    """This host's Debian release ("12"), or None, as the promises read it."""
    script = os.path.join(ROOT, "tests", "debian-version.cmake")
    version = subprocess.run(["cmake", "-P", script], check=True, capture_output=True, text=True).stdout
    return version.strip() or None


def tracked_files():
    """{path: mode (0o644 or 0o755)} of the source release's files in the work tree."""
    listing = subprocess.run([os.path.join(ROOT, "packaging", "source-files"), ROOT],
                             check=True, capture_output=True, text=True).stdout
    files = {}
    for line in listing.splitlines():
        mode, path = line.split(" ", 1)
        files[path] = 0o755 if mode == "755" else 0o644
    return files


def edited(fault, files):
    """The text of the fault's file with its edit made."""
    if fault.path not in files:
        raise NotApplied(f"{fault.path} is not a tracked file of the work tree")
    with open(os.path.join(ROOT, fault.path), encoding="utf-8", newline="") as f:
        text = f.read()
    if fault.append is not None:
        if text and not text.endswith("\n"):
            text += "\n"
        return text + fault.append + "\n"
    count = text.count(fault.find)
    if count != 1:
        raise NotApplied(f"{fault.path}: the text to find occurs {count} times, not once: {fault.find!r}")
    return text.replace(fault.find, fault.replace)


def make_copy(directory, files, fault, text):
    """The tracked files in DIRECTORY, with a git index of their own; FAULT's file holds TEXT."""
    for path, mode in files.items():
        target = os.path.join(directory, path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(os.path.join(ROOT, path), target)
        os.chmod(target, mode)
    if fault is not None:
        with open(os.path.join(directory, fault.path), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    git = ["git", "-C", directory]
    subprocess.run(git + ["-c", "init.defaultBranch=main", "init", "-q"], check=True)
    paths = "".join(path + "\0" for path in files).encode()
    subprocess.run(git + ["update-index", "--add", "-z", "--stdin"], input=paths, check=True)


@dataclass
class Result:
    name: str
    preset: str
    outcome: str  # CAUGHT | CAUGHT BY OTHERS | SURVIVED | NOT APPLIED | TIMED OUT | ERROR
    detail: str = ""
    seconds: float = 0.0


def preset_binary_dirs(directory):
    """{workflow preset: the build tree of its configure step} in DIRECTORY's preset files."""
    configure, workflows, files = {}, {}, [os.path.join(directory, "CMakePresets.json")]
    while files:
        path = files.pop()
        with open(path, encoding="utf-8") as f:
            presets = json.load(f)
        # An include is relative to the file that names it.
        files.extend(os.path.join(os.path.dirname(path), name) for name in presets.get("include", []))
        configure.update((p["name"], p) for p in presets.get("configurePresets", []))
        workflows.update((p["name"], p["steps"][0]["name"]) for p in presets.get("workflowPresets", []))

    def binary_dir(name, preset_name):
        preset = configure[name]
        if "binaryDir" in preset:
            return (preset["binaryDir"].replace("${sourceDir}", directory)
                    .replace("${presetName}", preset_name))
        inherits = preset.get("inherits", [])
        for parent in [inherits] if isinstance(inherits, str) else inherits:
            found = binary_dir(parent, preset_name)
            if found:
                return found
        return None

    return {workflow: binary_dir(step, step) for workflow, step in workflows.items()}


def what_failed(tree):
    """(the tests that failed, the step that failed) of a workflow that failed in TREE.

    Read from what CMake and CTest leave in the build tree, never from their
    console, where a test's own output may hold a workflow of its own: CTest
    writes LastTest.log whenever it runs and LastTestsFailed.log ("N:name")
    when a test fails; a configure that finished wrote the build system.
    """
    temporary = os.path.join(tree, "Testing", "Temporary")
    if os.path.exists(os.path.join(temporary, "LastTest.log")):
        tests = []
        failed_log = os.path.join(temporary, "LastTestsFailed.log")
        if os.path.exists(failed_log):
            with open(failed_log, encoding="utf-8", errors="replace") as f:
                tests = [line.rstrip("\n").split(":", 1)[1] for line in f if ":" in line]
        return tests, "test"
    if any(os.path.exists(os.path.join(tree, name)) for name in ("Makefile", "build.ninja")):
        return [], "build"
    return [], "configure"


def verdict(fault, tree):
    """(outcome, detail) of a workflow that failed in TREE with FAULT made."""
    tests, step = what_failed(tree)
    failed = set(tests) if step == "test" else {step}
    if step == "test" and tests:
        shown = ", ".join(tests)
    else:
        shown = f"the {step} step failed"
    if fault is None:
        return "CAUGHT", shown
    missed = [name for name in fault.caught_by if name not in failed]
    if missed:
        return "CAUGHT BY OTHERS", f"{shown}; not by {', '.join(missed)}"
    if fault.says is not None:
        outputs = test_outputs(tree)
        silent = [name for name in fault.caught_by if fault.says not in outputs.get(name, "")]
        if silent:
            return "CAUGHT BY OTHERS", f"{shown}; {', '.join(silent)} did not say {fault.says!r}"
    return "CAUGHT", shown


def test_outputs(tree):
    """{test: its output} of the last test run in TREE, from CTest's LastTest.log."""
    outputs = {}
    path = os.path.join(tree, "Testing", "Temporary", "LastTest.log")
    with open(path, encoding="utf-8", errors="replace") as f:
        name, lines = None, []
        for line in f:
            heading = re.match(r"^[0-9]+/[0-9]+ Test: (.+)$", line.rstrip("\n"))
            if heading:
                name, lines = heading.group(1), []
            elif name is not None and line.startswith("<end of output>"):
                outputs[name] = "".join(lines)
                name = None
            elif name is not None:
                lines.append(line)
    return outputs


# The workflows running now, and whether an interrupt has asked them to end.
running = set()
running_lock = threading.Lock()
stopping = threading.Event()


def run_workflow(name, preset, fault, text, files, options):
    """Runs PRESET's workflow in a new copy; the Result."""
    log = os.path.join(options.logs, name + ".log")
    copy = tempfile.mkdtemp(prefix=f"onetwo-fault-{name}-")
    start = time.monotonic()
    try:
        make_copy(copy, files, fault, text)
        tree = preset_binary_dirs(copy).get(preset)
        if not tree:
            return Result(name, preset, "ERROR", f"no build tree for the {preset} workflow in its presets")
        # CTest keeps a list of failures from an earlier run; this run's alone counts.
        for stale in ("LastTest.log", "LastTestsFailed.log"):
            if os.path.exists(os.path.join(tree, "Testing", "Temporary", stale)):
                os.remove(os.path.join(tree, "Testing", "Temporary", stale))
        with open(log, "wb") as out:
            out.write(f"# {name}: cmake --workflow --preset {preset} in {copy}\n".encode())
            out.flush()
            process = subprocess.Popen(["cmake", "--workflow", "--preset", preset], cwd=copy,
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       start_new_session=True)
            with running_lock:
                if stopping.is_set():
                    os.killpg(process.pid, signal.SIGKILL)
                running.add(process)
            try:
                status = process.wait(timeout=options.timeout)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                status = None
            finally:
                with running_lock:
                    running.discard(process)
        seconds = time.monotonic() - start
        if status is None:
            return Result(name, preset, "TIMED OUT", f"after {options.timeout} s; log {log}", seconds)
        if status == 0:
            return Result(name, preset, "SURVIVED", f"log {log}", seconds)
        return Result(name, preset, *verdict(fault, tree), seconds)
    except (OSError, subprocess.CalledProcessError) as error:
        return Result(name, preset, "ERROR", str(error), time.monotonic() - start)
    finally:
        if options.keep:
            print(f"inject-faults: {name}: the copy is kept in {copy}", flush=True)
        else:
            try:
                shutil.rmtree(copy)
            except OSError as error:
                print(f"inject-faults: {name}: cannot delete the copy: {error}", flush=True)


def shown(result):
    """The outcome as said: a control passes or fails, a fault is caught or survives."""
    if result.name.startswith("control-"):
        return {"SURVIVED": "PASSED", "CAUGHT": "FAILED"}.get(result.outcome, result.outcome)
    return result.outcome


def list_faults(files):
    stale = 0
    width = max(len(fault.name) for fault in FAULTS)
    for fault in FAULTS:
        try:
            edited(fault, files)
            note = ""
        except NotApplied as problem:
            note = f"  [does not apply: {problem}]"
            stale += 1
        print(f"{fault.name:{width}}  {fault.preset:13}  {fault.breaks}; caught by "
              f"{', '.join(fault.caught_by)}{note}")
    return 1 if stale else 0


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.strip(), add_help=False)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--jobs", type=int, default=max(1, (os.cpu_count() or 1) // 3))
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--logs", default=os.path.join(ROOT, "build", "inject-faults"))
    parser.add_argument("--timeout", type=int, default=1800)
    parser.add_argument("--no-control", action="store_true")
    parser.add_argument("faults", nargs="*", metavar="FAULT")
    options = parser.parse_args(argv)
    if options.jobs < 1:
        parser.error("--jobs must be 1 or more")

    files = tracked_files()
    if options.list:
        return list_faults(files)
    by_name = {fault.name: fault for fault in FAULTS}
    unknown = [name for name in options.faults if name not in by_name]
    if unknown:
        parser.error("unknown fault: " + ", ".join(unknown) + " (--list names them)")
    chosen = [by_name[name] for name in options.faults] if options.faults else FAULTS

    results = []
    runs = []  # (name, preset, fault, edited text)
    host = debian_version()
    for fault in chosen:
        if fault.debian is not None and fault.debian != host:
            # Not a fault this host can show; said, and not counted.
            print(f"inject-faults: {fault.name}: only Debian {fault.debian} can show it; not run here",
                  flush=True)
            continue
        try:
            runs.append((fault.name, fault.preset, fault, edited(fault, files)))
        except NotApplied as problem:
            results.append(Result(fault.name, fault.preset, "NOT APPLIED", str(problem)))
            print(f"inject-faults: {fault.name}: NOT APPLIED: {problem}", flush=True)
    presets = sorted({fault.preset for fault in chosen})
    if not options.no_control:
        runs[:0] = [(f"control-{preset}", preset, None, None) for preset in presets]

    os.makedirs(options.logs, exist_ok=True)
    options.logs = os.path.abspath(options.logs)
    # As under CI: a case that cannot run fails.
    os.environ["ONETWO_SKIP_IS_FAILURE"] = "1"
    # Each workflow's CTest gets its share of the processors.
    if "CTEST_PARALLEL_LEVEL" not in os.environ:
        os.environ["CTEST_PARALLEL_LEVEL"] = str(max(1, (os.cpu_count() or 1) // options.jobs))
    if os.geteuid() != 0:
        print("inject-faults: not root: the checks that build as another user leave that out", flush=True)
    print(f"inject-faults: {len(runs)} workflows, {min(options.jobs, len(runs))} at a time; "
          f"logs in {options.logs}", flush=True)

    # Being told to stop ends the workflows as an interrupt does.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    start = time.monotonic()
    pool = concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs)
    futures = []
    try:
        futures = [pool.submit(run_workflow, *run, files, options) for run in runs]
        for future in concurrent.futures.as_completed(futures):
            result = future.result()
            results.append(result)
            print(f"inject-faults: {result.name} ({result.preset}, {result.seconds:.0f} s): "
                  f"{shown(result)}: {result.detail}", flush=True)
    except KeyboardInterrupt:
        for future in futures:
            future.cancel()
        with running_lock:
            stopping.set()
            for process in running:
                os.killpg(process.pid, signal.SIGKILL)
        pool.shutdown(wait=True)
        print("inject-faults: interrupted", file=sys.stderr)
        return 1
    pool.shutdown(wait=True)
    elapsed = time.monotonic() - start

    controls = {r.preset: r for r in results if r.name.startswith("control-")}
    for result in results:
        control = controls.get(result.preset)
        if (result is not control and control is not None and control.outcome != "SURVIVED"
                and result.outcome in ("CAUGHT", "CAUGHT BY OTHERS", "SURVIVED")):
            result.outcome = "NO CONTROL"
            result.detail = f"the unchanged tree's {result.preset} workflow fails: this run shows nothing"

    # The controls first, then the faults in the table's order.
    order = {fault.name: index for index, fault in enumerate(chosen)}
    results.sort(key=lambda r: (0, r.preset, 0) if r.name.startswith("control-") else (1, "", order[r.name]))
    width = max((len(r.name) for r in results), default=0)
    lines = []
    for result in results:
        lines.append(f"{result.name:{width}}  {result.preset:13}  {result.seconds:5.0f} s  "
                     f"{shown(result)}: {result.detail}")
    summary = "\n".join(lines) + f"\n{len(results)} runs in {elapsed:.0f} s\n"
    with open(os.path.join(options.logs, "summary.txt"), "w", encoding="utf-8") as f:
        f.write(summary)
    print(summary, end="")

    faults = [r for r in results if not r.name.startswith("control-")]
    bad = [r for r in faults if r.outcome != "CAUGHT"]
    print(f"inject-faults: {len(faults) - len(bad)} of {len(faults)} faults caught")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
