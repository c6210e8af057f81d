#!/usr/bin/env python3
"""The Debian package as a user meets it: its name and control fields, lintian's verdict, and the package
installed into a root of its own (dpkg --root), whose program's console face, run as an ordinary user and as root,
uploads a file to the loopback test service with its settings in that user's settings folder (root may write
beside the installed program, but an installed copy never keeps its settings there); then the package is removed
again and leaves nothing behind.

usage: package_test.py DEB TEST_SERVICE VERSION      (VERSION: the project's version in its three parts)

Prints one line per check; exits 0 when all held, 1 with the reason otherwise, and 77 (skipped) with the reason
when a tool it needs is missing or it does not run as root (installing into a root and changing user need it).
"""
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from file_manager_menus import check_desktop_files  # noqa: E402

NAME = "zanfer-uploader"
INSTALLED = (
    "/usr/bin/zanfer-uploader",
    "/usr/share/applications/zanfer-uploader.desktop",
    "/usr/share/kio/servicemenus/zanfer-uploader-dolphin.desktop",
    "/usr/share/nemo/actions/zanfer-uploader.nemo_action",
    "/usr/share/icons/hicolor/48x48/apps/zanfer-uploader.png",
    "/usr/share/icons/hicolor/256x256/apps/zanfer-uploader.png",
    "/usr/share/man/man1/zanfer-uploader.1.gz",
    "/usr/share/doc/zanfer-uploader/copyright",
    "/usr/share/doc/zanfer-uploader/changelog.gz",
)
USER = "nobody"


class CheckFailed(Exception):
    pass


def check(condition, what, detail=""):
    """`detail` is shown only when the check fails."""
    if not condition:
        raise CheckFailed(what + ("\n" + detail if detail else ""))
    print("ok:", what)


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def control_fields(deb, version):
    fields = {}
    for name in ("Package", "Version", "Architecture", "Depends", "Recommends"):
        fields[name] = run(["dpkg-deb", "--field", deb, name]).stdout.strip()
    file_name = "%s_%s_amd64.deb" % (NAME, version)
    check(os.path.basename(deb) == file_name, "the package file is " + file_name)
    check((fields["Package"], fields["Version"], fields["Architecture"]) == (NAME, version, "amd64"),
          "package zanfer-uploader %s for amd64" % version)
    depends = fields["Depends"]
    for library in ("libcurl", "libsdl2", "libfontconfig", "libc6"):
        check(library in depends, f"depends on {library} (read from the executable): {depends}")
    for font in ("fonts-noto-cjk", "fonts-thai-tlwg"):
        check(font in fields["Recommends"] or font in depends, f"recommends {font}: " + fields["Recommends"])
    check("libnotify-bin" in fields["Recommends"], "recommends libnotify-bin: " + fields["Recommends"])
    no_terminal_brought(depends + ", " + fields["Recommends"])


def no_terminal_brought(relations):
    """What apt installs with the package on an empty system (its dependencies, its recommendations and theirs,
    first alternatives) holds no terminal emulator: the launcher's runs take the desktop's own."""
    names = [item.split("|")[0].split("(")[0].strip() for item in relations.split(",")]
    with tempfile.NamedTemporaryFile() as empty_status:
        result = run(["apt-get", "--simulate", "-o", "Dir::State::status=" + empty_status.name, "install"] +
                     [name for name in names if name])
    if result.returncode != 0:
        print("skipped: apt cannot resolve the package's relations here (no package lists?)")
        return
    installed = [line.split()[1] for line in result.stdout.splitlines() if line.startswith("Inst ")]
    terminals = []
    package = None
    for line in run(["apt-cache", "show", "--no-all-versions"] + installed).stdout.splitlines():
        if line.startswith("Package:"):
            package = line.split()[1]
        elif line.startswith("Provides:") and "x-terminal-emulator" in line:
            terminals.append(package)
    check(installed and not terminals,
          f"apt brings no terminal emulator with it on an empty system ({len(installed)} packages): {terminals}")


def lintian(deb):
    result = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", deb])
    print(result.stdout, end="")
    errors = [line for line in result.stdout.splitlines() if line.startswith("E:")]
    check(result.returncode == 0 and not errors, "lintian reports no error")


class Service:
    """The loopback test service, running until its standard input closes."""

    def __init__(self, executable):
        self.process = subprocess.Popen([executable], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.facts = {}
        for line in self.process.stdout:
            line = line.strip()
            if line == "ready":
                break
            name, _, value = line.partition("=")
            self.facts[name] = value
        check("domain" in self.facts, "the test service runs at " + self.facts.get("domain", "?"))

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def make_root(work):
    root = os.path.join(work, "root")
    admin = os.path.join(root, "var/lib/dpkg")
    for folder in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, folder))
    for name in ("status", "available"):
        open(os.path.join(admin, name), "w").close()
    return root


def owned_by(path, user, mode):
    os.chown(path, user.pw_uid, user.pw_gid)
    os.chmod(path, mode)


def console_run(root, home, user, service, ca, upload):
    """The installed program's console face run as `user` (None: as root); its output and the clipboard it was
    given."""
    clipboard = os.path.join(home, "clipboard")
    if os.path.exists(clipboard):
        os.remove(clipboard)
    environment = {
        "PATH": os.path.join(home, "bin"),
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "SSL_CERT_FILE": ca,
        "DISPLAY": ":99",  # only so the clipboard helper is used; the console face opens no window
    }
    # Looked up here: the program's PATH holds the stand-in alone.
    as_user = [shutil.which("setpriv"), f"--reuid={user.pw_uid}", f"--regid={user.pw_gid}", "--clear-groups",
               "--"] if user else []
    result = run(as_user + [os.path.join(root, "usr/bin", NAME), upload], env=environment,
                 stdin=subprocess.DEVNULL)
    copied = open(clipboard, encoding="utf-8").read() if os.path.exists(clipboard) else ""
    return result, copied


def installed_program(deb, service_path, work):
    user = pwd.getpwnam(USER)
    os.chmod(work, 0o755)
    root = make_root(work)
    result = run(["dpkg", "--root", root, "--force-depends", "--install", deb])
    check(result.returncode == 0, "dpkg --root installs it", result.stderr)
    listed = run(["dpkg", "--root", root, "--listfiles", NAME]).stdout.split()
    for path in INSTALLED:
        check(path in listed and os.path.exists(root + path), "installs " + path)
    check_desktop_files(os.path.join(root, "usr"), check)

    # The user's home, with a stand-in clipboard program and the settings in the user's settings folder.
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, "bin"))
    os.makedirs(os.path.join(home, "config", NAME))
    helper = os.path.join(home, "bin", "xclip")
    with open(helper, "w") as script:
        script.write('#!/bin/sh\n/bin/cat > "${0%/*}/../clipboard"\n')
    os.chmod(helper, 0o755)
    upload = os.path.join(home, "report.txt")
    with open(upload, "w") as data:
        data.write("quarterly numbers\n")
    service = Service(service_path)
    try:
        ca = os.path.join(home, "ca.pem")
        shutil.copyfile(service.facts["ca"], ca)
        domain = service.facts["domain"]
        settings = os.path.join(home, "config", NAME, "ZanferUploader.setting")
        with open(settings, "w") as file:
            file.write(f"DOMAIN={domain}\nAPI_KEY=\n")
        for path, mode in ((home, 0o755), (os.path.join(home, "config"), 0o700),
                           (os.path.join(home, "config", NAME), 0o700), (settings, 0o600), (upload, 0o644)):
            owned_by(path, user, mode)

        result, copied = console_run(root, home, user, service, ca, upload)
        check(result.returncode == 0, "the installed program runs as " + USER, result.stderr)
        output = result.stdout
        check(f"  Domain : {domain}\n" in output, "it reads the settings from ~/.config/zanfer-uploader", output)
        check("[1/1] report.txt  (18 B)" in output and "      [OK] https://" + domain + "/f/" in output,
              "the file is uploaded", output)
        check("  Done: 1/1 succeeded\n  Last URL copied to clipboard\n" in output, "summary and clipboard line",
              output)
        check(copied.startswith("https://" + domain + "/f/"), "the URL is on the clipboard: " + copied)
        check(not os.path.exists(os.path.join(root, "usr/bin/ZanferUploader.setting")),
              "nothing is written beside the installed executable")
        check(os.path.isfile(os.path.join(root, "usr/share", NAME, "installed")), "the installed copy is marked")

        # Root may write beside the installed program, yet its settings too are in its own settings folder.
        root_home = os.path.join(work, "root-home")
        os.makedirs(os.path.join(root_home, "bin"))
        os.makedirs(os.path.join(root_home, "config", NAME))
        shutil.copy2(helper, os.path.join(root_home, "bin", "xclip"))
        with open(os.path.join(root_home, "config", NAME, "ZanferUploader.setting"), "w") as file:
            file.write(f"DOMAIN={domain}\nAPI_KEY=\n")
        result, copied = console_run(root, root_home, None, service, ca, upload)
        check(f"  Domain : {domain}\n" in result.stdout and "  Done: 1/1 succeeded\n" in result.stdout,
              "run as root, it reads root's settings folder", result.stdout + result.stderr)
        check(not os.path.exists(os.path.join(root, "usr/bin/ZanferUploader.setting")),
              "nothing is written beside the installed executable by root either")

        # A settings file beside the executable (a portable copy) wins over the user's.
        with open(settings, "w") as file:
            file.write("DOMAIN=unused.invalid\nAPI_KEY=\n")
        beside = os.path.join(root, "usr/bin/ZanferUploader.setting")
        with open(beside, "w") as file:
            file.write(f"DOMAIN={domain}\nAPI_KEY=\n")
        os.chmod(beside, 0o644)
        result, copied = console_run(root, home, user, service, ca, upload)
        check(f"  Domain : {domain}\n" in result.stdout and "  Done: 1/1 succeeded\n" in result.stdout,
              "a settings file beside the executable wins", result.stdout)
        os.remove(beside)
    finally:
        service.close()

    result = run(["dpkg", "--root", root, "--remove", NAME])
    check(result.returncode == 0, "dpkg --root removes it", result.stderr)
    for path in INSTALLED:
        check(not os.path.exists(root + path), "removed " + path)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    deb, service_path, version = argv
    for tool, package in (("lintian", "lintian"), ("dpkg-deb", "dpkg"), ("setpriv", "util-linux")):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing (Debian package {package}; scripts/setup installs it)")
            return 77
    if os.geteuid() != 0:
        print("skipped: installing into a root of its own and running the program as another user need root")
        return 77
    try:
        check(os.path.isfile(deb), "the package was built: " + deb)
        control_fields(deb, version)
        lintian(deb)
        with tempfile.TemporaryDirectory() as work:
            installed_program(deb, service_path, work)
    except CheckFailed as failure:
        print("FAILED:", failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
