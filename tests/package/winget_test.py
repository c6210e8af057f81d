#!/usr/bin/env python3
"""The winget manifest set scripts/build-windows makes (packaging/winget/make_manifests.py), made here for the
built installer and checked as winget's manifest schemas 1.6.0 check it: every required field of the version,
installer, defaultLocale and locale manifests, the fields' types, patterns, lengths and values, no field the
schemas do not know; and, across the set, one identifier and version (the project's), the installer's SHA-256, the
product code the installer registers under, and the file names and folders winget-pkgs expects. A broken copy of
each manifest must fail the same check, so the check is seen to catch what it looks for.

usage: winget_test.py --generator SCRIPT --installer FILE --version VERSION --installer-script NSI"""
import argparse
import copy
import hashlib
import os
import re
import subprocess
import sys
import tempfile

import yaml

NUMBER = r"(0|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])"
IDENTIFIER = (r'^[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}(\.[^\.\s\\/:\*\?"<>\|\x01-\x1f]{1,32}){1,7}$', 1, 128)
VERSION = (r'^[^\\/:\*\?"<>\|\x01-\x1f]+$', 1, 128)
LOCALE = (r"^([a-zA-Z]{2,3}|[iI]-[a-zA-Z]+|[xX]-[a-zA-Z]{1,8})(-[a-zA-Z]{1,8})*$", 1, 20)
MANIFEST_VERSION = (r"^%s(\.%s){2}$" % (NUMBER, NUMBER), 1, 20)
OS_VERSION = (r"^%s(\.%s){0,3}$" % (NUMBER, NUMBER), 1, 24)
URL = (r"^([Hh][Tt][Tt][Pp][Ss]?)://.+$", 1, 2048)
SHA256 = (r"^[A-Fa-f0-9]{64}$", 64, 64)
TAG = (r"^\S+$", 1, 40)


def text(length_from, length_to):
    return (r"^[\s\S]*$", length_from, length_to)


def enum(*values):
    return ("enum", values)


# The fields of each kind of manifest: the pattern and lengths of a string, one of a set of values, or a list of
# such (with its most entries); "required" names those the schema requires.
COMMON = {"PackageIdentifier": IDENTIFIER, "PackageVersion": VERSION, "ManifestVersion": MANIFEST_VERSION}
APPS_AND_FEATURES_ENTRY = {
    "DisplayName": text(1, 256), "Publisher": text(1, 256), "DisplayVersion": text(1, 128),
    "ProductCode": text(1, 255), "UpgradeCode": text(1, 255),
    "InstallerType": enum("msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable"),
}
INSTALLER_TYPE = enum("msix", "msi", "appx", "exe", "zip", "inno", "nullsoft", "wix", "burn", "pwa", "portable")
INSTALLER_FIELDS = {
    "InstallerLocale": LOCALE, "MinimumOSVersion": OS_VERSION, "InstallerType": INSTALLER_TYPE,
    "Scope": enum("user", "machine"),
    "InstallModes": ("list", enum("interactive", "silent", "silentWithProgress"), 3),
    "UpgradeBehavior": enum("install", "uninstallPrevious", "deny"),
    "ProductCode": text(1, 255), "ReleaseDate": (r"^\d{4}-\d{2}-\d{2}$", 10, 10),
    "AppsAndFeaturesEntries": ("list", ("object", APPS_AND_FEATURES_ENTRY, ()), 128),
    "ElevationRequirement": enum("elevationRequired", "elevationProhibited", "elevatesSelf"),
}
INSTALLER_ENTRY = dict(INSTALLER_FIELDS, Architecture=enum("x86", "x64", "arm", "arm64", "neutral"),
                       InstallerUrl=URL, InstallerSha256=SHA256)
KINDS = {
    "version": (dict(COMMON, DefaultLocale=LOCALE, ManifestType=enum("version")),
                ("PackageIdentifier", "PackageVersion", "DefaultLocale", "ManifestType", "ManifestVersion")),
    "installer": (dict(COMMON, **INSTALLER_FIELDS, ManifestType=enum("installer"),
                       Installers=("list", ("object", INSTALLER_ENTRY, ("Architecture", "InstallerUrl",
                                                                          "InstallerSha256")), 1024)),
                  ("PackageIdentifier", "PackageVersion", "Installers", "ManifestType", "ManifestVersion")),
}
LOCALE_FIELDS = dict(COMMON, PackageLocale=LOCALE, Publisher=text(2, 256), PublisherUrl=URL, PackageName=text(2, 256),
                     PackageUrl=URL, License=text(3, 512), LicenseUrl=URL, Copyright=text(3, 512),
                     ShortDescription=text(3, 256), Description=text(3, 10000), Moniker=TAG,
                     Tags=("list", TAG, 16), ReleaseNotes=text(1, 10000))
KINDS["defaultLocale"] = (dict(LOCALE_FIELDS, ManifestType=enum("defaultLocale")),
                          ("PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName",
                           "License", "ShortDescription", "ManifestType", "ManifestVersion"))
KINDS["locale"] = (dict(LOCALE_FIELDS, ManifestType=enum("locale")),
                   ("PackageIdentifier", "PackageVersion", "PackageLocale", "ManifestType", "ManifestVersion"))


def problems_of(value, rule, where):
    """What is wrong with `value` by `rule`, as a list of lines."""
    if rule[0] == "enum":
        return [] if value in rule[1] else ["%s: %r is none of %s" % (where, value, ", ".join(rule[1]))]
    if rule[0] == "list":
        if not isinstance(value, list) or not value:
            return ["%s: not a list with entries" % where]
        found = ["%s: more than %d entries" % (where, rule[2])] if len(value) > rule[2] else []
        for index, entry in enumerate(value):
            found += problems_of(entry, rule[1], "%s[%d]" % (where, index))
        return found
    if rule[0] == "object":
        return fields_problems(value, rule[1], rule[2], where)
    pattern, shortest, longest = rule
    # A value YAML reads as a number or a date is no string: winget would refuse it.
    if not isinstance(value, str):
        return ["%s: %r is no string" % (where, value)]
    if not shortest <= len(value) <= longest or not re.match(pattern, value):
        return ["%s: %r does not match %s (%d to %d characters)" % (where, value, pattern, shortest, longest)]
    return []


def fields_problems(value, fields, required, where):
    if not isinstance(value, dict):
        return ["%s: not a mapping" % where]
    found = ["%s: %s is required" % (where, name) for name in required if name not in value]
    for name, item in value.items():
        if name not in fields:
            found.append("%s: %s is no field the schema knows" % (where, name))
        else:
            found += problems_of(item, fields[name], "%s.%s" % (where, name))
    return found


def set_problems(folder, installer_sha256, version):
    """Everything wrong with the manifest set in `folder`."""
    names = sorted(os.listdir(folder))
    documents = {}
    for name in names:
        with open(os.path.join(folder, name), encoding="utf-8") as source:
            documents[name] = yaml.safe_load(source)
    found = []
    kinds = {}
    for name, manifest in documents.items():
        kind = manifest.get("ManifestType") if isinstance(manifest, dict) else None
        if kind not in KINDS:
            found.append("%s: no manifest type winget knows (%r)" % (name, kind))
            continue
        kinds.setdefault(kind, []).append(name)
        fields, required = KINDS[kind]
        found += fields_problems(manifest, fields, required, name)
    for kind in ("version", "installer", "defaultLocale"):
        if len(kinds.get(kind, [])) != 1:
            found.append("the set holds %d %s manifests, not one" % (len(kinds.get(kind, [])), kind))
    if found:
        return found

    version_manifest = documents[kinds["version"][0]]
    identifier = version_manifest["PackageIdentifier"]
    for name, manifest in documents.items():
        for field in ("PackageIdentifier", "PackageVersion", "ManifestVersion"):
            if manifest[field] != version_manifest[field]:
                found.append("%s: %s %r differs from the version manifest's" % (name, field, manifest[field]))
    if version_manifest["PackageVersion"] != version:
        found.append("the package version %r is not the project's %r" % (version_manifest["PackageVersion"], version))
    default_locale = documents[kinds["defaultLocale"][0]]
    if default_locale["PackageLocale"] != version_manifest["DefaultLocale"]:
        found.append("the default locale manifest is %r, the version manifest names %r"
                     % (default_locale["PackageLocale"], version_manifest["DefaultLocale"]))
    expected_names = {identifier + ".yaml": "version", identifier + ".installer.yaml": "installer"}
    for name, manifest in documents.items():
        if manifest["ManifestType"] in ("defaultLocale", "locale"):
            expected_names["%s.locale.%s.yaml" % (identifier, manifest["PackageLocale"])] = manifest["ManifestType"]
    if sorted(expected_names) != names or any(documents[n]["ManifestType"] != k for n, k in expected_names.items()):
        found.append("the files are %s, winget-pkgs names them %s" % (names, sorted(expected_names)))
    parts = identifier.split(".")
    expected_folder = os.path.join("manifests", parts[0][0].lower(), *parts, version)
    if not os.path.normpath(folder).endswith(expected_folder):
        found.append("the set is in %s, not in .../%s" % (folder, expected_folder))

    installer = documents[kinds["installer"][0]]
    for index, entry in enumerate(installer["Installers"]):
        if "InstallerType" not in entry and "InstallerType" not in installer:
            found.append("installer %d: no InstallerType, neither its own nor the manifest's" % index)
        if entry["InstallerSha256"].upper() != installer_sha256.upper():
            found.append("installer %d: SHA-256 %s is not the installer's %s"
                         % (index, entry["InstallerSha256"], installer_sha256))
    return found


def main():
    parser = argparse.ArgumentParser()
    for option in ("--generator", "--installer", "--version", "--installer-script"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()

    version = options.version
    with open(options.installer, "rb") as installer:
        sha256 = hashlib.sha256(installer.read()).hexdigest()
    with open(options.installer_script, encoding="utf-8") as source:
        script = source.read()
    failures = []

    with tempfile.TemporaryDirectory() as out:
        made = subprocess.run([sys.executable, options.generator, "--installer", options.installer, "--version",
                               version, "--url", "https://files.example.com/zanfer-uploader-%s-setup.exe" % version,
                               "--out", out], capture_output=True, text=True)
        if made.returncode != 0:
            sys.exit("the generator failed: %s" % made.stderr)
        folder = made.stdout.strip()
        found = set_problems(folder, sha256, version)
        failures += found
        print("the manifest set in %s: %s" % (os.path.relpath(folder, out), "; ".join(found) or "valid"))

        # What winget matches an installed copy by is what the installer registers.
        with open(os.path.join(folder, "Zanfer.ZanferUploader.installer.yaml"), encoding="utf-8") as source:
            installer_manifest = yaml.safe_load(source)
        key = re.search(r'!define UNINSTALL_KEY ".*\\Uninstall\\([^"\\]+)"', script).group(1)
        if installer_manifest["ProductCode"] != key:
            failures.append("the product code %r is not the installer's uninstall key %r"
                            % (installer_manifest["ProductCode"], key))
        print("the product code is the installer's uninstall key (%s)" % key)

        # Each break below must be caught.
        breaks = [
            ("Zanfer.ZanferUploader.installer.yaml", lambda m: m["Installers"][0].pop("InstallerSha256")),
            ("Zanfer.ZanferUploader.installer.yaml", lambda m: m["Installers"][0].update(InstallerSha256="0" * 64)),
            ("Zanfer.ZanferUploader.installer.yaml", lambda m: m.update(Scope="everyone")),
            ("Zanfer.ZanferUploader.yaml", lambda m: m.update(PackageVersion=float(version))),
            ("Zanfer.ZanferUploader.locale.en-US.yaml", lambda m: m.pop("License")),
            ("Zanfer.ZanferUploader.locale.en-US.yaml", lambda m: m.update(Homepage="https://example.com")),
        ]
        for name, mutate in breaks:
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as source:
                original = source.read()
            manifest = yaml.safe_load(original)
            mutate(manifest)
            with open(path, "w", encoding="utf-8") as out_file:
                yaml.safe_dump(copy.deepcopy(manifest), out_file, allow_unicode=True, sort_keys=False)
            caught = set_problems(folder, sha256, version)
            with open(path, "w", encoding="utf-8") as out_file:
                out_file.write(original)
            if not caught:
                failures.append("a broken %s passed the check" % name)
            print("a broken %s fails: %s" % (name, caught[0] if caught else "NOT CAUGHT"))

    for failure in failures:
        print("FAILED: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
