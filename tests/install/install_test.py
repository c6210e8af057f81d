#!/usr/bin/env python3
"""`cmake --install` of a build into a prefix of its own: the executable in bin/, a desktop entry that
desktop-file-validate accepts and that names no MIME type, the file managers' upload entries (a Dolphin service menu
and a Nemo action, tests/support/file_manager_menus.py), the icon in the hicolor theme at the usual sizes as
tools/icon/draw_icon.py draws it, AppStream metainfo that `appstreamcli validate --no-net` accepts, the manual page
and package documents, and the mark that makes the program an installed copy, which keeps its settings in the
user's folder though its own folder can be written.

usage: install_test.py BUILD_DIR VERSION      (VERSION: the project's version in its three parts)

Prints one line per check; exits 0 when all held, 1 with the reason otherwise, and 77 (skipped) when a validator
is missing and cannot be had.
"""
import configparser
import gzip
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DRAW = os.path.join(ROOT, "tools", "icon", "draw_icon.py")
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from file_manager_menus import check_desktop_files  # noqa: E402
SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
DESKTOP = "share/applications/zanfer-uploader.desktop"


class CheckFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise CheckFailed(what)
    print("ok:", what)


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(26)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is a PNG")
    width, height, depth, colour = struct.unpack(">IIBB", head[16:26])
    return width, height, depth, colour


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def desktop_entry(prefix):
    path = os.path.join(prefix, DESKTOP)
    check(os.path.isfile(path), DESKTOP + " is installed")
    result = run(["desktop-file-validate", path])
    check(result.returncode == 0 and not result.stdout.strip(),
          "desktop-file-validate accepts it" + (": " + result.stdout if result.stdout.strip() else ""))
    entry = configparser.RawConfigParser(strict=True, interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    fields = entry["Desktop Entry"]
    check(fields.get("Name") == "Zanfer Uploader", "Name")
    check(fields.get("Name[ja]", "").startswith("Zanfer ") and fields.get("Name[ja]") != fields.get("Name"),
          "Name[ja] is Japanese: " + fields.get("Name[ja]", ""))
    check(bool(fields.get("Comment")), "Comment")
    check(fields.get("Icon") == "zanfer-uploader", "Icon names the hicolor icon")
    check(fields.get("Exec") == "zanfer-uploader %F", "Exec takes dropped files (%F)")
    check(fields.get("Categories") == "Network;FileTransfer;", "Categories=Network;FileTransfer;")
    check(fields.get("Terminal") == "false", "no terminal for the window")


def icons(prefix):
    for size in SIZES:
        path = os.path.join(prefix, f"share/icons/hicolor/{size}x{size}/apps/zanfer-uploader.png")
        check(os.path.isfile(path), f"{size} px icon installed")
        check(png_size(path) == (size, size, 8, 6), f"{size} px icon is {size} x {size} RGBA")
    with tempfile.TemporaryDirectory() as work:
        drawn = os.path.join(work, "48.png")
        subprocess.run([sys.executable, DRAW, drawn, "48"], check=True)
        with open(drawn, "rb") as a, open(os.path.join(prefix, "share/icons/hicolor/48x48/apps/zanfer-uploader.png"),
                                          "rb") as b:
            check(a.read() == b.read(), "the 48 px icon is draw_icon.py's drawing")


def metainfo(prefix, version):
    folder = os.path.join(prefix, "share/metainfo")
    names = os.listdir(folder) if os.path.isdir(folder) else []
    check(len(names) == 1 and names[0].endswith(".metainfo.xml"), "one metainfo file: " + ", ".join(names))
    path = os.path.join(folder, names[0])
    result = run(["appstreamcli", "validate", "--no-net", path])
    check(result.returncode == 0, "appstreamcli validate --no-net accepts it:\n" + result.stdout + result.stderr)
    import xml.etree.ElementTree as ElementTree
    component = ElementTree.parse(path).getroot()
    check(component.get("type") == "desktop-application", "a desktop application")
    check(names[0] == component.findtext("id") + ".metainfo.xml", "file named after the component ID")
    check(component.findtext("launchable") == os.path.basename(DESKTOP), "launches the installed desktop entry")
    check(component.find("screenshots/screenshot/image") is not None, "has a screenshot")
    releases = [release.get("version") for release in component.findall("releases/release")]
    shown = ".".join(version.split(".")[:2])
    check(releases[:1] == [shown], "newest release %s: %s" % (shown, ", ".join(releases)))


def documents(prefix, version):
    with gzip.open(os.path.join(prefix, "share/man/man1/zanfer-uploader.1.gz"), "rt", encoding="utf-8") as page:
        check(page.read().startswith(".TH ZANFER-UPLOADER 1"), "manual page")
    doc = os.path.join(prefix, "share/doc/zanfer-uploader")
    check(os.path.isfile(os.path.join(doc, "copyright")), "copyright")
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt", encoding="utf-8") as changelog:
        check(changelog.readline().startswith("zanfer-uploader (%s) " % version), "changelog of " + version)


def settings_place(prefix):
    check(os.path.isfile(os.path.join(prefix, "share/zanfer-uploader/installed")), "share/zanfer-uploader/installed")
    with tempfile.TemporaryDirectory() as home:
        config = os.path.join(home, "config")
        result = run([os.path.join(prefix, "bin", "zanfer-uploader"), "--help"],
                     env={"HOME": home, "XDG_CONFIG_HOME": config, "PATH": "/usr/bin:/bin"})
        expected = os.path.join(config, "zanfer-uploader", "ZanferUploader.setting")
        lines = result.stdout.splitlines()
        check(result.returncode == 0 and lines[-1:] == ["This copy's settings file: " + expected],
              "the installed program keeps its settings in the user's folder, its own being writable: " +
              (lines[-1] if lines else result.stderr))
        check(not os.path.exists(os.path.join(prefix, "bin", "ZanferUploader.setting")), "nothing beside it")


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    for tool, package in (("desktop-file-validate", "desktop-file-utils"), ("appstreamcli", "appstream")):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing (Debian package {package}; scripts/setup installs it)")
            return 77
    with tempfile.TemporaryDirectory() as prefix:
        try:
            result = run(["cmake", "--install", argv[0], "--prefix", prefix])
            check(result.returncode == 0, "cmake --install succeeds" + (":\n" + result.stderr if result.stderr else ""))
            executable = os.path.join(prefix, "bin", "zanfer-uploader")
            check(os.path.isfile(executable) and os.access(executable, os.X_OK), "bin/zanfer-uploader")
            desktop_entry(prefix)
            check_desktop_files(prefix, check)
            icons(prefix)
            metainfo(prefix, argv[1])
            documents(prefix, argv[1])
            settings_place(prefix)
        except CheckFailed as failure:
            print("FAILED:", failure)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
