#!/usr/bin/env python3
"""Black-box cases for onetwo.

Each case runs the program once, as a process, under one condition, and checks
the exact bytes on standard output, that standard error is empty, and the exit
status.

    cases.py --list                           print the case names, one a line
    cases.py [--windows] CASE -- COMMAND...   run one case

COMMAND runs the program; an emulator and its arguments may stand before it.
--windows says the program is a Windows build, run here under Wine.
Exit status: 0 passed, 1 failed, 77 skipped (the reason is printed).
"""

import os
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass
from typing import Optional, Sequence

SKIPPED = 77

# Left in a pipe on standard input; the program must not read any of it.
UNREAD_INPUT = b"this input is never read\n"


@dataclass(frozen=True)
class Case:
    args: Sequence[bytes] = ()
    stdin: str = "empty"  # empty | closed | unread-data
    stdout: str = "pipe"  # pipe | file | full | closed | read-only | no-reader
    sigpipe: str = "default"  # default | ignored
    env: str = "inherited"  # inherited | empty
    wine_skip: Optional[str] = None  # why Wine cannot reproduce the condition


WINE_LOSES_EBADF = "Wine reports the write that fails with EBADF on a read-only descriptor as a success"
WINE_LOSES_EPIPE = "Wine reports the write that fails with EPIPE on a pipe without a reader as a success"

# Argument sizes stay within Windows' 32767-character command line, so the
# same cases serve both builds.
CASES = {
    "stdout-pipe": Case(),
    "stdout-file": Case(stdout="file"),
    "args-empty-string": Case(args=[b""]),
    "args-option-like": Case(args=[b"-n", b"-e", b"--help", b"--version", b"-", b"--", b"/?"]),
    "args-non-ascii": Case(args=[s.encode() for s in ("\u00e9t\u00e9", "\u65e5\u672c", "\U0001f600")]),
    "args-not-utf8": Case(args=[b"\xff\xfe", b"caf\xe9", b"\xc3"]),
    "args-many": Case(args=[b"%d" % i for i in range(3000)]),
    "args-one-long": Case(args=[b"x" * 30000]),
    "stdin-closed": Case(stdin="closed"),
    "stdin-unread-data": Case(stdin="unread-data"),
    "env-empty": Case(env="empty"),
    "stdout-dev-full": Case(stdout="full"),
    "stdout-closed": Case(
        stdout="closed",
        wine_skip="Wine hands the program a valid handle in place of a closed standard output",
    ),
    "stdout-read-only": Case(stdout="read-only", wine_skip=WINE_LOSES_EBADF),
    "stdout-no-reader": Case(stdout="no-reader", wine_skip=WINE_LOSES_EPIPE),
    "stdout-no-reader-sigpipe-ignored": Case(
        stdout="no-reader", sigpipe="ignored", wine_skip=WINE_LOSES_EPIPE
    ),
}


def describe_status(code):
    if code < 0:
        return "killed by " + signal.Signals(-code).name
    return f"exit {code}"


def expected_status(case, windows):
    """The exit status a correct program gives, as subprocess reports it."""
    if case.stdout in ("pipe", "file"):
        return 0
    # Windows has no SIGPIPE: a pipe without a reader is one more failed write.
    if case.stdout == "no-reader" and case.sigpipe == "default" and not windows:
        return -signal.SIGPIPE
    return 1


def open_stdout(kind, path):
    """Opens the descriptor that becomes the program's standard output."""
    if kind == "file":
        return os.open(path, os.O_WRONLY | os.O_TRUNC)
    if kind == "full":
        return os.open("/dev/full", os.O_WRONLY)
    if kind == "read-only":
        return os.open(path, os.O_RDONLY)
    assert kind == "no-reader", kind
    reader, writer = os.pipe()
    os.close(reader)
    return writer


def run(case, command, windows):
    """Runs the program under the case's condition; returns a list of problems."""
    newline = b"\r\n" if windows else b"\n"
    expected_output = b"1" + newline + b"2" + newline
    close_in_child = []
    parent_ends = []

    with tempfile.TemporaryDirectory() as tmp:
        output_path = os.path.join(tmp, "output")
        with open(output_path, "wb"):
            pass

        stdin = subprocess.DEVNULL
        if case.stdin == "closed":
            stdin = None
            close_in_child.append(0)
        elif case.stdin == "unread-data":
            stdin, writer = os.pipe()
            os.write(writer, UNREAD_INPUT)
            os.close(writer)
            parent_ends.append(stdin)

        stdout = subprocess.PIPE
        if case.stdout == "closed":
            stdout = None
            close_in_child.append(1)
        elif case.stdout != "pipe":
            stdout = open_stdout(case.stdout, output_path)
            parent_ends.append(stdout)

        env = None
        if case.env == "empty":
            # Wine itself needs its own settings to start; the program is
            # still handed none of the caller's variables.
            env = {k: v for k, v in os.environ.items() if windows and k.startswith("WINE")}

        handler = signal.SIG_IGN if case.sigpipe == "ignored" else signal.SIG_DFL

        def in_child():
            signal.signal(signal.SIGPIPE, handler)
            for fd in close_in_child:
                os.close(fd)

        try:
            result = subprocess.run(
                list(command) + list(case.args),
                stdin=stdin,
                stdout=stdout,
                stderr=subprocess.PIPE,
                env=env,
                preexec_fn=in_child,
                timeout=60,
                check=False,
            )
            problems = []
            want = expected_status(case, windows)
            if result.returncode != want:
                problems.append(
                    f"status: expected {describe_status(want)}, got {describe_status(result.returncode)}"
                )
            if result.stderr:
                problems.append(f"standard error: expected nothing, got {result.stderr!r}")
            if case.stdout in ("pipe", "file"):
                if case.stdout == "pipe":
                    got = result.stdout
                else:
                    with open(output_path, "rb") as f:
                        got = f.read()
                if got != expected_output:
                    problems.append(
                        f"standard output: expected [{expected_output.hex(' ')}], got [{got.hex(' ')}]"
                    )
            if case.stdin == "unread-data":
                left = os.read(stdin, len(UNREAD_INPUT) + 1)
                if left != UNREAD_INPUT:
                    problems.append(f"standard input was read: {left!r} left of {UNREAD_INPUT!r}")
            return problems
        finally:
            for fd in parent_ends:
                os.close(fd)


def main(argv):
    if argv == ["--list"]:
        print("\n".join(CASES))
        return 0
    windows = bool(argv) and argv[0] == "--windows"
    if windows:
        argv = argv[1:]
    if len(argv) < 3 or argv[1] != "--" or argv[0] not in CASES:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    case = CASES[argv[0]]
    if windows and case.wine_skip:
        print("skipped:", case.wine_skip)
        return SKIPPED
    problems = run(case, argv[2:], windows)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
