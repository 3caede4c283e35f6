#!/usr/bin/env python3
"""Measures what one run of onetwo costs, from start to exit, beside the
commands a user would type instead (seq 2, printf) and beside the dynamically
linked build.

    python3 bench/startup.py [--rounds N] [--skip-build] [--empty-env]

Builds the release and release-dynamic presets first (unless --skip-build),
then prints one table:

- wall time: the median over N rounds. Each round runs every command once, in
  turn (A, B, C, D, A, B, ...), so that the machine's drift hits them alike;
  "x seq" is the median of the per-round ratios to seq 2.
- instructions: valgrind --tool=callgrind's total, repeatable from run to run.
- system calls, writes, files opened: strace -f -c.
- peak memory: VmHWM of the process just before it exits, read under gdb. The
  kernel's own rusage figure is no use here: at exec it keeps the peak of the
  image the child replaced.

Standard output goes to /dev/null in every run, so it is never a terminal.
Every command runs in the caller's environment, or with --empty-env in none.
This is a benchmark: it reports, and never fails on a slow result.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def commands():
    printf = shutil.which("printf") or "/usr/bin/printf"
    seq = shutil.which("seq") or "/usr/bin/seq"
    return [
        ("onetwo (static PIE)", [os.path.join(ROOT, "build/release/onetwo")]),
        ("onetwo (dynamic PIE)", [os.path.join(ROOT, "build/release-dynamic/onetwo")]),
        ("seq 2", [seq, "2"]),
        ("printf '1\\n2\\n'", [printf, "1\\n2\\n"]),
    ]


BASELINE = "seq 2"
# Every command runs in the same environment: the caller's, which is what a
# user pays for (seq and printf load the locale it names), or with
# --empty-env none at all.
ENV = dict(os.environ)


def build():
    for preset in ("release", "release-dynamic"):
        subprocess.run(["cmake", "--preset", preset, "-DBUILD_TESTING=OFF"], cwd=ROOT,
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", preset], cwd=ROOT,
                       check=True, stdout=subprocess.DEVNULL)


def wall_times(cmds, rounds):
    """Seconds per run, for each command, over interleaved rounds."""
    null = os.open(os.devnull, os.O_RDWR)
    actions = [
        (os.POSIX_SPAWN_DUP2, null, 0),
        (os.POSIX_SPAWN_DUP2, null, 1),
        (os.POSIX_SPAWN_DUP2, null, 2),
    ]
    times = {name: [] for name, _ in cmds}
    try:
        for _ in range(rounds):
            for name, argv in cmds:
                start = time.perf_counter_ns()
                pid = os.posix_spawn(argv[0], argv, ENV, file_actions=actions)
                _, status = os.waitpid(pid, 0)
                times[name].append((time.perf_counter_ns() - start) / 1e9)
                if os.waitstatus_to_exitcode(status) != 0:
                    sys.exit(f"{name} failed with status {status}")
    finally:
        os.close(null)
    return times


def instructions(argv):
    result = subprocess.run(
        ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv,
        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=ENV, check=False)
    found = re.search(r"Collected : (\d+)", result.stderr)
    return int(found.group(1)) if found else None


def system_calls(argv):
    """(total calls, writes, files opened) from strace's summary."""
    with tempfile.NamedTemporaryFile("r") as summary:
        subprocess.run(["strace", "-f", "-c", "-o", summary.name] + argv,
                       stdout=subprocess.DEVNULL, env=ENV, check=False)
        calls = {}
        for line in summary:
            parts = line.split()
            if len(parts) >= 5 and parts[3].isdigit():
                calls[parts[-1]] = int(parts[3])
    opened = sum(calls.get(name, 0) for name in ("open", "openat", "openat2", "creat"))
    return calls.get("total"), calls.get("write", 0), opened


def peak_memory_kib(argv):
    """VmHWM at the exit_group system call, read under gdb."""
    result = subprocess.run(
        ["gdb", "-batch", "-nx",
         "-ex", "set startup-with-shell off",
         "-ex", "set disable-randomization off",
         "-ex", "catch syscall exit_group",
         "-ex", "run >/dev/null",
         "-ex", "info proc status",
         "-ex", "kill",
         "--args"] + argv,
        stdin=subprocess.DEVNULL, capture_output=True, text=True, env=ENV, check=False)
    found = re.search(r"VmHWM:\s+(\d+) kB", result.stdout)
    return int(found.group(1)) if found else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=2000)
    parser.add_argument("--skip-build", action="store_true")
    parser.add_argument("--empty-env", action="store_true",
                        help="run every command with an empty environment")
    args = parser.parse_args()
    if args.empty_env:
        ENV.clear()

    missing = [tool for tool in ("valgrind", "strace", "gdb") if not shutil.which(tool)]
    if missing:
        sys.exit("needs " + ", ".join(missing) + " (Debian: apt-get install " + " ".join(missing) + ")")
    if not args.skip_build:
        build()
    cmds = commands()
    wall_times(cmds, 50)  # warm the page cache and the branch predictors
    times = wall_times(cmds, args.rounds)
    base = times[BASELINE]

    locale = ENV.get("LC_ALL") or ENV.get("LANG") or "unset"
    print(f"{args.rounds} interleaved rounds; standard output is /dev/null; "
          f"environment: {len(ENV)} variables, locale {locale}\n")
    header = ("command", "median wall", "x seq", "instructions", "x seq",
              "syscalls", "writes", "opened", "peak RSS")
    counts = {name: instructions(argv) for name, argv in cmds}
    base_instr = counts[BASELINE]
    rows = []
    for name, argv in cmds:
        ratio = statistics.median(t / b for t, b in zip(times[name], base))
        instr = counts[name]
        total, writes, opened = system_calls(argv)
        peak = peak_memory_kib(argv)
        rows.append((
            name,
            f"{statistics.median(times[name]) * 1e6:.0f} us",
            f"{ratio:.2f}",
            f"{instr:,}" if instr else "?",
            f"{instr / base_instr:.3f}" if instr and base_instr else "?",
            str(total), str(writes), str(opened),
            f"{peak} KiB" if peak else "?",
        ))
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + rows:
        print("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")


if __name__ == "__main__":
    main()
