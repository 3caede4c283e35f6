#!/usr/bin/env python3
"""Reads the version resource and the application manifest back from the
built Windows exe and checks them.

    exe-resources.py --windres WINDRES --version X.Y.Z --description TEXT
                     --license LICENSE EXE

windres decompiles the exe's resources to resource script; the version
numbers and strings must be the project's, the copyright the one in LICENSE,
and the manifest, resource 1 of
type 24 (the one Windows reads at start), must ask for the caller's rights
and name every Windows from Vista on as supported.
Exit status: 0 passed, 1 failed, 2 usage.
"""

import argparse
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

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


def rc_string(literal):
    """The text of a resource script string: "" is a quote, \\n a newline."""
    body = literal[1:-1].replace('""', '"')
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "r": "\r"}.get(m[1], m[1]), body)


def resources(script):
    """{(name, type): body} for each resource in a decompiled script."""
    found = {}
    pattern = r"^(\S+)[ \t]+(\S+)[ \t]*(?:/\*.*?\*/)?[ \t]*\n(.*?)^END$"
    for match in re.finditer(pattern, script, re.M | re.S):
        found[(match[1], match[2])] = match[3]
    return found


def copyright_line(license_path):
    with open(license_path, encoding="utf-8") as license_file:
        for line in license_file:
            if line.startswith("Copyright (c) "):
                return line.rstrip("\n")
    raise SystemExit(f"exe-resources.py: {license_path} has no copyright line")


def check_version(body, version, description, legal_copyright):
    problems = []
    numbers = [int(n) for n in version.split(".")]
    numbers += [0] * (4 - len(numbers))
    for field in ("FILEVERSION", "PRODUCTVERSION"):
        match = re.search(rf"^\s*{field}\s+(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*$", body, re.M)
        seen = [int(n) for n in match.groups()] if match else None
        if seen != numbers:
            problems.append(f"{field}: expected {numbers}, got {seen}")
    strings = re.findall(r'VALUE\s+"(\w+)",\s*("(?:[^"]|"")*")\s*$', body, re.M)
    values = {key: rc_string(value) for key, value in strings}
    wanted = {
        "FileVersion": version,
        "ProductVersion": version,
        "ProductName": "onetwo",
        "FileDescription": description,
        "LegalCopyright": legal_copyright,
        "OriginalFilename": "onetwo.exe",
    }
    for key, value in wanted.items():
        if values.get(key) != value:
            problems.append(f"version string {key}: expected {value!r}, got {values.get(key)!r}")
    if not re.search(r'VALUE\s+"Translation",\s*0x409,\s*1200\s*$', body, re.M):
        problems.append("version resource: no Translation 0x409, 1200 for its strings")
    return problems


def check_manifest(body):
    lines = re.findall(r'^\s*("(?:[^"]|"")*")\s*$', body, re.M)
    text = "".join(rc_string(line) for line in lines)
    try:
        root = ET.fromstring(text.encode())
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


def main(argv):
    parser = argparse.ArgumentParser(usage=__doc__.strip())
    parser.add_argument("--windres", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--license", required=True)
    parser.add_argument("exe")
    options = parser.parse_args(argv)

    command = [options.windres, "-i", options.exe, "-O", "rc"]
    script = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    found = resources(script)
    problems = []
    if ("1", "VERSIONINFO") in found:
        problems += check_version(found[("1", "VERSIONINFO")], options.version, options.description,
                                  copyright_line(options.license))
    else:
        problems.append("no version resource (1 VERSIONINFO)")
    if ("1", "24") in found:
        problems += check_manifest(found[("1", "24")])
    else:
        problems.append("no application manifest (resource 1 of type 24)")
    extra = sorted(set(found) - {("1", "VERSIONINFO"), ("1", "24")})
    if extra:
        problems.append(f"unexpected resources: {extra}")
    for problem in problems:
        print(problem)
    if not problems:
        print(f"version {options.version} and the manifest read back from {options.exe}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
