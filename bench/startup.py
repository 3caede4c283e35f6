#!/usr/bin/env python3
"""Measures what one run of each onetwo binary that ships costs, from start
to exit, beside the commands a user would type instead and beside the least
any process that writes the two lines can cost.

    python3 bench/startup.py [--rounds N] [--seed S] [--skip-build] [--empty-env]
                             [--no-pin] [--build-dir DIR] [--extra PROGRAM]...

Its rows follow the presets named below (ARCHIVE_PRESET, DEB_PRESET,
COMPARISON_PRESET), each configured afresh under build/bench/; then seq 2,
busybox seq 2 and /usr/bin/printf; the floor, ten instructions that make
one write and exit; and the hardened floor, bench/hardened-floor.s linked
with the release tree's own linker options. Every run is started by
bench/spawn.c, in rounds in balanced orders, all on one CPU unless
--no-pin, and must exit 0 and write exactly "1\n2\n" to standard output and
nothing to standard error, or the benchmark stops before it prints any
figure; so it does unless the archive's binary and the hardened floor are
PIEs with a stack that is not executable and code in pages of its own. A
slow result never fails it. HACKING.md's Benchmark section says how each
column is measured, and why.
"""

import argparse
import contextlib
import os
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Where the trees and tools are built (--build-dir), set by use_build_dir.
BENCH = FLOOR = HARDENED = SPAWN = ""
HARDENED_SOURCE = os.path.join(ROOT, "bench/hardened-floor.s")
BUSYBOX = "/bin/busybox"
EXPECTED = b"1\n2\n"
FLOOR_NAME = "floor (one write, no libc)"
HARDENED_NAME = "hardened floor (release's layout, no libc)"
# The release's layout, which the hardened floor must have too: the headers
# and read-only data, the code, the data.
RELEASE_SEGMENTS = ["R", "RX", "RW"]
# The presets whose settings build the shipped binaries, by name, and the
# glibc static PIE shown beside them for comparison.
ARCHIVE_PRESET = "release"
DEB_PRESET = "debian"
COMPARISON_PRESET = "release-glibc"
# The targets for the archive's binary: shown, never enforced. Its time is
# held to the hardened floor's, which costs what the layout and the kernel
# do; only the C library's start-up and the program's own calls are over.
TARGET_X_HARDENED, TARGET_SYSCALLS, TARGET_CPUID, TARGET_BYTES = 1.06, 7, 0, 16 * 1024
PEAK_RUNS = 21
# Every command runs in the same environment: the caller's, which is what a
# user pays for (seq and printf load the locale it names), or with
# --empty-env none at all.
ENV = dict(os.environ)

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


def use_build_dir(path):
    global BENCH, FLOOR, HARDENED, SPAWN
    BENCH = os.path.abspath(path)
    FLOOR = os.path.join(BENCH, "floor/floor")
    HARDENED = os.path.join(BENCH, "floor/hardened-floor")
    SPAWN = os.path.join(BENCH, "spawn")


def build(names):
    """Configures each preset's settings into a tree of its own: -B overrides
    the preset's binaryDir, so its own tree is never touched. --fresh, since
    a tree's cache keeps the toolchain it was first configured with. What
    configure said is kept beside the tree, for c_library."""
    os.makedirs(BENCH, exist_ok=True)
    for preset in names:
        tree = os.path.join(BENCH, preset)
        with open(tree + ".configure.log", "w") as log:
            subprocess.run(["cmake", "--fresh", "--preset", preset, "-B", tree,
                            "-DBUILD_TESTING=OFF"], cwd=ROOT, check=True, stdout=log)
        subprocess.run(["cmake", "--build", tree], check=True, stdout=subprocess.DEVNULL)


def c_library(preset):
    """The C library the preset's tree was configured with, as
    cmake/release-hardening.cmake names it."""
    try:
        with open(os.path.join(BENCH, preset + ".configure.log")) as log:
            named = re.findall(r"^-- C library: (\w+)", log.read(), re.MULTILINE)
    except FileNotFoundError:
        named = []
    if not named:
        sys.exit(f"build/bench/{preset}: its configure named no C library; run without --skip-build")
    return named[-1]


def release_link_options():
    """The options the archive's binary was linked with that choose the
    linker and the layout, from its tree's link command: the hardened floor
    follows cmake/release-hardening.cmake, their home, without a copy."""
    command = os.path.join(BENCH, ARCHIVE_PRESET, "CMakeFiles/onetwo.dir/link.txt")
    try:
        with open(command) as file:
            words = shlex.split(file.read())
    except FileNotFoundError:
        sys.exit(f"{command} is missing; run without --skip-build")
    # CMake 3.27 and later also ask the linker for a dependency file, which
    # names the tree's own paths: not a choice of layout.
    return [word for word in words if word.startswith(("-Wl,", "-fuse-ld=", "-B", "-static", "-pie"))
            and not word.startswith("-Wl,--dependency-file=")]


def build_tools():
    os.makedirs(os.path.dirname(FLOOR), exist_ok=True)
    subprocess.run(["cc", "-nostdlib", "-static", "-x", "assembler", "-", "-o", FLOOR],
                   input=FLOOR_SOURCE, text=True, check=True)
    subprocess.run(["cc", "-nostdlib", *release_link_options(), HARDENED_SOURCE, "-o", HARDENED],
                   check=True)
    subprocess.run(["cc", "-O2", "-Wall", "-Wextra", "-Wpedantic", "-Werror",
                    os.path.join(ROOT, "bench/spawn.c"), "-o", SPAWN], check=True)


def linkage(path, configured):
    """How readelf says the file is linked, static or dynamic, PIE or not,
    and its C library, which must be the one its configure named
    (configured): a dynamic file names it by its program loader; a static
    one is glibc by the ABI tag note glibc's start files carry, which
    musl's do not."""
    out = subprocess.run(["readelf", "-hlnW", path], check=True, capture_output=True,
                         text=True, env={"LC_ALL": "C"}).stdout
    pie = " PIE" if re.search(r"^\s*Type:\s+DYN", out, re.MULTILINE) else ""
    loader = re.search(r"Requesting program interpreter: ([^\]]+)\]", out)
    if loader:
        name = os.path.basename(loader.group(1))
        libc = "glibc" if name.startswith("ld-linux") else "musl" if name.startswith("ld-musl") else name
        how = "dynamic"
    else:
        libc = "glibc" if "NT_GNU_ABI_TAG" in out else "musl"
        how = "static"
    if libc != configured:
        sys.exit(f"{path}: readelf shows {libc}, but its configure named {configured}; "
                 "run without --skip-build")
    return f"{how}{pie}, {libc}"


def segments(path):
    """How readelf shows the file laid out: its loaded segments' permissions
    in file order (R, RX, RW), and which of PIE, a stack that is not
    executable (NX) and code in pages of its own it has. Code is in pages
    of its own when no page that the kernel maps executable holds the ELF
    headers or a byte of another segment."""
    out = subprocess.run(["readelf", "-hldW", path], check=True, capture_output=True,
                         text=True, env={"LC_ALL": "C"}).stdout
    loads = [(int(offset, 16), int(size, 16), flags.replace(" ", "").replace("E", "X"))
             for offset, size, flags in re.findall(
                 r"^\s*LOAD\s+(0x[0-9a-f]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+(0x[0-9a-f]+)\s+"
                 r"0x[0-9a-f]+\s(...)\s", out, re.MULTILINE)]
    stack = re.search(r"^\s*GNU_STACK(?:\s+0x[0-9a-f]+){5}\s(...)\s", out, re.MULTILINE)
    page = os.sysconf("SC_PAGE_SIZE")
    separate = any("X" in flags for _, _, flags in loads)
    for i, (offset, size, flags) in enumerate(loads):
        if "X" in flags:
            first, end = offset // page * page, -(-(offset + size) // page) * page
            separate &= first > 0 and not any(
                j != i and other_size > 0 and other < end and other + other_size > first
                for j, (other, other_size, _) in enumerate(loads))
    has = {"PIE": bool(re.search(r"^\s*Type:\s+DYN", out, re.MULTILINE)
                       and re.search(r"\(FLAGS_1\)\s+Flags:.* PIE\b", out)),
           "NX stack": bool(stack) and "E" not in stack.group(1),
           "separate code": separate}
    at_start = bool(loads) and loads[0][0] == 0
    return [flags for _, _, flags in loads], at_start, [what for what, held in has.items() if held]


def check_hardened(name, path, layout=None):
    """Stops unless the file is a PIE with an NX stack and separate code, and,
    given a layout, has exactly those loaded segments, the first at the
    file's start. Returns its segments, as the table shows them."""
    loads, at_start, held = segments(path)
    missing = [what for what in ("PIE", "NX stack", "separate code") if what not in held]
    problems = [f"no {what}" for what in missing]
    if layout and (loads != layout or not at_start):
        problems.append(f"loaded segments {', '.join(loads) or 'none'}, not {', '.join(layout)} "
                        "from the file's start")
    if problems:
        sys.exit(f"{name}: {'; '.join(problems)}")
    return loads


def stripped_size(path):
    """The file's size stripped, and a note where it is measured otherwise:
    strip reads a file by its section headers, so a file with none (a tool
    has removed them) is measured as it is."""
    header = subprocess.run(["readelf", "-hW", path], check=True, capture_output=True,
                            text=True, env={"LC_ALL": "C"}).stdout
    count = re.search(r"^\s*Number of section headers:\s+(\d+)", header, re.MULTILINE)
    if count and count.group(1) == "0":
        return os.path.getsize(path), " (no section headers: as is)"
    with tempfile.TemporaryDirectory() as scratch:
        copy = os.path.join(scratch, "stripped")
        stripped = subprocess.run(["strip", "--strip-all", "-o", copy, path], capture_output=True,
                                  text=True, env={"LC_ALL": "C"})
        if stripped.returncode != 0:
            sys.exit(f"{path}: strip cannot read it: {stripped.stderr.strip()}")
        return os.path.getsize(copy), ""


@contextlib.contextmanager
def standard_files():
    """Standard input, output and error for a run, as a shell's
    </dev/null >/dev/null 2>/dev/null gives them: three open files, closed
    again when the block ends."""
    standard = [os.open(os.devnull, flags) for flags in (os.O_RDONLY, os.O_WRONLY, os.O_WRONLY)]
    try:
        yield standard
    finally:
        for fd in standard:
            os.close(fd)


def run_spawner(mode, *args):
    """Runs spawn with the commands' standard files and environment, and
    returns its report's lines, split into numbers."""
    with standard_files() as standard, tempfile.NamedTemporaryFile("r") as report:
        status = subprocess.run([SPAWN, mode, report.name, *map(str, args)], env=ENV,
                                stdin=standard[0], stdout=standard[1],
                                stderr=standard[2]).returncode
        lines = report.read().splitlines()
    if status != 0:
        sys.exit(f"spawn {mode} failed ({status}): {' '.join(lines[-1:])}")
    return [[int(field) for field in line.split()] for line in lines]


def argv_args(argv):
    return [len(argv), *argv]


def check_status(name, how, status):
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{name}, {how}: exit status {code}; expected 0")


def block_rounds(count):
    """The rounds of one balanced block for count commands, as spawn.c
    makes them: a Williams square has count rows for an even count, and
    twice that for an odd one."""
    return count if count % 2 == 0 else 2 * count


def by_round(cmds, report, how):
    """Each round's nanoseconds for each command, in the order they ran, and
    each command's page faults; every run must exit 0."""
    rounds, faults = {}, {name: [] for name, _ in cmds}
    for round_number, index, ns, status, fault_count in report:
        name = cmds[index][0]
        check_status(name, how, status)
        rounds.setdefault(round_number, []).append((name, ns))
        faults[name].append(fault_count)
    return list(rounds.values()), faults


def wall_times(cmds, rounds, seed):
    """Nanoseconds of each round's run and its page faults, for each command,
    from balanced rounds. Stops unless every round ran every command once and
    every command followed every other equally often. Standard output is
    /dev/null, which keeps nothing to look at: the strace runs check it
    under the same conditions."""
    args = [rounds, seed]
    for _, argv in cmds:
        args += argv_args(argv)
    ran, faults = by_round(cmds, run_spawner("time", *args), "timed run")
    follows = {}
    for order in ran:
        if sorted(name for name, _ in order) != sorted(name for name, _ in cmds):
            sys.exit(f"spawn time: a round ran {[name for name, _ in order]}, not every command once")
        for (before, _), (after, _) in zip(order, order[1:]):
            follows[before, after] = follows.get((before, after), 0) + 1
    if len(ran) != rounds or len(cmds) > 1 and (
            len(follows) != len(cmds) * (len(cmds) - 1) or len(set(follows.values())) != 1):
        sys.exit(f"spawn time: {len(ran)} rounds of {rounds}, in which the commands do not follow "
                 "each other equally often")
    times = {name: [dict(order)[name] for order in ran] for name, _ in cmds}
    return times, faults


def paired_times(base, base_argv, name, argv, rounds):
    """A floor (base) and one command alternating, nothing else: each
    round's nanoseconds for both."""
    cmds = [(base, base_argv), (name, argv)]
    ran, _ = by_round(cmds, run_spawner("pairs", rounds, *argv_args(base_argv), *argv_args(argv)),
                      "paired run")
    if len(ran) != rounds or any([n for n, _ in order] != [base, name] for order in ran):
        sys.exit("spawn pairs: the rounds did not alternate the floor and the command")
    return {which: [dict(order)[which] for order in ran] for which in (base, name)}


def quartiles(values):
    """The first quartile, median and third quartile."""
    return statistics.quantiles(values, n=4, method="inclusive")


def python_spawn_times(argv, runs):
    """The floor as an interpreter starts it: what the spawner saves."""
    times = []
    with standard_files() as standard:
        actions = [(os.POSIX_SPAWN_DUP2, fd, target) for target, fd in enumerate(standard)]
        for _ in range(runs):
            start = time.perf_counter_ns()
            pid = os.posix_spawn(argv[0], argv, ENV, file_actions=actions)
            _, status = os.waitpid(pid, 0)
            times.append(time.perf_counter_ns() - start)
            check_status(FLOOR_NAME, "run from Python", status)
    return times


# strace -xx writes every string and path as \xHH; -y follows a descriptor
# with the path of what it is open on.
HEX = r"(?:\\x[0-9a-f]{2})*"
CALL = re.compile(r"^(\w+)\((.*)\) += (-?\d+|\?)")
FD = re.compile(rf"^(\d+)<({HEX})>, ")
WRITE = re.compile(rf'^\d+<{HEX}>, "({HEX})", \d+$')
IOV = rf'\{{iov_base=(?:"({HEX})"|NULL), iov_len=\d+\}}'
WRITEV = re.compile(rf"^\d+<{HEX}>, \[((?:{IOV}(?:, )?)*)\], \d+$")
NULL = "<" + "".join(f"\\x{byte:02x}" for byte in os.devnull.encode()) + ">"
# The other calls that can write to a descriptor, whose data the check does
# not read: a run that makes one on /dev/null fails.
OTHER_WRITES = {"pwrite64", "pwritev", "pwritev2", "sendfile", "sendto", "sendmsg", "sendmmsg",
                "splice", "tee", "vmsplice", "copy_file_range", "io_uring_enter"}
SPAWNS = {"clone", "clone3", "fork", "vfork"}


def hex_bytes(text):
    return bytes.fromhex(text.replace("\\x", ""))


def traced_run(name, argv):
    """Runs argv under strace -f with standard input, output and error on
    /dev/null; returns how many system calls it made after its exec. Stops
    the benchmark unless it exited 0 having written, by write and writev
    calls on descriptor 1, exactly "1\\n2\\n", and nothing on descriptor 2.
    Descriptors are followed by what strace shows them open on: a write on
    /dev/null by any other descriptor, a descriptor moved onto 1 or 2,
    another process or thread, or another kind of write on /dev/null fails
    the run rather than go unseen; so does data strace cut short."""
    with standard_files() as standard, tempfile.NamedTemporaryFile("r") as log:
        status = subprocess.run(["strace", "-f", "-q", "-y", "-xx", "-s", "1048576",
                                 "-o", log.name, "--", *argv], env=ENV,
                                stdin=standard[0], stdout=standard[1],
                                stderr=standard[2]).returncode
        lines = log.read().splitlines()
    written, problems, pids, calls, exited = {1: b"", 2: b""}, [], set(), 0, None
    for line in lines[1:]:  # after the exec of argv
        pid, _, rest = line.partition(" ")
        pids.add(pid)
        rest = rest.lstrip()
        if rest.startswith("+++ exited with "):
            exited = int(rest.split()[3])
            continue
        if rest.startswith(("---", "+++")):
            continue
        call = CALL.match(rest)
        if not call:
            problems.append(f"a line of strace's log not understood: {rest}")
            continue
        calls += 1
        function, args, result = call.groups()
        fd = FD.match(args)
        if function in SPAWNS:
            problems.append(f"started a process or thread ({function}), which the check does not follow")
        elif function in ("dup2", "dup3") and re.match(rf"^\d+<{HEX}>, [12]\b", args):
            problems.append(f"moved a descriptor onto standard output or error ({function})")
        elif function in ("write", "writev") and fd:
            number, on_null = int(fd.group(1)), f"<{fd.group(2)}>" == NULL
            if (number in written) != on_null:
                problems.append(f"{function} on descriptor {number}, which is not where its output goes")
            elif on_null:
                data = (WRITE if function == "write" else WRITEV).match(args)
                if not data:
                    problems.append(f"a {function} that strace did not show whole: {rest}")
                elif result != "?" and int(result) > 0:
                    pieces = [data.group(1)] if function == "write" else re.findall(IOV, data.group(1))
                    # Only what the call took counts.
                    written[number] += b"".join(map(hex_bytes, pieces))[:int(result)]
        elif function in OTHER_WRITES and NULL in args:
            problems.append(f"wrote by {function}, which the check does not read")
    if len(pids) > 1:
        problems.append("more than one process ran")
    if status != 0 or exited != 0 or written[1] != EXPECTED or written[2] or problems:
        sys.exit(f"{name}, under strace: exit status {status if exited is None else exited}, "
                 f"wrote {written[1]!r}, and {written[2]!r} on standard error"
                 f"{'; ' + problems[0] if problems else ''}; "
                 f"expected status 0 and {EXPECTED!r}")
    return calls


def spawner_instructions(rounds=100):
    """The spawner's own instructions for each run it times, reporting it
    included: the spawner single-stepped timing one round of the floor, and
    1 + rounds of it; the vfork child is not traced, so the floor's own
    instructions do not count."""
    def count(n):
        return stepped("spawn", [SPAWN, "time", os.devnull, str(n), "0", "1", FLOOR])[0]
    return (count(1 + rounds) - count(1)) / rounds


def stepped(name, argv):
    """(instructions, CPUID) of one single-stepped run."""
    (status, instructions, cpuid), = run_spawner("step", *argv_args(argv))
    check_status(name, "single-stepped run", status)
    return instructions, cpuid


def peak(name, argv):
    """The median VmHWM in KiB over PEAK_RUNS runs."""
    peaks = []
    for status, kib in run_spawner("peak", PEAK_RUNS, *argv_args(argv)):
        check_status(name, "traced run", status)
        if kib < 0:
            sys.exit(f"{name}, traced run: no VmHWM read at its exit")
        peaks.append(kib)
    return round(statistics.median(peaks))


def machine():
    def read(path):
        with open(path) as file:
            return file.read().strip()
    cpu = re.search(r"model name\s*:\s*(.*)", read("/proc/cpuinfo"))
    debian = read("/etc/debian_version") if os.path.exists("/etc/debian_version") else "?"
    line = (f"{cpu.group(1) if cpu else platform.machine()}, {os.cpu_count()} CPUs; "
            f"Debian {debian}, glibc {platform.libc_ver()[1]}, Linux {platform.release()}")
    if shutil.which("dpkg-query"):  # the C libraries' and the peers' versions
        query = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev}${Package} ${Version}\n",
                                "musl", "coreutils", "busybox-static"],
                               capture_output=True, text=True, check=False)
        installed = (entry[3:] for entry in query.stdout.splitlines() if entry.startswith("ii "))
        line += "\n" + ", ".join(dict.fromkeys(installed))
    return line


NOTES = """\
floor: one write and exit_group, no C library: what the kernel costs to start,
  run and reap a process; "over floor" (its quartiles in parentheses) and
  "x floor" are each command's distance from it, per round.
hardened floor: the same, linked as the archive's binary is (static PIE, its
  segments, NX stack, separate code): "x hardened" is the distance from it.
printf here is /usr/bin/printf: a shell's builtin printf starts no process at
  all, so it has no row.
instructions, CPUID: single-stepped on this processor, from the first
  instruction after the exec to the exit call. syscalls: strace's, after the
  exec. page faults: wait4's minor and major. peak RSS: VmHWM at exit."""


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=2000)
    parser.add_argument("--seed", type=int, default=None,
                        help="the seed of the rounds' orders (default: from the clock, printed)")
    parser.add_argument("--skip-build", action="store_true")
    parser.add_argument("--empty-env", action="store_true",
                        help="run every command with an empty environment")
    parser.add_argument("--no-pin", action="store_true",
                        help="let the runs move between CPUs (default: every run on one CPU)")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build/bench"), metavar="DIR",
                        help="where the trees and the tools are built (default: build/bench)")
    parser.add_argument("--extra", action="append", default=[], metavar="PROGRAM",
                        help="one more row, a program built elsewhere (a variant of the "
                             "archive's binary, say), checked and timed like the others")
    args = parser.parse_args()
    use_build_dir(args.build_dir)
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")
    if args.seed is None:
        args.seed = time.time_ns() % 2**31
    elif args.seed < 0:
        parser.error("--seed must be 0 or more")
    if args.empty_env:
        ENV.clear()

    if platform.machine() != "x86_64":
        sys.exit("the floor and the single-stepping are written for x86-64")
    tools = {"gcc": shutil.which("cc"), "strace": shutil.which("strace"),
             "binutils": shutil.which("readelf") and shutil.which("strip"),
             "busybox-static": os.access(BUSYBOX, os.X_OK)}
    missing = [package for package, found in tools.items() if not found]
    if missing:
        sys.exit(f"needs {', '.join(missing)} (Debian: apt-get install {' '.join(missing)})")
    builds = [("archive, RPM", ARCHIVE_PRESET), (".deb", DEB_PRESET),
              ("not shipped", COMPARISON_PRESET)]
    if not args.skip_build:
        build([preset for _, preset in builds])
    build_tools()
    cmds = []
    for role, preset in builds:
        path = os.path.join(BENCH, preset, "onetwo")
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing; run without --skip-build")
        cmds.append((f"onetwo, {role} ({preset}: {linkage(path, c_library(preset))})", [path]))
    archive_name = cmds[0][0]
    layouts = {archive_name: check_hardened(archive_name, cmds[0][1][0]),
               HARDENED_NAME: check_hardened(HARDENED_NAME, HARDENED, RELEASE_SEGMENTS)}
    for path in args.extra:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path}: not an executable file")
        cmds.append((path, [os.path.abspath(path)]))
    cmds += [
        ("seq 2", ["/usr/bin/seq", "2"]),
        ("busybox seq 2", [BUSYBOX, "seq", "2"]),
        ("printf '1\\n2\\n'", ["/usr/bin/printf", "1\\n2\\n"]),
        (FLOOR_NAME, [FLOOR]),
        (HARDENED_NAME, [HARDENED]),
    ]
    if len(cmds) > 16 or len(set(name for name, _ in cmds)) != len(cmds):
        sys.exit("at most 16 commands, each named once")
    block = block_rounds(len(cmds))
    rounds = -(-args.rounds // block) * block
    # One CPU for every run, and the spawner on it: a run that the scheduler
    # starts on another CPU, or moves, pays for caches that the others do not.
    pinned = "not pinned (--no-pin)"
    if not args.no_pin:
        # The CPU it is on now, which the scheduler chose: benchmarks run side
        # by side (CI's parallel tests) then share no CPU. /proc/self/stat's
        # field 39, after the command's name in parentheses.
        with open("/proc/self/stat") as file:
            stat = file.read()
        cpu = int(stat[stat.rindex(")") + 2:].split()[36])
        if cpu not in os.sched_getaffinity(0):
            cpu = max(os.sched_getaffinity(0))
        os.sched_setaffinity(0, {cpu})
        pinned = f"every run on CPU {cpu}"

    # Every run is checked before any figure is printed.
    syscalls = {name: traced_run(name, argv) for name, argv in cmds}
    steps = {name: stepped(name, argv) for name, argv in cmds}
    peaks = {name: peak(name, argv) for name, argv in cmds}
    sizes = {name: stripped_size(argv[0]) for name, argv in cmds}
    layouts.update((name, segments(argv[0])[0]) for name, argv in cmds if name not in layouts)
    wall_times(cmds, block, args.seed + 1)  # warm the page cache and the branch predictors
    times, faults = wall_times(cmds, rounds, args.seed)
    paired = paired_times(HARDENED_NAME, [HARDENED], archive_name, cmds[0][1], rounds)
    nothing = run_spawner("null", rounds)
    from_python = python_spawn_times([FLOOR], rounds)
    own = spawner_instructions()

    floor = times[FLOOR_NAME]

    def ratio(name, base=FLOOR_NAME, source=times):
        return statistics.median(t / b for t, b in zip(source[name], source[base]))

    def over(name, source=times, base=FLOOR_NAME):
        """Quartiles of the per-round difference from a floor, in µs."""
        return [q / 1e3 for q in quartiles([t - b for t, b in zip(source[name], source[base])])]

    def median_us(values):
        return statistics.median(values) / 1e3

    locale = ENV.get("LC_ALL") or ENV.get("LANG") or "unset"
    print(f"{machine()}\n{rounds} balanced rounds ({rounds // block} blocks of {block}, seed "
          f"{args.seed}), {pinned}; standard output is /dev/null; environment: {len(ENV)} "
          f"variables, locale {locale}\n")
    header = ("command", "median wall", "over floor", "x floor", "x hardened", "segments",
              "instructions", "syscalls", "CPUID", "page faults", "peak RSS", "stripped")
    rows = []
    for name, _ in cmds:
        low, middle, high = over(name)
        rows.append((
            name,
            f"{median_us(times[name]):.0f} µs",
            f"{middle:.1f} µs ({low:.1f} to {high:.1f})",
            f"{ratio(name):.2f}",
            f"{ratio(name, HARDENED_NAME):.2f}",
            ", ".join(layouts[name]),
            f"{steps[name][0]:,}",
            str(syscalls[name]),
            str(steps[name][1]),
            f"{statistics.median(faults[name]):.0f}",
            f"{peaks[name]} KiB",
            f"{sizes[name][0]:,} B{sizes[name][1]}",
        ))
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + rows:
        print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")

    clock = median_us([pair[0] for pair in nothing]) * 1e3
    bare = median_us([pair[1] for pair in nothing])
    python = median_us(from_python)
    print(f"\nspawner: {own:.0f} instructions of its own a run; two clock reads {clock:.0f} ns; "
          f"a vfork whose child exits at once,\n  reaped, {bare:.0f} µs; the floor started from "
          f"Python's os.posix_spawn {python:.0f} µs, {python - median_us(floor):.0f} µs more "
          "than from the spawner.")
    low, middle, high = over(archive_name, base=HARDENED_NAME)
    pair_low, pair_middle, pair_high = over(archive_name, paired, HARDENED_NAME)
    agrees = low <= pair_middle <= high
    print(f"paired check: {archive_name} alternating with the hardened floor alone, {rounds} pairs:\n"
          f"  {pair_middle:.1f} µs over it ({pair_low:.1f} to {pair_high:.1f}), "
          f"x {ratio(archive_name, HARDENED_NAME, paired):.2f}, against "
          f"{middle:.1f} ({low:.1f} to {high:.1f}) in the table: "
          + ("agrees, within the table's quartiles" if agrees else
             "DISAGREES: outside the table's quartiles; the machine was busy, or the order "
             "of the rounds is not neutral"))
    calls, cpuid, size = syscalls[archive_name], steps[archive_name][1], sizes[archive_name][0]
    x_hardened = ratio(archive_name, HARDENED_NAME)
    print(f"targets for {archive_name}:")
    for what, value, met in (
            (f"<= {TARGET_X_HARDENED} x the hardened floor, as a PIE with an NX stack and "
             "separate code", f"{x_hardened:.2f}", x_hardened <= TARGET_X_HARDENED),
            (f"<= {TARGET_SYSCALLS} system calls", str(calls), calls <= TARGET_SYSCALLS),
            ("no CPUID executed", str(cpuid), cpuid <= TARGET_CPUID),
            (f"<= {TARGET_BYTES // 1024} KiB stripped", f"{size:,} B", size <= TARGET_BYTES)):
        print(f"  {what}: {value}, {'met' if met else 'not met'}")
    print("\n" + NOTES)


if __name__ == "__main__":
    main()
