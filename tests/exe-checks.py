#!/usr/bin/env python3
"""Reads the Windows exe as structured data with pefile and checks it.

    exe-checks.py resources --version X.Y.Z --license LICENSE EXE [--member NAME]
    exe-checks.py hardening --machine MACHINE [--objdump OBJDUMP] EXE [--member NAME]

EXE is the exe itself or, with --member, a zip that holds it under NAME, so
the same checks read what ships.

resources: the version resource must carry the project's version numbers and
strings (the description as DESCRIPTION below writes it down, not as the
build says it), the copyright of LICENSE, flags for a plain release application for
Windows NT, and its strings in the table that its Translation names; the
manifest (resource 1 of type RT_MANIFEST, the one Windows reads at start)
must ask for the caller's rights and name every Windows from Vista on as
supported; the exe holds no other resource; and its header's image version
is the project's major and minor version.

hardening: the header, versions, flags, relocations, sections, exception
handling and imports that MACHINES below gives for MACHINE; the x86 row also
disassembles the exe with OBJDUMP.

Exit status: 0 passed, 1 failed, 2 usage.
"""

import argparse
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import pefile

# --- resources ---------------------------------------------------------------

RT_VERSION = pefile.RESOURCE_TYPE["RT_VERSION"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]
# windres gives each resource US English unless told otherwise; Windows finds
# resource 1 in any language, so neutral is as good.
RESOURCE_LANGUAGES = {0x0000, 0x0409}

# The one language and code page of the strings: US English, Unicode.
TRANSLATION = (0x0409, 1200)

VS_FFI_SIGNATURE = 0xFEEF04BD
VS_FFI_STRUCVERSION = 0x00010000
VS_FFI_FILEFLAGSMASK = 0x3F
FILE_FLAGS = {0x01: "VS_FF_DEBUG", 0x02: "VS_FF_PRERELEASE", 0x04: "VS_FF_PATCHED",
              0x08: "VS_FF_PRIVATEBUILD", 0x10: "VS_FF_INFOINFERRED",
              0x20: "VS_FF_SPECIALBUILD"}
VOS_NT_WINDOWS32 = 0x00040004
VFT_APP = 0x1
VFT2_UNKNOWN = 0x0

# The compatibility GUIDs Windows defines for each version.
SUPPORTED_OS = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}": "Windows Vista",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def entry_key(entry):
    """A resource directory entry's number, or its name as text."""
    return entry.name.decode() if entry.name is not None else entry.id


def resource_leaves(pe):
    """{(type, name, language): data entry} for every resource in the exe."""
    leaves = {}
    root = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in root.entries if root else []:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                leaves[(entry_key(kind), entry_key(name), language.id)] = language.data.struct
    return leaves


def find_resource(leaves, kind, what):
    """The data of resource 1 of this type, in one accepted language."""
    found = [(key[2], data) for key, data in leaves.items() if key[:2] == (kind, 1)]
    if len(found) != 1:
        return None, [f"{what}: expected resource 1 once, in one language; found {len(found)}"]
    language, data = found[0]
    if language not in RESOURCE_LANGUAGES:
        return None, [f"{what}: language {language:#06x}, expected one of"
                      f" {sorted(hex(n) for n in RESOURCE_LANGUAGES)}"]
    return data, []


def copyright_line(license_path):
    with open(license_path, encoding="utf-8") as license_file:
        for line in license_file:
            if line.startswith("Copyright (c) "):
                return line.rstrip("\n")
    raise SystemExit(f"exe-checks.py: {license_path} has no copyright line")


def check_fixed_info(fixed, version):
    major, minor, patch = (int(n) for n in version.split("."))
    problems = []
    expected = {
        "Signature": VS_FFI_SIGNATURE,
        "StrucVersion": VS_FFI_STRUCVERSION,
        # Windows' four numbers; the fourth, a build number, is unused.
        "FileVersionMS": major << 16 | minor, "FileVersionLS": patch << 16,
        "ProductVersionMS": major << 16 | minor, "ProductVersionLS": patch << 16,
        "FileFlagsMask": VS_FFI_FILEFLAGSMASK,
        "FileOS": VOS_NT_WINDOWS32,
        "FileType": VFT_APP,
        "FileSubtype": VFT2_UNKNOWN,
    }
    for field, value in expected.items():
        if getattr(fixed, field) != value:
            problems.append(f"version {field}: expected {value:#x}, got {getattr(fixed, field):#x}")
    # A release: no debug, prerelease, patched or private build.
    flags = fixed.FileFlags
    if flags:
        names = [name for bit, name in FILE_FLAGS.items() if flags & bit] or [hex(flags)]
        problems.append(f"version FileFlags: expected 0, got {flags:#x} ({' | '.join(names)})")
    return problems


def beyond_first_child(block, child):
    """How many bytes a version block holds past its first child. pefile may
    stop reading a block after its first string table or Var, so this is how
    a second one shows."""
    def align(n):
        return (n + 3) & ~3
    header = align(block.sizeof() + 2 * (len(block.Key) + 1))
    return align(block.Length) - align(header + child.Length)


# What Explorer shows as the file's description, under Properties, Details.
DESCRIPTION = "Writes the line 1 and then the line 2"


def check_version(pe, version, legal_copyright):
    if len(getattr(pe, "VS_FIXEDFILEINFO", [])) != 1 or len(getattr(pe, "FileInfo", [])) != 1:
        return ["version resource: pefile read no single VS_VERSIONINFO from it"]
    problems = check_fixed_info(pe.VS_FIXEDFILEINFO[0], version)

    blocks = {}
    for block in pe.FileInfo[0]:
        blocks.setdefault(block.Key.decode(), []).append(block)
    counts = sorted((key, len(found)) for key, found in blocks.items())
    if counts != [("StringFileInfo", 1), ("VarFileInfo", 1)]:
        return problems + [f"version resource: expected one StringFileInfo and one VarFileInfo,"
                           f" got {counts}"]

    # The language and code page that Explorer looks the strings up under.
    variables = getattr(blocks["VarFileInfo"][0], "Var", [])
    # pefile keeps a Var's last pair only, so its length in bytes says how many.
    pairs = [([k.decode() for k in var.entry], var.ValueLength // 4)
             for var in variables if hasattr(var, "entry")]
    if len(variables) != 1 or pairs != [(["Translation"], 1)]:
        return problems + [f"version VarFileInfo: expected one Translation of one pair,"
                           f" got (names, pairs) {pairs}"]
    extra = beyond_first_child(blocks["VarFileInfo"][0], variables[0])
    if extra:
        return problems + [f"version VarFileInfo: {extra} bytes after its Translation,"
                           " as of another Var"]
    translation = tuple(int(word, 16) for word in variables[0].entry[b"Translation"].split())
    if translation != TRANSLATION:
        problems.append(f"version Translation: expected {TRANSLATION[0]:#06x}, {TRANSLATION[1]},"
                        f" got {translation[0]:#06x}, {translation[1]}")

    tables = getattr(blocks["StringFileInfo"][0], "StringTable", [])
    if len(tables) != 1:
        return problems + [f"version StringFileInfo: expected one string table, got {len(tables)}"]
    extra = beyond_first_child(blocks["StringFileInfo"][0], tables[0])
    if extra:
        return problems + [f"version StringFileInfo: {extra} bytes after its string table,"
                           " as of another table"]
    key = tables[0].LangID.decode()
    if key.upper() != f"{translation[0]:04X}{translation[1]:04X}":
        problems.append(f"version string table {key} is not under the Translation's language"
                        f" and code page {translation[0]:04X}{translation[1]:04X}:"
                        " Windows shows none of it")

    values = {k.decode(): v.decode() for k, v in tables[0].entries.items()}
    wanted = {
        "FileVersion": version,
        "ProductVersion": version,
        "ProductName": "onetwo",
        "InternalName": "onetwo",
        "FileDescription": DESCRIPTION,
        "LegalCopyright": legal_copyright,
        "OriginalFilename": "onetwo.exe",
    }
    for name, value in wanted.items():
        if values.get(name) != value:
            problems.append(f"version string {name}: expected {value!r}, got {values.get(name)!r}")
    return problems


def check_manifest(text):
    try:
        root = ET.fromstring(text)
    except ET.ParseError as error:
        return [f"manifest: not well-formed XML: {error}"]
    problems = []
    if root.tag != ASM_V1 + "assembly":
        problems.append(f"manifest: root element is {root.tag}")
    path = ("trustInfo", "security", "requestedPrivileges", "requestedExecutionLevel")
    levels = root.findall("/".join(ASM_V3 + step for step in path))
    seen = [(e.get("level"), e.get("uiAccess")) for e in levels]
    if seen != [("asInvoker", "false")]:
        problems.append(
            "manifest: requestedExecutionLevel (level, uiAccess):"
            f" expected [('asInvoker', 'false')], got {seen}"
        )
    path = ("compatibility", "application", "supportedOS")
    ids = [e.get("Id") for e in root.findall("/".join(COMPATIBILITY + step for step in path))]
    for guid, name in SUPPORTED_OS.items():
        if guid not in ids:
            problems.append(f"manifest: {name} is not among the supported systems ({guid})")
    for guid in ids:
        if guid not in SUPPORTED_OS:
            problems.append(f"manifest: unknown supportedOS {guid}")
    return problems


def check_resources(pe, options):
    leaves = resource_leaves(pe)
    problems = []
    data, found = find_resource(leaves, RT_VERSION, "version resource")
    problems += found
    if data is not None:
        problems += check_version(pe, options.version, copyright_line(options.license))
    data, found = find_resource(leaves, RT_MANIFEST, "manifest")
    problems += found
    if data is not None:
        problems += check_manifest(pe.get_data(data.OffsetToData, data.Size))
    extra = sorted(str(key) for key in leaves if key[:2] not in {(RT_VERSION, 1), (RT_MANIFEST, 1)})
    if extra:
        problems.append(f"unexpected resources (type, name, language): {', '.join(extra)}")
    image_version = header_version("ImageVersion")(pe, options)
    wanted = ".".join(options.version.split(".")[:2])
    if image_version != wanted:
        problems.append(f"image version: expected {wanted}, got {image_version}")
    return problems, f"version {options.version} and the manifest"


# --- hardening ---------------------------------------------------------------


def dll_characteristic(flag):
    return lambda pe, _: getattr(pe.OPTIONAL_HEADER, "IMAGE_DLLCHARACTERISTICS_" + flag)


def header_version(field):
    """A version pair of the optional header, as "major.minor"."""
    return lambda pe, _: (f"{getattr(pe.OPTIONAL_HEADER, 'Major' + field)}"
                          f".{getattr(pe.OPTIONAL_HEADER, 'Minor' + field)}")


def imported_dlls(pe, _):
    """Every DLL the exe names, loaded at start or delayed, in lower case."""
    entries = (getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])
               + getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", []))
    return sorted({entry.dll.decode().lower() for entry in entries})


def base_relocations(pe, _):
    """How many addresses the loader fixes up when it moves the image."""
    absolute = pefile.RELOCATION_TYPE["IMAGE_REL_BASED_ABSOLUTE"]  # padding, fixes nothing
    blocks = getattr(pe, "DIRECTORY_ENTRY_BASERELOC", [])
    return sum(1 for block in blocks for entry in block.entries if entry.type != absolute)


def writable_and_executable(pe, _):
    return [section.Name.rstrip(b"\0").decode() for section in pe.sections
            if section.IMAGE_SCN_MEM_WRITE and section.IMAGE_SCN_MEM_EXECUTE]


def safe_seh_handlers(pe, _):
    """How many handlers the load configuration's SafeSEH table lists."""
    config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
    return getattr(config.struct, "SEHandlerCount", 0) if config else 0


def seh_chain_accesses(_, options):
    """The instructions that read or write %fs:0, the head of a 32-bit
    thread's chain of SEH handlers, as objdump disassembles them: what
    registering a handler takes."""
    if not options.objdump:
        raise SystemExit("exe-checks.py: this machine's checks need --objdump")
    with tempfile.NamedTemporaryFile(suffix=".exe") as exe:
        exe.write(options.data)
        exe.flush()
        listing = subprocess.run([options.objdump, "--disassemble", "--no-show-raw-insn", exe.name],
                                 check=True, capture_output=True, text=True).stdout
    return [line.strip() for line in listing.splitlines() if re.search(r"%fs:0x0\b", line)]


# How each property is read from the exe, and how it is compared: "is" the
# value itself, "at least" a lower bound.
PROPERTIES = {
    "format": ("is", lambda pe, _: {pefile.OPTIONAL_HEADER_MAGIC_PE: "PE32",
                                     pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS: "PE32+"}
               .get(pe.OPTIONAL_HEADER.Magic, hex(pe.OPTIONAL_HEADER.Magic))),
    "machine": ("is", lambda pe, _: pefile.MACHINE_TYPE.get(pe.FILE_HEADER.Machine,
                                                             hex(pe.FILE_HEADER.Machine))),
    "subsystem": ("is", lambda pe, _: pefile.SUBSYSTEM_TYPE.get(pe.OPTIONAL_HEADER.Subsystem,
                                                                 pe.OPTIONAL_HEADER.Subsystem)),
    # The Windows it needs, as the manifest says: Vista, 6.0.
    "OS version": ("is", header_version("OperatingSystemVersion")),
    "subsystem version": ("is", header_version("SubsystemVersion")),
    # ASLR: the loader may move the image, which needs its relocations; a
    # 64-bit image may be put anywhere in the address space.
    "DYNAMIC_BASE": ("is", dll_characteristic("DYNAMIC_BASE")),
    "relocations stripped": ("is", lambda pe, _: pe.FILE_HEADER.IMAGE_FILE_RELOCS_STRIPPED),
    "base relocations": ("at least", base_relocations),
    "HIGH_ENTROPY_VA": ("is", dll_characteristic("HIGH_ENTROPY_VA")),
    # DEP: data pages are not executable, and no section asks to be both.
    "NX_COMPAT": ("is", dll_characteristic("NX_COMPAT")),
    "writable and executable sections": ("is", writable_and_executable),
    # A console program, so Terminal Services need not make a compatible
    # environment for it.
    "TERMINAL_SERVER_AWARE": ("is", dll_characteristic("TERMINAL_SERVER_AWARE")),
    # 32-bit SEH: no handler in the image may be called, and none is
    # registered, so no SafeSEH table is needed.
    "NO_SEH": ("is", dll_characteristic("NO_SEH")),
    # Control Flow Guard, which MinGW-w64's GCC cannot make: its absence is
    # stated, so a build that gains it shows.
    "GUARD_CF": ("is", dll_characteristic("GUARD_CF")),
    "SafeSEH handlers": ("is", safe_seh_handlers),
    "SEH chain accesses (%fs:0)": ("is", seh_chain_accesses),
    "imported DLLs": ("is", imported_dlls),
}

# What every Windows build must have: the Windows of its manifest, ASLR, DEP,
# and nothing to load beyond what every Windows has (the README names these
# DLLs).
COMMON = {
    "subsystem": "IMAGE_SUBSYSTEM_WINDOWS_CUI",
    "OS version": "6.0",
    "subsystem version": "6.0",
    "DYNAMIC_BASE": True,
    "relocations stripped": False,
    "base relocations": 1,
    "NX_COMPAT": True,
    "writable and executable sections": [],
    "TERMINAL_SERVER_AWARE": True,
    "GUARD_CF": False,
    "imported DLLs": ["kernel32.dll", "msvcrt.dll"],
}

# One row per machine that is built; a property a row leaves out is not checked.
MACHINES = {
    "x86": {"format": "PE32", "machine": "IMAGE_FILE_MACHINE_I386", **COMMON,
            "NO_SEH": True, "SafeSEH handlers": 0, "SEH chain accesses (%fs:0)": []},
    # x64 handles exceptions with the tables in .pdata, not a chain.
    "x64": {"format": "PE32+", "machine": "IMAGE_FILE_MACHINE_AMD64", **COMMON,
            "HIGH_ENTROPY_VA": True},
}


def check_hardening(pe, options):
    problems = []
    for name, expected in MACHINES[options.machine].items():
        comparison, read = PROPERTIES[name]
        seen = read(pe, options)
        if comparison == "is" and seen != expected:
            problems.append(f"{name}: expected {expected!r}, got {seen!r}")
        elif comparison == "at least" and seen < expected:
            problems.append(f"{name}: expected at least {expected!r}, got {seen!r}")
    return problems, f"the {options.machine} hardening"


# --- reading the exe ---------------------------------------------------------


def read_exe(path, member):
    """The exe's bytes and where they came from: a file, or a zip's member."""
    if member is None:
        with open(path, "rb") as exe:
            return exe.read(), path
    with zipfile.ZipFile(path) as archive:
        try:
            return archive.read(member), f"{path}:{member}"
        except KeyError:
            raise SystemExit(f"exe-checks.py: {path} has no member {member}") from None


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    commands = parser.add_subparsers(dest="command", required=True)
    resources = commands.add_parser("resources", help="the version resource and the manifest")
    resources.add_argument("--version", required=True)
    resources.add_argument("--license", required=True)
    resources.set_defaults(check=check_resources)
    hardening = commands.add_parser("hardening", help="the header, flags, sections and imports")
    hardening.add_argument("--machine", required=True, choices=sorted(MACHINES))
    hardening.add_argument("--objdump", help="the toolchain's objdump, to disassemble the exe")
    hardening.set_defaults(check=check_hardening)
    for command in (resources, hardening):
        command.add_argument("exe", help="the exe, or the zip that holds it")
        command.add_argument("--member", help="the exe's name inside the zip")
    options = parser.parse_args(argv)

    data, where = read_exe(options.exe, options.member)
    options.data = data
    try:
        pe = pefile.PE(data=data)
    except pefile.PEFormatError as error:
        print(f"{where}: not a PE image: {error}")
        return 1
    problems, what = options.check(pe, options)
    # pefile warns where the exe is malformed in a way it read past.
    problems += [f"pefile: {warning}" for warning in pe.get_warnings()]
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{what} read back from {where}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
