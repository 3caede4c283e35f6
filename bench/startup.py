#!/usr/bin/env python3
"""Measures what one run of onetwo costs, from start to exit, beside the
commands a user would type instead, beside the dynamically linked build and
beside the least any process that writes the two lines can cost.

    python3 bench/startup.py [--rounds N] [--skip-build] [--empty-env]

Builds onetwo with the release and release-dynamic presets' settings first
(unless --skip-build), each in a tree of its own under build/bench/, so the
developer's own build/release and build/release-dynamic keep their
configuration. It always builds the floor, build/bench/floor/floor: ten
x86-64 instructions, no C library, that make one write of "1\\n2\\n" to
standard output and exit, so what it costs is what the kernel costs to start,
run and reap a process.

The peers are seq 2, busybox seq 2 (Debian's busybox-static, what a user of a
minimal system types) and /usr/bin/printf '1\\n2\\n'. A shell's builtin printf
starts no process at all, so it is not comparable: this measures programs.

One table follows:

- wall time: the median over N rounds. Each round runs every command once,
  round r starting with the r-th command and going round from there, so that
  none always runs first and the machine's drift hits them alike; "x seq" and
  "x floor" are the medians of the per-round ratios to those two.
- instructions: valgrind --tool=callgrind's total, repeatable to within a
  few dozen. It leaves out what the kernel does, so there is no ratio to the
  floor, and the block that calls exit_group (the floor's shows 5 of its 10).
  Debian's valgrind is a shell script that adds four variables to the
  environment, one of them sending the dynamic loader to /usr/lib/debug, so
  valgrind.bin runs instead; valgrind itself still adds LD_PRELOAD for its
  core library, which costs every command one more variable to scan and the
  dynamically linked ones about 12 thousand instructions to load it (counted
  by single-stepping them outside valgrind).
- system calls, writes, files opened, peak memory: from runs traced with
  ptrace. Calls count at their entry from the exec on, exit_group included;
  peak memory is the median over 21 such runs of VmHWM, read at the exit
  stop, just before the process lets go of its memory. The kernel's own
  rusage figure is no use here: at exec it keeps the peak of the image the
  child replaced.

Standard input, output and error are /dev/null in every run, each opened
as a shell's </dev/null >/dev/null 2>/dev/null opens them, so output is never
a terminal, and every command runs in the caller's environment, or with
--empty-env in none. Each traced run, the callgrind one included, must exit 0
having written exactly "1\\n2\\n" to standard output, as its write calls show,
and nothing to standard error; each timed run must exit 0. Otherwise the
benchmark stops before it prints any figure.
This is a benchmark: it reports, and never fails on a slow result.
"""

import argparse
import collections
import ctypes
import os
import platform
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, "build/bench")
FLOOR = os.path.join(BENCH, "floor/floor")
BUSYBOX = "/bin/busybox"
EXPECTED = b"1\n2\n"
BASELINE = "seq 2"
FLOOR_NAME = "floor (one write, no libc)"
# Every command runs in the same environment: the caller's, which is what a
# user pays for (seq and printf load the locale it names), or with
# --empty-env none at all.
ENV = dict(os.environ)
# Debian's valgrind is a shell script that adds variables to the environment
# before it runs valgrind.bin; elsewhere valgrind is the program itself.
VALGRIND = shutil.which("valgrind.bin") or shutil.which("valgrind")

FLOOR_SOURCE = r"""
        .globl _start
_start: mov $1, %eax            # write(1, text, 4)
        mov $1, %edi
        lea text(%rip), %rsi
        mov $4, %edx
        syscall
        xor %edi, %edi          # exit_group(0), or 1 after a short write
        cmp $4, %rax
        setne %dil
        mov $231, %eax
        syscall
text:   .ascii "1\n2\n"
        .section .note.GNU-stack, "", @progbits
"""


def commands():
    return [
        ("onetwo (static PIE)", [os.path.join(BENCH, "release/onetwo")]),
        ("onetwo (dynamic PIE)", [os.path.join(BENCH, "release-dynamic/onetwo")]),
        ("seq 2", ["/usr/bin/seq", "2"]),
        ("busybox seq 2", [BUSYBOX, "seq", "2"]),
        ("printf '1\\n2\\n'", ["/usr/bin/printf", "1\\n2\\n"]),
        (FLOOR_NAME, [FLOOR]),
    ]


def build(presets):
    """Configures each preset's settings into a tree of its own: -B overrides
    the preset's binaryDir, so its own tree is never touched."""
    for preset in presets:
        tree = os.path.join(BENCH, preset)
        subprocess.run(["cmake", "--preset", preset, "-B", tree, "-DBUILD_TESTING=OFF"],
                       cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", tree], check=True, stdout=subprocess.DEVNULL)


def build_floor():
    os.makedirs(os.path.dirname(FLOOR), exist_ok=True)
    subprocess.run(["cc", "-nostdlib", "-static", "-x", "assembler", "-", "-o", FLOOR],
                   input=FLOOR_SOURCE, text=True, check=True)


def linkage(path):
    """'static PIE', 'dynamic PIE' or 'other', from the ELF headers: a PIE is
    ET_DYN, and only a dynamically linked one names an interpreter."""
    with open(path, "rb") as file:
        head = file.read(64)
        if head[:4] != b"\x7fELF" or struct.unpack_from("<H", head, 16)[0] != 3:  # ET_DYN
            return "other"
        phoff, = struct.unpack_from("<Q", head, 32)
        phentsize, phnum = struct.unpack_from("<HH", head, 54)
        file.seek(phoff)
        table = file.read(phentsize * phnum)
    types = {struct.unpack_from("<I", table, i * phentsize)[0] for i in range(phnum)}
    return "dynamic PIE" if 3 in types else "static PIE"  # PT_INTERP


def open_standard():
    """Standard input, output and error for a run, as a shell's
    </dev/null >/dev/null 2>/dev/null gives them: three open files of their
    own, so that a traced run can tell its output from its errors."""
    return [os.open(os.devnull, flags) for flags in (os.O_RDONLY, os.O_WRONLY, os.O_WRONLY)]


def check(name, how, status, out, err, problem=None):
    """Stops the benchmark unless a run did what it should."""
    if status != 0 or out != EXPECTED or err or problem:
        sys.exit(f"{name}, {how}: exit status {status}, wrote {out!r}, "
                 f"and {err!r} on standard error{'; ' + problem if problem else ''}; "
                 f"expected status 0 and {EXPECTED!r}")


def wall_times(cmds, rounds):
    """Seconds per run, for each command, over rotating rounds."""
    standard = open_standard()
    actions = [(os.POSIX_SPAWN_DUP2, fd, target) for target, fd in enumerate(standard)]
    times = {name: [] for name, _ in cmds}
    try:
        for r in range(rounds):
            first = r % len(cmds)
            for name, argv in cmds[first:] + cmds[:first]:
                start = time.perf_counter_ns()
                pid = os.posix_spawn(argv[0], argv, ENV, file_actions=actions)
                _, status = os.waitpid(pid, 0)
                times[name].append((time.perf_counter_ns() - start) / 1e9)
                # /dev/null keeps no output to look at: the traced runs check
                # it under the same conditions.
                status = os.waitstatus_to_exitcode(status)
                if status != 0:
                    sys.exit(f"{name}, timed run: exit status {status}")
    finally:
        for fd in standard:
            os.close(fd)
    return times


LIBC = ctypes.CDLL(None, use_errno=True)
LIBC.ptrace.argtypes = [ctypes.c_long, ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p]
LIBC.syscall.argtypes = [ctypes.c_long] * 6
PTRACE_TRACEME, PTRACE_SYSCALL, PTRACE_SETOPTIONS, PTRACE_GET_SYSCALL_INFO = 0, 24, 0x4200, 0x420E
PTRACE_OPTIONS = 0x1 | 0x10 | 0x40 | 0x100000  # TRACESYSGOOD, TRACEEXEC, TRACEEXIT, EXITKILL
PTRACE_EVENT_EXEC, PTRACE_EVENT_EXIT = 4, 6
PTRACE_SYSCALL_INFO_ENTRY, PTRACE_SYSCALL_INFO_EXIT = 1, 2
SYSCALL_STOP = 0x80 | 5  # SIGTRAP, marked by PTRACE_O_TRACESYSGOOD
# x86-64 system call numbers.
SYS_WRITE, SYS_KCMP, KCMP_FILE = 1, 312, 0
SYS_OPENS = (2, 85, 257, 437)  # open, creat, openat, openat2
SYS_SPAWNS = (56, 57, 58, 435)  # clone, fork, vfork, clone3
# The other calls that can write to a descriptor, and which argument names it:
# writev, pwrite64, pwritev, pwritev2, sendfile, vmsplice; splice, copy_file_range.
SYS_OTHER_WRITES = {20: 0, 18: 0, 296: 0, 328: 0, 40: 0, 278: 0, 275: 2, 326: 2}


class SyscallInfo(ctypes.Structure):
    """struct ptrace_syscall_info: at a call's entry its number and arguments;
    at its exit the return value, where the number was."""
    _fields_ = [("op", ctypes.c_uint8), ("pad", ctypes.c_uint8 * 3), ("arch", ctypes.c_uint32),
                ("ip", ctypes.c_uint64), ("sp", ctypes.c_uint64),
                ("nr", ctypes.c_uint64), ("args", ctypes.c_uint64 * 6)]
    rval = property(lambda self: ctypes.c_int64(self.nr).value)


def ptrace(request, pid, addr=None, data=None):
    result = LIBC.ptrace(request, pid, addr, data)
    if result == -1:
        error = ctypes.get_errno()
        raise OSError(error, os.strerror(error))
    return result


def traced_run(name, how, argv):
    """Runs argv under ptrace with standard input, output and error on
    /dev/null, and checks the run by what its write calls take to the open
    files it was given as standard output and error. Which file a descriptor
    names is asked of the kernel (kcmp), so a run that closes or duplicates
    descriptors is still followed; output made by any other call, or by a
    process of its own, fails the check rather than going unseen.
    Returns how often it made each system call, counted at entry from its
    exec on (so exit_group counts, execve does not), and its VmHWM in KiB at
    the exit stop, just before it lets go of its memory."""
    standard = open_standard()
    pid = os.fork()
    if pid == 0:
        try:
            for target, fd in enumerate(standard):
                os.dup2(fd, target)
            ptrace(PTRACE_TRACEME, 0)
            os.execve(argv[0], argv, ENV)
        finally:
            os._exit(127)

    def stream(fd):
        """1 or 2 if the child's fd is the file given to it as that, else 0."""
        for number in (1, 2):
            if LIBC.syscall(SYS_KCMP, os.getpid(), pid, KCMP_FILE, standard[number], fd) == 0:
                return number
        return 0

    calls, written, problems = collections.Counter(), {1: b"", 2: b""}, []
    peak = mem = pending = None
    try:
        while True:
            _, status = os.waitpid(pid, 0)
            if not os.WIFSTOPPED(status):
                break
            signal, event = 0, status >> 16
            if mem is None or event == PTRACE_EVENT_EXEC:  # a new image, whose memory to read
                if mem is None:
                    ptrace(PTRACE_SETOPTIONS, pid, None, PTRACE_OPTIONS)
                else:
                    os.close(mem)
                mem = os.open(f"/proc/{pid}/mem", os.O_RDONLY)
            elif os.WSTOPSIG(status) == SYSCALL_STOP:
                info = SyscallInfo()
                ptrace(PTRACE_GET_SYSCALL_INFO, pid, ctypes.sizeof(info), ctypes.byref(info))
                if info.op == PTRACE_SYSCALL_INFO_ENTRY:
                    nr, args = info.nr, info.args
                    calls[nr] += 1
                    pending = (stream(args[0]), args[1]) if nr == SYS_WRITE else None
                    if nr in SYS_OTHER_WRITES and stream(args[SYS_OTHER_WRITES[nr]]):
                        problems.append(f"wrote by system call {nr}, which the check does not read")
                    if nr in SYS_SPAWNS:
                        problems.append("started a process or thread, which the check does not follow")
                elif info.op == PTRACE_SYSCALL_INFO_EXIT and pending and pending[0] and info.rval > 0:
                    # Only what the write took counts, read once it returns.
                    written[pending[0]] += os.pread(mem, info.rval, pending[1])
            elif event == PTRACE_EVENT_EXIT:
                with open(f"/proc/{pid}/status") as proc:
                    peak = int(re.search(r"VmHWM:\s+(\d+) kB", proc.read()).group(1))
            else:
                signal = os.WSTOPSIG(status)  # the process's own: hand it on
            ptrace(PTRACE_SYSCALL, pid, None, signal)
    finally:
        for fd in standard + ([mem] if mem is not None else []):
            os.close(fd)
    check(name, how, os.waitstatus_to_exitcode(status), written[1], written[2],
          problems[0] if problems else None)
    return calls, peak


def instructions(name, argv):
    """callgrind's total; valgrind writes its own report to a file of its own,
    so descriptors 1 and 2 carry only the program's output."""
    with tempfile.NamedTemporaryFile("r") as log:
        traced_run(name, "under callgrind",
                   [VALGRIND, "--tool=callgrind", "--callgrind-out-file=/dev/null",
                    "--log-file=" + log.name] + argv)
        return int(re.search(r"Collected : (\d+)", log.read()).group(1))


def calls_and_peak(name, argv, runs=21):
    """(system calls, writes, files opened, peak RSS in KiB). The peak moves by
    a few pages from run to run with the random layout of the address space:
    the median of several runs holds still."""
    traced = [traced_run(name, "traced run", argv) for _ in range(runs)]
    calls = traced[0][0]
    return (sum(calls.values()), calls[SYS_WRITE], sum(calls[nr] for nr in SYS_OPENS),
            round(statistics.median(peak for _, peak in traced)))


def machine():
    def read(path):
        with open(path) as file:
            return file.read().strip()
    cpu = re.search(r"model name\s*:\s*(.*)", read("/proc/cpuinfo"))
    debian = read("/etc/debian_version") if os.path.exists("/etc/debian_version") else "?"
    line = (f"{cpu.group(1) if cpu else platform.machine()}, {os.cpu_count()} CPUs; "
            f"Debian {debian}, glibc {platform.libc_ver()[1]}, Linux {platform.release()}")
    if shutil.which("dpkg-query"):  # the peers' versions
        query = subprocess.run(["dpkg-query", "-W", "-f", "${Package} ${Version}\n",
                                "coreutils", "busybox-static"],
                               capture_output=True, text=True, check=False)
        line += "\n" + ", ".join(query.stdout.split("\n")[:-1])
    return line


NOTES = """\
floor: one write and exit_group, no C library: what the kernel costs to start,
  run and reap a process; "x floor" is how far each command is from it.
printf here is /usr/bin/printf: a shell's builtin printf starts no process at
  all, so it has no row.
instructions: callgrind's count on valgrind's own emulated CPU, with
  valgrind's LD_PRELOAD added to every command's environment; it leaves out
  the block that calls exit_group, 5 of the floor's 10 instructions."""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=2000)
    parser.add_argument("--skip-build", action="store_true")
    parser.add_argument("--empty-env", action="store_true",
                        help="run every command with an empty environment")
    args = parser.parse_args()
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")
    if args.empty_env:
        ENV.clear()

    if platform.machine() != "x86_64":
        sys.exit("the floor and the tracing are written for x86-64")
    packages = {"valgrind": VALGRIND, "gcc": shutil.which("cc"),
                "busybox-static": os.access(BUSYBOX, os.X_OK)}
    missing = [package for package, found in packages.items() if not found]
    if missing:
        sys.exit(f"needs {', '.join(missing)} (Debian: apt-get install {' '.join(missing)})")
    if not args.skip_build:
        build(("release", "release-dynamic"))
    build_floor()
    cmds = commands()
    for name, argv in cmds:
        if not os.access(argv[0], os.X_OK):
            built = argv[0].startswith(BENCH + os.sep)
            sys.exit(f"{argv[0]} is missing" + ("; run without --skip-build" if built else ""))
    # A toolchain without a static C library builds a dynamic PIE instead:
    # the rows must say what was measured.
    for name, want in (("onetwo (static PIE)", "static PIE"),
                       ("onetwo (dynamic PIE)", "dynamic PIE")):
        path = dict(cmds)[name][0]
        if linkage(path) != want:
            sys.exit(f"{path} is not a {want} but {linkage(path)}")

    # Every run is checked before any figure is printed.
    counts = {name: instructions(name, argv) for name, argv in cmds}
    traced = {name: calls_and_peak(name, argv) for name, argv in cmds}
    wall_times(cmds, 50)  # warm the page cache and the branch predictors
    times = wall_times(cmds, args.rounds)

    def ratio(name, base):
        return statistics.median(t / b for t, b in zip(times[name], times[base]))

    locale = ENV.get("LC_ALL") or ENV.get("LANG") or "unset"
    print(f"{machine()}\n{args.rounds} rotating rounds; standard output is /dev/null; "
          f"environment: {len(ENV)} variables, locale {locale}\n")
    header = ("command", "median wall", "x seq", "x floor", "instructions", "x seq",
              "syscalls", "writes", "opened", "peak RSS")
    rows = [(
        name,
        f"{statistics.median(times[name]) * 1e6:.0f} us",
        f"{ratio(name, BASELINE):.2f}",
        f"{ratio(name, FLOOR_NAME):.2f}",
        f"{counts[name]:,}",
        f"{counts[name] / counts[BASELINE]:.3f}",
        *(str(n) for n in traced[name][:3]),
        f"{traced[name][3]} KiB",
    ) for name, _ in cmds]
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + rows:
        print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")
    print("\n" + NOTES)


if __name__ == "__main__":
    main()
