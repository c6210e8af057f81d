#!/usr/bin/env python3
"""Writes the winget manifest set of a release: the version, installer and locale manifests (schema 1.6.0) of the
package Zanfer.ZanferUploader, for the given installer file, its version and the address it is published at.

usage: make_manifests.py --installer FILE --version VERSION --url URL --out DIR

The set goes to DIR/manifests/z/Zanfer/ZanferUploader/VERSION/, laid out as the winget-pkgs repository keeps
manifests, ready to submit there. Prints that folder's path."""
import argparse
import hashlib
import json
import os
import sys

IDENTIFIER = "Zanfer.ZanferUploader"
MANIFEST_VERSION = "1.6.0"
PUBLISHER = "The Zanfer Uploader developers"
NAME = "Zanfer Uploader"
DEFAULT_LOCALE = "en-US"
# What the installer writes (src/app/windows/installer.nsi): its uninstall entry's key is the product code winget
# matches an installed copy by.
PRODUCT_CODE = "ZanferUploader"
LOCALES = {
    "en-US": {
        "ShortDescription": "Upload files to a file-sharing service and copy their download links",
        "Description": "A desktop client for a Zanfer file-sharing service. Set the service's domain and, "
                       "optionally, your API key, then drop files on the window: each upload comes back as a "
                       "download URL that lands on the clipboard. Files selected in Explorer upload through its "
                       "menu entry or Send to.",
    },
    "ja-JP": {
        "ShortDescription": "ファイルを共有サービスへアップロードし、ダウンロード URL をコピー",
    },
}


def scalar(value):
    """A YAML scalar: JSON's double-quoted string is one, so no value is read as a number or a date."""
    return json.dumps(value, ensure_ascii=False)


def document(schema, fields):
    lines = ["# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json" % (
        schema, MANIFEST_VERSION), ""]

    def emit(value, indent):
        for key, item in value.items():
            if isinstance(item, dict):
                lines.append("%s%s:" % (indent, key))
                emit(item, indent + "  ")
            elif isinstance(item, list):
                lines.append("%s%s:" % (indent, key))
                for entry in item:
                    if isinstance(entry, dict):
                        first = True
                        for entry_key, entry_value in entry.items():
                            lines.append("%s%s %s: %s" % (indent, "-" if first else " ", entry_key,
                                                          scalar(entry_value)))
                            first = False
                    else:
                        lines.append("%s- %s" % (indent, scalar(entry)))
            else:
                lines.append("%s%s: %s" % (indent, key, scalar(item)))

    emit(fields, "")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--installer", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--url", required=True)
    parser.add_argument("--out", required=True)
    options = parser.parse_args()

    with open(options.installer, "rb") as installer:
        sha256 = hashlib.sha256(installer.read()).hexdigest().upper()
    common = {"PackageIdentifier": IDENTIFIER, "PackageVersion": options.version}
    publisher, name = IDENTIFIER.split(".", 1)
    folder = os.path.join(options.out, "manifests", publisher[0].lower(), publisher, name, options.version)
    os.makedirs(folder, exist_ok=True)

    manifests = {
        IDENTIFIER + ".yaml": document("version", dict(common, DefaultLocale=DEFAULT_LOCALE, ManifestType="version",
                                                       ManifestVersion=MANIFEST_VERSION)),
        IDENTIFIER + ".installer.yaml": document("installer", dict(
            common,
            MinimumOSVersion="10.0.0.0",
            InstallerType="nullsoft",
            Scope="user",
            InstallModes=["interactive", "silent"],
            UpgradeBehavior="install",
            ProductCode=PRODUCT_CODE,
            AppsAndFeaturesEntries=[{"DisplayName": NAME, "Publisher": PUBLISHER, "DisplayVersion": options.version,
                                     "ProductCode": PRODUCT_CODE}],
            Installers=[{"Architecture": "x64", "InstallerUrl": options.url, "InstallerSha256": sha256}],
            ManifestType="installer",
            ManifestVersion=MANIFEST_VERSION)),
    }
    for locale, texts in LOCALES.items():
        kind = "defaultLocale" if locale == DEFAULT_LOCALE else "locale"
        fields = dict(common, PackageLocale=locale)
        if kind == "defaultLocale":
            fields.update(Publisher=PUBLISHER, PackageName=NAME, License="Proprietary", Moniker="zanfer-uploader",
                          Tags=["upload", "file-sharing", "clipboard"])
        fields.update(texts)
        fields.update(ManifestType=kind, ManifestVersion=MANIFEST_VERSION)
        manifests["%s.locale.%s.yaml" % (IDENTIFIER, locale)] = document(kind, fields)

    for file_name, text in manifests.items():
        with open(os.path.join(folder, file_name), "w", encoding="utf-8", newline="\n") as out:
            out.write(text)
    print(folder)
    return 0


if __name__ == "__main__":
    sys.exit(main())
