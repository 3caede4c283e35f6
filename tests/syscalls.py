#!/usr/bin/env python3
"""The system calls of one run of onetwo, seen from outside the program.

    syscalls.py [--strace STRACE] --readelf READELF -- [EMULATOR...] PROGRAM

Runs PROGRAM once with standard output a pipe, under `strace -f` or, when
an emulator stands before it, under qemu's own `-strace` (strace would trace
qemu, not the program). The run must write `1\\n2\\n`, nothing on standard
error, and exit 0, like the stdout-pipe case; and every call it makes must
be one that its C library makes for it, as listed below for that C library.
Any other call, a call on another file descriptor, or a path not listed
fails the check, with the call shown: the program's own code opens no file
and reads no input.

Which list applies is read from PROGRAM itself with binutils' readelf, which
reads every machine's ELF: an INTERP segment makes it dynamic, an
NT_GNU_ABI_TAG note (which glibc's start files carry and musl's do not)
makes it glibc's.
Exit status: 0 passed, 1 failed, 2 usage.
"""

import argparse
import fnmatch
import os
import re
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 30
EXPECTED_OUTPUT = b"1\n2\n"

# Each allowed call is a form, matched as a shell pattern against what the
# traced call does (see describe()):
#   NAME               a call that names no file and no descriptor
#   NAME stdout [...]  a call on standard output, fd 1 (ioctl: its request)
#   NAME opened        a call on a descriptor that an allowed open returned
#   NAME search-dir    a look at a directory the loader searched for a library
#   NAME PATH          a call that names a path
# Every run must also write to standard output, close it and exit.

# musl's static start-up: the kernel maps the program, musl relocates it
# itself, and sets up the one thread. x86-64 sets the thread pointer with a
# call; AArch64, RISC-V and s390x write a register. 32-bit ARM asks the
# kernel with its private call (set_tls), which qemu performs without
# logging it, so it shows only on a real ARM machine.
MUSL_THREAD = {
    "X86-64": ["arch_prctl", "set_tid_address"],
    "AArch64": ["set_tid_address"],
    "ARM": ["set_tls", "set_tid_address"],
    "RISC-V": ["set_tid_address"],
    "S/390": ["set_tid_address"],
}
# musl's stdout asks whether it is a terminal (the window size), writes each
# line with writev, and fclose closes it.
MUSL_STDOUT = ["ioctl stdout TIOCGWINSZ", "writev stdout", "close stdout", "exit_group"]

# glibc's start-up, static or dynamic: the thread (its TLS, robust futex
# list and restartable sequences), the stack limit, the heap.
GLIBC_THREAD = [
    "arch_prctl",
    "set_tid_address",
    "set_robust_list",
    "rseq",
    "prlimit64",
    # 32-bit ARM's glibc reads the stack limit with its own call.
    "ugetrlimit",
    "brk",
    "mprotect",
]
# glibc's stdout: it looks at what fd 1 is (fstat, which glibc 2.36 makes
# as newfstatat, 2.41 as fstat and 32-bit ARM's as statx) to choose its buffering,
# malloc seeds its heap's checks (getrandom) and gets the buffer, both
# lines go out in one write, and fclose closes it.
GLIBC_STDOUT = ["newfstatat stdout", "fstat stdout", "statx stdout", "getrandom", "write stdout", "close stdout", "exit_group"]
# The static start-up learns where the program is, for a later dlopen
# (glibc 2.36 with readlink, 2.41 with readlinkat).
GLIBC_STATIC = ["readlink /proc/self/exe", "readlinkat /proc/self/exe"]
# The libraries the loader may load: the C library, and the C++ runtime,
# which Clang links the program against (Debian's GCC links only what is
# used).
GLIBC_LIBRARIES = ["libc.so.6", "libstdc++.so.6", "libm.so.6", "libgcc_s.so.1"]
# Debian's library directory for each machine, by readelf's name for it. The
# loader cache names /lib/TRIPLET on Debian 12 and 13, which merged /usr
# also reaches as /usr/lib/TRIPLET.
MULTIARCH = {
    "X86-64": "x86_64-linux-gnu",
    "80386": "i386-linux-gnu",
    "AArch64": "aarch64-linux-gnu",
    "ARM": "arm-linux-gnueabihf",
    "RISC-V": "riscv64-linux-gnu",
    "S/390": "s390x-linux-gnu",
}
# The dynamic loader: it looks for a preload list, maps its cache of the
# library paths, then finds, reads and maps each library (under qemu, whose
# -L root the host's cache does not list, it tries each directory of its
# built-in path in turn, glibc 2.36 also each one's tls/, and looks at those
# that lack the file; see library_opens()).
GLIBC_LOADER = [
    "access /etc/ld.so.preload",
    "faccessat /etc/ld.so.preload",
    "openat /etc/ld.so.cache",
    "newfstatat opened",
    "fstat opened",
    "read opened",
    "pread64 opened",
    "mmap opened",
    "close opened",
    "mmap",
    "munmap",
    "newfstatat search-dir",
    # 32-bit ARM's glibc looks with statx and maps with mmap2.
    "statx opened",
    "statx search-dir",
    "mmap2 opened",
    "mmap2",
    # The C++ runtime that Clang links wakes any waiter on its one-time
    # initialisation (seen with Debian 13's libstdc++ and glibc 2.41).
    "futex",
    # glibc 2.41's loader for 64-bit ARM asks the kernel's name under qemu,
    # and for 64-bit RISC-V the processor's extensions (seen on Debian 13).
    "uname",
    "riscv_hwprobe",
]


def library_opens(machine, emulated):
    """The exact opens of a library the loader may make for MACHINE: in the
    machine's library directory, and under qemu also in its built-in /lib
    and /usr/lib, which qemu's -L finds in the machine's cross root. A
    library from any other directory (an RPATH or RUNPATH, /usr/local) fails."""
    triplet = [name for key, name in MULTIARCH.items() if key in machine]
    if len(triplet) != 1:
        raise SystemExit(f"syscalls.py: no library directory known for {machine}: add it to MULTIARCH")
    directories = [f"/lib/{triplet[0]}", f"/usr/lib/{triplet[0]}"]
    if emulated:
        directories += ["/lib", "/usr/lib"]
    opens = [f"openat {directory}{tls}/{library}" for directory in directories
             for tls in ("", "/tls") if emulated or not tls for library in GLIBC_LIBRARIES]
    if emulated:
        # Where the machine's libc6 is installed beside this host's (dpkg
        # multiarch), its library directory exists and the host's cache does
        # not list it: glibc 2.36 also tries each subdirectory that the
        # platform and hardware capabilities name (tls/aarch64/atomics, ...).
        opens += [f"openat /lib/{triplet[0]}/*/{library}" for library in GLIBC_LIBRARIES]
        # The host's cache lists its own 32-bit x86 libraries as plain libc6
        # ones, which a 32-bit ARM loader takes for its own: it opens one,
        # reads its header and closes it, then searches its own directory.
        opens += [f"openat /lib/{other}/{library}" for other in MULTIARCH.values()
                  if other != triplet[0] for library in GLIBC_LIBRARIES]
    return opens


# The calls that qemu's -strace does not name on a machine, by number.
UNNAMED = {
    "AArch64": {"293": "rseq"},
    "ARM": {"398": "rseq"},
}
UNNAMED_CALL = re.compile(r"^(\d+) Unknown syscall (\d+)$")


def named(lines, machine):
    """LINES with each call that qemu left unnamed on MACHINE named, where it is known."""
    numbers = {}
    for key, table in UNNAMED.items():
        if key in machine:
            numbers = table
    result = []
    for line in lines:
        match = UNNAMED_CALL.match(line)
        if match and match.group(2) in numbers:
            line = f"{match.group(1)} {numbers[match.group(2)]}() = ?"
        result.append(line)
    return result


# Calls whose first argument is a descriptor, and mmap, whose fifth is.
FD_ARGUMENT = {
    "read": 0, "pread64": 0, "write": 0, "writev": 0, "close": 0, "ioctl": 0,
    "fstat": 0, "fstat64": 0, "lseek": 0, "newfstatat": 0, "statx": 0,
    "mmap": 4, "mmap2": 4,
}
# Calls that name a path, and which argument it is.
PATH_ARGUMENT = {
    "open": 0, "openat": 1, "access": 0, "faccessat": 1, "faccessat2": 1,
    "stat": 0, "lstat": 0, "newfstatat": 1, "statx": 1, "readlink": 0, "readlinkat": 1,
    "execve": 0, "chdir": 0, "unlink": 0, "unlinkat": 1, "mkdir": 0, "mkdirat": 1,
}
OPENS = ("open", "openat")

# "1234 name(args) = result" from strace -f and from qemu -strace (which
# leaves out the result of exit_group).
CALL = re.compile(r"^(?:\[pid +)?(\d+)\]? +(\w+)\((.*)\)(?: += +(.*))?$")


def split_arguments(text):
    """The top-level arguments of a traced call, as written."""
    arguments, depth, quoted, current = [], 0, False, ""
    i = 0
    while i < len(text):
        c = text[i]
        if quoted:
            current += c
            if c == "\\" and i + 1 < len(text):
                current += text[i + 1]
                i += 1
            elif c == '"':
                quoted = False
        elif c == '"':
            quoted = True
            current += c
        elif c in "{[(":
            depth += 1
            current += c
        elif c in "}])":
            depth -= 1
            current += c
        elif c == "," and depth == 0:
            arguments.append(current.strip())
            current = ""
        else:
            current += c
        i += 1
    if current.strip():
        arguments.append(current.strip())
    return arguments


def unquote(argument):
    """A path as strace or qemu shows it, without its quotes."""
    match = re.match(r'^"(.*)"(\.\.\.)?$', argument)
    return match.group(1) if match else None


def result_number(result):
    match = re.match(r"^(-?\d+|0x[0-9a-f]+)", result or "")
    return int(match.group(1), 0) if match else None


def elf_kind(readelf, program):
    """(list name, machine) as readelf reads them from the program."""
    def read(option):
        done = subprocess.run([readelf, option, "--wide", program], capture_output=True,
                              text=True, env=dict(os.environ, LC_ALL="C"))
        if done.returncode != 0:
            raise SystemExit(f"syscalls.py: readelf {option} {program}: {done.stderr.strip()}")
        return done.stdout
    header = read("--file-header")
    machine = re.search(r"^ *Machine: *(.*)$", header, re.M)
    machine = machine.group(1).strip() if machine else "unknown"
    dynamic = re.search(r"^ *INTERP ", read("--program-headers"), re.M) is not None
    glibc = "NT_GNU_ABI_TAG" in read("--notes")
    libc = "glibc" if glibc else "musl"
    return f"{libc} {'dynamic' if dynamic else 'static'}", machine


def allowed_forms(kind, machine, emulated):
    if kind == "musl static":
        thread = [calls for name, calls in MUSL_THREAD.items() if name in machine]
        if len(thread) != 1:
            raise SystemExit(f"syscalls.py: no list of musl's start-up calls on {machine}: "
                             "run it under strace and add what it makes to MUSL_THREAD")
        return thread[0] + MUSL_STDOUT
    if kind == "glibc static":
        return GLIBC_THREAD + GLIBC_STATIC + GLIBC_STDOUT
    if kind == "glibc dynamic":
        return GLIBC_LOADER + library_opens(machine, emulated) + GLIBC_THREAD + GLIBC_STDOUT
    raise SystemExit(f"syscalls.py: no list of the calls a {kind} build makes")


def describe(name, arguments, opened, searched):
    """What a call does, in the terms of the allowed forms; a close of an
    opened descriptor takes it from OPENED."""
    path = None
    if name in PATH_ARGUMENT and len(arguments) > PATH_ARGUMENT[name]:
        path = unquote(arguments[PATH_ARGUMENT[name]])
    if path:  # an empty path (fstatat's AT_EMPTY_PATH) means the descriptor
        if name not in OPENS and path in searched:
            return f"{name} search-dir"
        return f"{name} {path}"
    if name in FD_ARGUMENT and len(arguments) > FD_ARGUMENT[name]:
        fd = result_number(arguments[FD_ARGUMENT[name]])
        if fd is None:
            return f"{name} fd {arguments[FD_ARGUMENT[name]]}"
        if name.startswith("mmap") and fd == -1:
            return name
        if fd == 1:
            if name == "ioctl" and len(arguments) > 1:
                return f"ioctl stdout {arguments[1]}"
            return f"{name} stdout"
        if fd in opened:
            if name == "close":
                opened.discard(fd)
            return f"{name} opened"
        return f"{name} fd {fd}"
    return name


def check_trace(lines, forms, program, native):
    problems = []
    opened, searched, seen = set(), set(), set()
    for number, line in enumerate(lines):
        match = CALL.match(line)
        if not match:
            problems.append(f"a line of the trace that is no call: {line}")
            continue
        name, arguments, result = match.group(2), split_arguments(match.group(3)), match.group(4)
        # strace's first line is its own start of the program.
        if native and number == 0 and name == "execve" and arguments \
                and unquote(arguments[0]) == program:
            continue
        form = describe(name, arguments, opened, searched)
        if not any(fnmatch.fnmatchcase(form, allowed) for allowed in forms):
            problems.append(f"a call its C library does not make for it ({form}): {line}")
            continue
        seen.add(form)
        fd = result_number(result)
        if name in OPENS and fd is not None and fd >= 0:
            opened.add(fd)
        if name in OPENS and os.path.basename(form) in GLIBC_LIBRARIES:
            # An allowed library path: the loader may look at its directory.
            searched.add(os.path.dirname(form.split(" ", 1)[1]))
    if not seen & {"write stdout", "writev stdout"}:
        problems.append("no write to standard output in the trace")
    for needed in ("close stdout", "exit_group"):
        if needed not in seen:
            problems.append(f"no {needed} in the trace")
    return problems


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.strip(), add_help=False)
    parser.add_argument("--strace")
    parser.add_argument("--readelf", required=True)
    if "--" not in argv:
        parser.error("no PROGRAM after --")
    split = argv.index("--")
    options = parser.parse_args(argv[:split])
    command = argv[split + 1:]
    if not command:
        parser.error("no PROGRAM after --")
    program = command[-1]
    emulator = command[:-1]

    kind, machine = elf_kind(options.readelf, program)
    forms = allowed_forms(kind, machine, bool(emulator))

    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "trace")
        if not emulator:
            if not options.strace:
                parser.error("--strace is needed to trace PROGRAM itself")
            traced = [options.strace, "-f", "-qq", "-o", log, "--", program]
        elif os.path.basename(emulator[0]).startswith("qemu-"):
            traced = [emulator[0], "-strace", "-D", log] + emulator[1:] + [program]
        else:
            raise SystemExit(f"syscalls.py: cannot trace a program run by {emulator[0]}")
        try:
            done = subprocess.run(traced, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            raise SystemExit(f"syscalls.py: the traced run did not end within {TIMEOUT_SECONDS} s")
        with open(log, encoding="utf-8", errors="backslashreplace") as f:
            lines = [line.rstrip("\n") for line in f if line.strip()]

    problems = []
    if done.returncode != 0:
        problems.append(f"status: expected exit 0, got {done.returncode}")
    if done.stderr:
        problems.append(f"standard error: expected nothing, got {done.stderr!r}")
    if done.stdout != EXPECTED_OUTPUT:
        problems.append(f"standard output: expected [{EXPECTED_OUTPUT.hex(' ')}], "
                        f"got [{done.stdout.hex(' ')}]")
    if emulator:
        lines = named(lines, machine)
    problems += check_trace(lines, forms, program, not emulator)
    for problem in problems:
        print(problem)
    if not problems:
        print(f"syscalls.py: {kind} on {machine}: {len(lines)} calls, each one its C library's")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
