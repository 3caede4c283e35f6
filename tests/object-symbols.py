#!/usr/bin/env python3
"""What the program's own code calls, read from its object files, and what
its main takes, read from its sources.

    object-symbols.py --sources DIR NM OBJECT...

Lists each object's undefined symbols with NM (`nm -u`; the toolchain's own
for MinGW-w64) and requires that each names something its source file uses
(SOURCES below) or something the toolchain adds to every such object
(ADDED). Another symbol fails the check, named with its object: a call to
fopen, getenv or read shows here even when nothing it returns is used, so
this is what holds that the program's own code opens no file and reads no
input and no environment, on every platform, Windows included.

No symbol shows the parameters of main, the third of which is the
environment: so the sources in DIR (src/) are read too, with their comments
and strings left out, and the name main must occur in them once, as main.cpp's
`int main()`, which takes none. (A macro that names it, or a declarator
in parentheses, names it a second time, or not in that form, and fails.)

The object's format is read from its first bytes: ELF, or COFF for x86 (where
every C name has one more leading underscore) or x64.
Exit status: 0 passed, 1 failed, 2 usage.
"""

import os
import re
import subprocess
import sys

# main's definition, the one place its name may occur in the sources.
MAIN = re.compile(r"\bint\s+(?P<name>main)\s*\(\s*(void\s*)?\)\s*\{")

# What each source file uses from outside itself, by the source's name.
SOURCES = {
    # The two printers, by their C++ names, and C's stdio to flush, look at
    # and close standard output.
    "main.cpp": {"_Z6print1v", "_Z6print2v", "fflush", "ferror", "fclose", "stdout"},
    "print1.cpp": {"puts"},
    "print2.cpp": {"puts"},
    # The Windows version resource and manifest: data, no code.
    "onetwo.rc": set(),
}

# What the toolchain adds, by object format, each with why. The program has
# no object with a constructor or destructor and throws nothing, so the C++
# runtime adds nothing.
ADDED = {
    "ELF": {
        # The stack protector's handler, and the canary where a machine keeps
        # it in a global rather than beside the thread.
        "__stack_chk_fail": "stack protector",
        "__stack_chk_guard": "stack protector",
        # 32-bit ARM's position-independent code finds its data through the
        # global offset table, which the linker makes.
        "_GLOBAL_OFFSET_TABLE_": "position-independent code",
        # 32-bit ARM's unwind tables name the personality routine of each
        # C++ function that may unwind, where exceptions are on (the glibc
        # builds; musl's are built without).
        "__aeabi_unwind_cpp_pr0": "unwind tables",
    },
    "COFF": {
        # GCC calls it at the start of main to run the constructors, where
        # the start files do not.
        "__main": "GCC on Windows",
        "__stack_chk_fail": "stack protector",
        "__stack_chk_guard": "stack protector",
    },
}
# AddressSanitizer's and UndefinedBehaviorSanitizer's instrumentation calls
# into their runtimes: their entry points, not the C library.
ADDED_PREFIXES = {"ELF": ("__asan_", "__ubsan_"), "COFF": ()}

# MinGW-w64's stdout is the C runtime's table of streams, __acrt_iob_func(1).
# (stdin is the same function: reading it would take a call such as fread
# or getchar, which shows by its own name.)
COFF_FORMS = {"__acrt_iob_func": "stdout"}
# A function that MinGW-w64's headers declare as imported from a DLL is
# called through its pointer in the import table.
IMPORTED = "__imp_"

COFF_MACHINES = {0x014C: "x86", 0x8664: "x64"}


def object_format(path):
    with open(path, "rb") as f:
        start = f.read(4)
    if start == b"\x7fELF":
        return "ELF", None
    machine = int.from_bytes(start[:2], "little") if len(start) >= 2 else None
    if machine in COFF_MACHINES:
        return "COFF", COFF_MACHINES[machine]
    raise SystemExit(f"object-symbols.py: {path}: neither ELF nor COFF for x86 or x64")


def source_of(path):
    """The source file an object was compiled from: main.cpp.o is main.cpp's."""
    return re.sub(r"\.(o|obj|res)$", "", os.path.basename(path))


def undefined(nm, path):
    done = subprocess.run([nm, "-u", path], capture_output=True, text=True,
                          env=dict(os.environ, LC_ALL="C"))
    if done.returncode != 0:
        raise SystemExit(f"object-symbols.py: {nm} -u {path}: {done.stderr.strip()}")
    return [line.split()[-1] for line in done.stdout.splitlines() if line.strip()]


def as_used(symbol, kind, machine):
    """The name the source uses for an object's symbol."""
    name = symbol
    if kind == "COFF":
        if name.startswith(IMPORTED):
            name = name[len(IMPORTED):]
        if machine == "x86" and name.startswith("_"):
            name = name[1:]
        name = COFF_FORMS.get(name, name)
    return name


def check(nm, path):
    source = source_of(path)
    if source not in SOURCES:
        return [f"{path}: no list of what {source} may use: add it to SOURCES"], []
    kind, machine = object_format(path)
    allowed = SOURCES[source]
    problems, symbols = [], undefined(nm, path)
    for symbol in symbols:
        name = as_used(symbol, kind, machine)
        if name in allowed or name in ADDED[kind] or name.startswith(ADDED_PREFIXES[kind]):
            continue
        problems.append(f"{os.path.basename(path)}: {symbol}: not among what {source} uses "
                        f"({', '.join(sorted(allowed)) or 'nothing'}) or the toolchain adds")
    return problems, symbols


def code_of(text):
    """C++ text with its comments and its string and character literals
    blanked out, so that a name in them is not taken for one in the code."""
    token = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
    return token.sub(lambda match: " " * len(match.group(0)), text)


def check_main(directory):
    """Problems with where the name main occurs in the sources of DIRECTORY."""
    problems, found = [], []
    for name in sorted(os.listdir(directory)):
        if not name.endswith((".cpp", ".hpp")):
            continue
        with open(os.path.join(directory, name), encoding="utf-8") as f:
            code = code_of(f.read())
        definitions = {match.start("name") for match in MAIN.finditer(code)}
        for match in re.finditer(r"\bmain\b", code):
            line = code.count("\n", 0, match.start()) + 1
            found.append((name, line, match.start() in definitions))
    if not found:
        problems.append(f"{directory}: no main in the sources")
    for name, line, definition in found:
        if len(found) > 1 or name != "main.cpp" or not definition:
            problems.append(f"{name}:{line}: main where only main.cpp's 'int main()' may name it, "
                            "which takes no parameters (neither arguments nor the environment)")
    return problems


def main(argv):
    if len(argv) < 4 or argv[0] != "--sources":
        print(__doc__.strip(), file=sys.stderr)
        return 2
    sources, nm, objects = argv[1], argv[2], argv[3:]
    problems = check_main(sources)
    if not problems:
        print(f"{sources}: main takes no parameters, and nothing else names it")
    for path in objects:
        found, symbols = check(nm, path)
        problems += found
        if not found:
            print(f"{os.path.basename(path)}: {' '.join(symbols) or 'no undefined symbol'}")
    seen = {source_of(path) for path in objects}
    for source in sorted(SOURCES):
        if source.endswith(".cpp") and source not in seen:
            problems.append(f"no object of {source} among those given")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
