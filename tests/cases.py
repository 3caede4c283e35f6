#!/usr/bin/env python3
"""Black-box cases for onetwo.

Each case runs the program once, as a process, under one condition, and checks
the exact bytes on standard output, that standard error is empty, and the exit
status. Where standard error shares the terminal of standard output, the
terminal must hold the program's output and nothing else.

    cases.py --list [--windows]
        print the names of the cases that apply, one a line
    cases.py [--windows] [--launcher EXE] [--probed FILE] CASE -- COMMAND...
        run one case
    cases.py --probe FILE [--launcher EXE] -- COMMAND...
        run a probe under each failure case's condition; write what it saw

COMMAND runs the program (or the probe); an emulator and its arguments may
stand before it. --windows says the program is a Windows build, run here under
Wine. --launcher names the Windows program that starts the last word of
COMMAND with no standard output handle at all, for the case that needs it.
--probed names the file a probe wrote: a failure case whose condition the
emulator cannot reproduce is skipped with the reason, as is one whose
condition this host cannot make (no pseudo-terminals in a minimal chroot).
Where ONETWO_SKIP_IS_FAILURE is set to 1, as tools/run-tests and CI set it,
such a case fails instead: there every case must run.
Exit status: 0 passed, 1 failed, 77 skipped (the reason is printed), 2 usage.

The cases compare bytes, not system calls. The builds against musl write
each line with a write call of its own on a pipe or a file, where glibc
writes both in one: musl's standard output starts line-buffered and learns
that it is no terminal only when the first line's end flushes it. That is
sound: each line is one write of fewer than PIPE_BUF bytes, which a pipe
takes whole, so a reader never sees part of a line, and a failure of
either write sets the error indicator that the exit status reports.

Under Wine (--windows) line ends are CR LF, there is no SIGPIPE, and the
console's own cursor controls around terminal output are not counted as
the program's; a terminal on standard input is the console there, as on
Windows. One case runs only there, stdout-no-handle: the program started
with no standard output handle at all, which a POSIX parent cannot make.
Whether this Wine can make each failure case's condition is not assumed:
the probe (--probe) runs a single WriteFile, below any C runtime, under
each of them, and a case whose condition lets that write succeed is skipped.
"""

import argparse
import fcntl
import json
import os
import pty
import re
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
from dataclasses import dataclass
from typing import Sequence

SKIPPED = 77


class CannotMake(Exception):
    """This host cannot make the case's condition; the text says why."""

# The harness gives up on a hung program before CTest would kill the harness,
# so the report says which case hung. One deadline covers a case's run and
# the reading of its terminal.
TIMEOUT_SECONDS = 30

# Left in a pipe on standard input; the program must not read any of it.
UNREAD_INPUT = b"this input is never read\n"

# Conditions of standard output in which every write succeeds.
WRITABLE = ("pipe", "file", "terminal")


@dataclass(frozen=True)
class Case:
    args: Sequence[bytes] = ()
    # empty | closed | unread-data | terminal (the one on standard output)
    stdin: str = "empty"
    # pipe | file | terminal | full | closed | read-only | no-reader |
    # hung-up-terminal | no-handle (Windows only: started by the launcher)
    stdout: str = "pipe"
    stderr: str = "pipe"  # pipe | terminal (the one on standard output)
    sigpipe: str = "default"  # default | ignored
    env: str = "inherited"  # inherited | empty


# Argument sizes stay within Windows' 32767-character command line, so the
# same cases serve both builds.
CASES = {
    "stdout-pipe": Case(),
    "stdout-file": Case(stdout="file"),
    "stdout-terminal": Case(stdout="terminal"),
    # As a user at a prompt runs it: one terminal for all three, the
    # program's controlling terminal, and nothing typed.
    "terminal-at-prompt": Case(stdin="terminal", stdout="terminal", stderr="terminal"),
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
    "stdout-closed": Case(stdout="closed"),
    "stdout-read-only": Case(stdout="read-only"),
    "stdout-no-reader": Case(stdout="no-reader"),
    "stdout-no-reader-sigpipe-ignored": Case(stdout="no-reader", sigpipe="ignored"),
    "stdout-hung-up-terminal": Case(stdout="hung-up-terminal"),
    "stdout-no-handle": Case(stdout="no-handle"),
}

# A Windows console writes its own cursor controls around what a program
# writes to a terminal; they are not the program's bytes.
CONSOLE_CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")


def applies(case, windows):
    return windows or case.stdout != "no-handle"


def describe_status(code):
    if code < 0:
        return "killed by " + signal.Signals(-code).name
    return f"exit {code}"


def expected_status(case, windows):
    """The exit status a correct program gives, as subprocess reports it."""
    if case.stdout in WRITABLE:
        return 0
    # Windows has no SIGPIPE: a pipe without a reader is one more failed write.
    if case.stdout == "no-reader" and case.sigpipe == "default" and not windows:
        return -signal.SIGPIPE
    return 1


def open_terminal():
    """A pseudo-terminal: (our end, the program's end).

    Output post-processing is turned off, so what the program writes arrives
    byte for byte: no line end is translated on the way.
    """
    try:
        ours, theirs = pty.openpty()
    except OSError as error:
        raise CannotMake(f"this host gives no pseudo-terminal ({error}): is /dev/pts mounted?") from error
    attributes = termios.tcgetattr(theirs)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(theirs, termios.TCSANOW, attributes)
    return ours, theirs


def read_terminal(fd, deadline):
    """All that reached our end of a terminal whose other end is closed."""
    chunks = []
    while time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # EIO: nothing is left and no one holds the other end
            break
        if not chunk:
            break
        chunks.append(chunk)
    return b"".join(chunks)


def run(case, command, windows, launcher=None):
    """Runs COMMAND under the case's condition.

    Returns (status, standard output or None where it is not kept,
    standard error, what is left of standard input or None).
    """
    close_in_child = []
    parent_ends = []
    terminal = None
    command = list(command)
    if case.stdout == "no-handle":
        if not launcher:
            raise SystemExit("cases.py: the case needs --launcher")
        command[-1:-1] = [launcher]

    with tempfile.TemporaryDirectory() as tmp:
        output_path = os.path.join(tmp, "output")
        with open(output_path, "wb"):
            pass

        stdin = subprocess.DEVNULL
        unread = None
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
        elif case.stdout == "file":
            stdout = os.open(output_path, os.O_WRONLY | os.O_TRUNC)
        elif case.stdout == "full":
            stdout = os.open("/dev/full", os.O_WRONLY)
        elif case.stdout == "read-only":
            stdout = os.open(output_path, os.O_RDONLY)
        elif case.stdout == "no-reader":
            reader, stdout = os.pipe()
            os.close(reader)
        elif case.stdout in ("terminal", "hung-up-terminal"):
            terminal, stdout = open_terminal()
            if case.stdout == "hung-up-terminal":
                os.close(terminal)
                terminal = None
        if stdout not in (subprocess.PIPE, None):
            parent_ends.append(stdout)
        stderr = subprocess.PIPE
        if "terminal" in (case.stdin, case.stderr):
            if case.stdout != "terminal":
                raise SystemExit("cases.py: only a terminal on standard output can be shared")
            stdin = stdout if case.stdin == "terminal" else stdin
            stderr = stdout if case.stderr == "terminal" else stderr
        # At a prompt the terminal is the program's controlling terminal, so
        # /dev/tty is this one too, never the caller's.
        session = case.stdin == "terminal"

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
            if session:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        deadline = time.monotonic() + TIMEOUT_SECONDS
        try:
            process = subprocess.Popen(
                command + list(case.args),
                stdin=stdin,
                stdout=stdout,
                stderr=stderr,
                env=env,
                start_new_session=session,
                preexec_fn=in_child,
            )
            if terminal is not None:
                # Only the program may hold the terminal's other end, or
                # reading ours would never see it closed.
                os.close(stdout)
                parent_ends.remove(stdout)
            try:
                out, err = process.communicate(timeout=deadline - time.monotonic())
            except subprocess.TimeoutExpired:
                if session:  # with whatever it started on the terminal
                    os.killpg(process.pid, signal.SIGKILL)
                else:
                    process.kill()
                process.communicate()
                message = f"cases.py: the program did not end within {TIMEOUT_SECONDS} s"
                if case.stdin == "terminal":
                    seen = read_terminal(terminal, time.monotonic() + 2)
                    if windows:
                        seen = CONSOLE_CONTROL.sub(b"", seen)
                    message += ": does it wait for input that is never typed? Its terminal got "
                    message += f"[{seen.hex(' ')}]" if seen else "nothing"
                raise SystemExit(message)
            if case.stdout == "file":
                with open(output_path, "rb") as f:
                    out = f.read()
            elif terminal is not None:
                out = read_terminal(terminal, deadline)
                if windows:
                    out = CONSOLE_CONTROL.sub(b"", out)
            if case.stdin == "unread-data":
                unread = os.read(stdin, len(UNREAD_INPUT) + 1)
            return process.returncode, out, err, unread
        finally:
            for fd in parent_ends:
                os.close(fd)
            if terminal is not None:
                os.close(terminal)


def check(case, command, windows, launcher):
    """Runs the program under the case's condition; returns a list of problems."""
    newline = b"\r\n" if windows else b"\n"
    expected_output = b"1" + newline + b"2" + newline
    status, out, err, unread = run(case, command, windows, launcher)
    problems = []
    want = expected_status(case, windows)
    if status != want:
        problems.append(f"status: expected {describe_status(want)}, got {describe_status(status)}")
    if err:
        problems.append(f"standard error: expected nothing, got {err!r}")
    if case.stdout in WRITABLE and out != expected_output:
        where = "standard output"
        if case.stderr == "terminal":
            where = "the terminal of standard output and error"
        problems.append(f"{where}: expected [{expected_output.hex(' ')}], got [{out.hex(' ')}]")
    if case.stdin == "unread-data" and unread != UNREAD_INPUT:
        problems.append(f"standard input was read: {unread!r} left of {UNREAD_INPUT!r}")
    return problems


def probe(path, command, launcher):
    """Runs a probe under each failure case's condition and records its status.

    The probe writes one byte with the system's own call and exits 0 when the
    write succeeded, 1 when it failed and 2 when it had no handle to write to.
    A condition in which the write succeeds is one the emulator cannot
    reproduce, so no program could be seen to fail there.
    """
    seen = {}
    for name, case in CASES.items():
        if case.stdout in WRITABLE or not applies(case, True):
            continue
        # Only the condition of standard output matters to the probe.
        condition = Case(stdout=case.stdout, sigpipe=case.sigpipe)
        try:
            status = run(condition, command, True, launcher)[0]
        except CannotMake as reason:
            # The case itself says so when it runs.
            print(f"{name}: not probed: {reason}")
            continue
        if status not in (0, 1, 2):
            print(f"probe under {name}: unexpected {describe_status(status)}")
            return 1
        seen[name] = status
        print(f"{name}: {('the write succeeds', 'the write fails', 'no handle')[status]}")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(seen, f, indent=1, sort_keys=True)
    return 0


def skip(reason):
    """Skips the case with REASON, or fails it where every case must run."""
    if os.environ.get("ONETWO_SKIP_IS_FAILURE") == "1":
        print(f"failed: the case cannot run here, and ONETWO_SKIP_IS_FAILURE=1 counts that as a failure: {reason}")
        return 1
    print(f"skipped: {reason}")
    return SKIPPED


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.strip(), add_help=False)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--windows", action="store_true")
    parser.add_argument("--launcher")
    parser.add_argument("--probed")
    parser.add_argument("--probe")
    parser.add_argument("case", nargs="?")
    if "--" in argv:
        split = argv.index("--")
        argv, command = argv[:split], argv[split + 1 :]
    else:
        command = []
    options = parser.parse_args(argv)

    if options.list:
        print("\n".join(name for name, case in CASES.items() if applies(case, options.windows)))
        return 0
    if not command:
        parser.error("no COMMAND after --")
    if options.probe:
        return probe(options.probe, command, options.launcher)
    if options.case not in CASES:
        parser.error(f"unknown case {options.case!r}")

    case = CASES[options.case]
    if options.probed and case.stdout not in WRITABLE:
        with open(options.probed, encoding="utf-8") as f:
            if json.load(f).get(options.case) == 0:
                return skip("under this Wine a write to this standard output succeeds (probed)")
    try:
        problems = check(case, command, options.windows, options.launcher)
    except CannotMake as reason:
        return skip(str(reason))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
