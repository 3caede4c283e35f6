#!/usr/bin/env python3
"""Writes, into a release's directory, the manifests by which winget and
Scoop install its Windows files from where the release is published:

    write-manifests.py DIR URL VERSION DATE HOMEPAGE BUG_ADDRESS

DIR holds the release's files (onetwo-VERSION-Windows-x86.msi, -x64.msi and
the two zips) as they ship, signed where the release is; URL is where
releases are published, each under URL/VERSION/ (tools/publish's layout);
DATE the release's day (YYYY-MM-DD); HOMEPAGE and BUG_ADDRESS may be empty.
It writes:

  onetwo.onetwo.yaml                 winget's version manifest
  onetwo.onetwo.installer.yaml       winget's installer manifest: each MSI
  onetwo.onetwo.locale.en-US.yaml    winget's default locale manifest
  onetwo.json                        Scoop's manifest: each zip

winget's are of its schema 1.6.0, the multi-file form that its community
repository takes. The identifier is onetwo.onetwo, the project as its own
publisher: winget follows a package from version to version by it, so it
never changes with who makes the release. Each MSI's ProductCode,
UpgradeCode and Manufacturer are read from the MSI's own Property table
(msiinfo), never from the settings that made it, and each file's SHA-256
from the file. winget's URLs must be http(s): a bug address that is an
e-mail address is left out of PublisherSupportUrl, which takes no mailto:.
Every string is written as a JSON string, which YAML reads as the same
text, so that no value is taken for a number, a date or a key.
"""
import hashlib
import json
import os
import re
import subprocess
import sys
import zipfile

IDENTIFIER = "onetwo.onetwo"
MANIFEST_VERSION = "1.6.0"
LICENSE = "MIT"
DESCRIPTION = "Writes the line 1 and then the line 2 to standard output."
# winget's Architecture, Scoop's, and the MSI summary's Template platform.
MACHINES = (("x86", "32bit"), ("x64", "64bit"))


def fail(what):
    sys.exit(f"write-manifests: {what}")


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def msi_properties(path):
    try:
        table = subprocess.run(["msiinfo", "export", path, "Property"], check=True,
                               capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError) as e:
        fail(f"msiinfo cannot read the Property table of {path}: {e}")
    properties = {}
    # Two header lines (names, types) and the table's name, then one row a line.
    for line in table.replace("\r", "").split("\n")[3:]:
        if "\t" in line:
            name, value = line.split("\t", 1)
            properties[name] = value
    for name in ("ProductCode", "UpgradeCode", "Manufacturer", "ProductName", "ProductVersion"):
        if not properties.get(name):
            fail(f"{path} has no {name} in its Property table")
    return properties


def zip_top(path):
    with zipfile.ZipFile(path) as z:
        tops = {name.split("/", 1)[0] for name in z.namelist()}
        if len(tops) != 1 or not any(n.endswith("/onetwo.exe") for n in z.namelist()):
            fail(f"{path} does not hold one top folder with onetwo.exe in it")
        return tops.pop()


def yaml_lines(pairs, indent):
    """PAIRS, a mapping as (key, value) pairs, each value a string, a list
    of strings or a list of such mappings, as YAML lines at INDENT, a
    sequence at its key's indent; every string a JSON string."""
    lines = []
    for key, value in pairs:
        pad = " " * indent
        if isinstance(value, str):
            lines.append(f"{pad}{key}: {json.dumps(value)}")
            continue
        lines.append(f"{pad}{key}:")
        for item in value:
            if isinstance(item, str):
                lines.append(f"{pad}- {json.dumps(item)}")
            else:
                # The item's first key on the dash's line, the rest below it.
                item_lines = yaml_lines(item, indent + 2)
                lines.append(f"{pad}- {item_lines[0][indent + 2:]}")
                lines.extend(item_lines[1:])
    return lines


def yaml(schema, pairs):
    head = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{schema}.{MANIFEST_VERSION}.schema.json"
    return "\n".join([head, ""] + yaml_lines(pairs, 0)) + "\n"


def main():
    if len(sys.argv) != 7:
        sys.exit("usage: write-manifests.py DIR URL VERSION DATE HOMEPAGE BUG_ADDRESS")
    directory, url, version, date, homepage, bug = sys.argv[1:]
    url = url.rstrip("/")
    if not re.fullmatch(r"[Hh][Tt][Tt][Pp][Ss]?://[^\s$]+", url):
        fail(f"the release URL '{url}' is not an http(s) URL, which winget and Scoop fetch")
    if not re.fullmatch(r"[0-9]+\.[0-9]+\.[0-9]+", version):
        fail(f"VERSION '{version}' is not X.Y.Z")
    base = f"{url}/{version}"

    installers = []
    scoop_machines = {}
    autoupdate_machines = {}
    publisher = None
    for machine, bits in MACHINES:
        msi = f"onetwo-{version}-Windows-{machine}.msi"
        zip_name = f"onetwo-{version}-Windows-{machine}.zip"
        for name in (msi, zip_name):
            if not os.path.isfile(os.path.join(directory, name)):
                fail(f"{directory} holds no {name}")
        properties = msi_properties(os.path.join(directory, msi))
        if publisher not in (None, properties["Manufacturer"]):
            fail(f"the MSIs name two publishers: {publisher}, {properties['Manufacturer']}")
        publisher = properties["Manufacturer"]
        installers.append([
            ("Architecture", machine),
            ("InstallerUrl", f"{base}/{msi}"),
            ("InstallerSha256", sha256(os.path.join(directory, msi)).upper()),
            ("ProductCode", properties["ProductCode"]),
            ("AppsAndFeaturesEntries", [[
                ("DisplayName", properties["ProductName"]),
                ("Publisher", properties["Manufacturer"]),
                ("DisplayVersion", properties["ProductVersion"]),
                ("ProductCode", properties["ProductCode"]),
                ("UpgradeCode", properties["UpgradeCode"]),
            ]]),
        ])
        top = zip_top(os.path.join(directory, zip_name))
        scoop_machines[bits] = {
            "url": f"{base}/{zip_name}",
            "hash": sha256(os.path.join(directory, zip_name)),
            "extract_dir": top,
        }
        autoupdate_machines[bits] = {
            "url": f"{url}/$version/onetwo-$version-Windows-{machine}.zip",
            "extract_dir": top.replace(version, "$version"),
        }

    files = {}
    files[f"{IDENTIFIER}.yaml"] = yaml("version", [
        ("PackageIdentifier", IDENTIFIER),
        ("PackageVersion", version),
        ("DefaultLocale", "en-US"),
        ("ManifestType", "version"),
        ("ManifestVersion", MANIFEST_VERSION),
    ])
    files[f"{IDENTIFIER}.installer.yaml"] = yaml("installer", [
        ("PackageIdentifier", IDENTIFIER),
        ("PackageVersion", version),
        # Per machine, as the MSI installs; winget runs it with msiexec's
        # own silent switches, /quiet /norestart, and needs none of its own.
        ("InstallerType", "wix"),
        ("Scope", "machine"),
        ("UpgradeBehavior", "install"),
        ("Commands", ["onetwo"]),
        ("ReleaseDate", date),
        ("Installers", installers),
        ("ManifestType", "installer"),
        ("ManifestVersion", MANIFEST_VERSION),
    ])
    locale = [
        ("PackageIdentifier", IDENTIFIER),
        ("PackageVersion", version),
        ("PackageLocale", "en-US"),
        ("Publisher", publisher),
    ]
    http = re.compile(r"[Hh][Tt][Tt][Pp][Ss]?://.+")
    if homepage:
        locale.append(("PublisherUrl", homepage))
    if bug and http.fullmatch(bug):
        locale.append(("PublisherSupportUrl", bug))
    locale += [("PackageName", "onetwo")]
    if homepage:
        locale.append(("PackageUrl", homepage))
    locale += [
        ("License", LICENSE),
        ("ShortDescription", DESCRIPTION),
        ("Moniker", "onetwo"),
        ("ManifestType", "defaultLocale"),
        ("ManifestVersion", MANIFEST_VERSION),
    ]
    files[f"{IDENTIFIER}.locale.en-US.yaml"] = yaml("defaultLocale", locale)

    scoop = {"version": version, "description": DESCRIPTION}
    if homepage:
        scoop["homepage"] = homepage
    scoop.update({
        "license": LICENSE,
        "architecture": scoop_machines,
        "bin": "onetwo.exe",
        # The published tree's index of URL/ lists each version's folder,
        # and the last one listed is taken. A server that lists by name
        # puts 1.0.10 before 1.0.9: HACKING says so.
        "checkver": {"url": f"{url}/", "regex": r'href="(\d+\.\d+\.\d+)/"', "reverse": True},
        "autoupdate": {
            "architecture": autoupdate_machines,
            "hash": {"url": "$baseurl/SHA256SUMS", "regex": r"$sha256\s+$basename"},
        },
    })
    files["onetwo.json"] = json.dumps(scoop, indent=4) + "\n"

    for name, text in files.items():
        with open(os.path.join(directory, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"write-manifests: {name}")


main()
