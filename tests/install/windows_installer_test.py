#!/usr/bin/env python3
"""The Windows installer end to end under Wine, in a prefix made afresh for the run, against the native loopback
test service:

  1. a silent install (/S) puts the program, the Start-menu and Send-to shortcuts, the uninstall entry and the
     Explorer menu entry for files in place, all pointing at the installed program, whose --help names its
     settings file in %APPDATA%;
  2. the Explorer entry's command started once per file, three times side by side as Explorer starts it, uploads
     all three through one console run with one summary, with the settings from %APPDATA%; 200 files handed over
     by three runs the same way, in one summary;
  3. while the installed program runs, a silent install ends with status 2 and changes nothing;
  4. an upgrade (the installer again, silent) keeps the settings and the user's choices: a Send-to shortcut the
     user took away stays away, the Explorer entry stays;
  5. the uninstall entry's quiet uninstall removes the program, its shortcuts and its registry entries, and keeps
     the settings; installed anew and uninstalled with /REMOVESETTINGS, the settings go too.

usage: windows_installer_test.py --wine-run SCRIPT --installer SETUP --uploader EXE --service EXE --trust EXE
                                 --prefix DIR

Prints one line per check; exits 0 when all held, 1 with the reason otherwise."""
import argparse
import glob
import hashlib
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import time

PRODUCT = "Zanfer Uploader"
UNINSTALL_KEY = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZanferUploader"
VERB_KEY = r"HKEY_CURRENT_USER\Software\Classes\*\shell\ZanferUploader"
VERB_LABEL = "Zanfer Uploader でアップロード"
SHORTCUT = "Zanfer Uploader.lnk"
# Wine starting a program in a new prefix on a loaded machine; every wait ends as soon as its condition holds.
WINE_TIMEOUT = 300
STARTED = time.monotonic()


class CheckFailed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise CheckFailed(what)
    print("ok [%6.2f s]: %s" % (time.monotonic() - STARTED, what), flush=True)


def windows_path(path):
    """A file of this machine as a Windows program under Wine names it: the Z: drive is the Unix root."""
    return "Z:" + path.replace("/", "\\")


def reg_values(text):
    """The values of each key of a .reg export: {key: {name ("" for the default): value}}; strings as str, dwords
    as int."""
    keys = {}
    current = None
    # A value's line may go on over several lines, each ending in a backslash.
    text = re.sub(r"\\\r?\n\s*", "", text)
    for line in text.splitlines():
        if line.startswith("[") and line.endswith("]"):
            current = keys.setdefault(line[1:-1], {})
            continue
        match = re.match(r'^(@|"((?:[^"\\]|\\.)*)")=(.*)$', line)
        if current is None or not match:
            continue
        name = "" if match.group(1) == "@" else re.sub(r"\\(.)", r"\1", match.group(2))
        value = match.group(3)
        if value.startswith('"'):
            current[name] = re.sub(r"\\(.)", r"\1", value[1:-1])
        elif value.startswith("dword:"):
            current[name] = int(value[6:], 16)
        else:
            current[name] = value
    return keys


class Prefix:
    def __init__(self, options, work):
        self.options = options
        self.work = work
        self.path = os.path.abspath(options.prefix)
        shutil.rmtree(self.path, ignore_errors=True)
        for stale in glob.glob(self.path + ".*"):
            if os.path.isfile(stale):
                os.remove(stale)
        home = os.environ.get("HOME", "/root")
        # No display: the console face writes to its standard output, as in the console tests.
        self.env = {"LANG": "C.UTF-8", "PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": home,
                    "ZANFER_WINE_PREFIX": self.path}

    def run(self, *command, timeout=WINE_TIMEOUT, **kwargs):
        return subprocess.run([self.options.wine_run, *command], env=self.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout, **kwargs)

    def start(self, *command):
        return subprocess.Popen([self.options.wine_run, *command], env=self.env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

    def wait_for_wine(self):
        """Until every Windows process of the prefix has ended (a silent uninstaller runs on from a copy of itself
        and returns at once)."""
        subprocess.run(["wineserver", "--wait"], env=dict(self.env, WINEPREFIX=self.path), timeout=WINE_TIMEOUT)

    def user_folder(self):
        folders = [f for f in glob.glob(os.path.join(self.path, "drive_c", "users", "*"))
                   if os.path.basename(f) not in ("Public", "public")]
        check(len(folders) == 1, "the prefix has one user's folder (%s)" % folders)
        return folders[0]

    def unix_path(self, windows):
        """Where a path on the prefix's C: drive lies on this machine."""
        if windows[:3].upper() != "C:\\":
            raise CheckFailed("%s is not on drive C:" % windows)
        return os.path.join(self.path, "drive_c", *windows[3:].split("\\"))

    def registry(self, key):
        """The key and its subkeys as reg export writes them (UTF-16, every character as it is stored), or
        nothing when the key is not there."""
        out = os.path.join(self.work, "export.reg")
        if os.path.exists(out):
            os.remove(out)
        done = self.run("reg", "export", key, windows_path(out), "/y")
        if done.returncode != 0 or not os.path.exists(out):
            return None
        with open(out, "rb") as exported:
            data = exported.read()
        return reg_values(data.decode("utf-16"))


def start_service(options):
    service = subprocess.Popen([options.service, "--host-name", "localhost", "--log-requests"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    facts = {}
    for line in service.stdout:
        line = line.strip()
        if line == "ready":
            break
        name, _, value = line.partition("=")
        facts[name] = value
    check("domain" in facts, "the test service runs at %s" % facts.get("domain"))
    return service, facts


def upload_requests(service, count):
    """The next `count` request lines of the service's log."""
    lines = []
    while len(lines) < count:
        line = service.stdout.readline()
        if not line:
            break
        if line.startswith("request POST /upload/raw"):
            lines.append(line.split())
    return lines


def link_leads_to(link, target):
    """Whether the shell link names `target` as its path (in its ANSI or its UTF-16 form)."""
    with open(link, "rb") as source:
        data = source.read().lower()
    return target.lower().encode("latin-1", "replace") in data or target.lower().encode("utf-16-le") in data


def run_verb(prefix, command, selections):
    """The Explorer entry's command, started once per entry of `selections` (the Windows paths each run gets) in
    quick succession, as Explorer starts it for a selection; each run's status and output."""
    words = shlex.split(command.replace("\\", "\\\\"))
    check(len(words) == 3 and words[1:] == ["--explorer-verb", "%1"],
          "the Explorer entry's command is the program, --explorer-verb and the file (%s)" % command)
    runs = [prefix.start(words[0], "--explorer-verb", *paths) for paths in selections]
    results = []
    for run in runs:
        output, _ = run.communicate(timeout=WINE_TIMEOUT)
        results.append((run.returncode, output.decode("utf-8", "replace").replace("\r\n", "\n")))
    return results


def one_summary(results, names, what):
    """Exactly one run shows the upload of every one of `names`, and the others show nothing."""
    check(all(status == 0 for status, _ in results), "every run of %s ends with status 0 (%s)"
          % (what, [status for status, _ in results]))
    shown = [output for _, output in results if output]
    check(len(shown) == 1, "one run of %s shows a console run, the others nothing (%d showed one)"
          % (what, len(shown)))
    output = shown[0]
    total = len(names)
    check(output.count("  Done: ") == 1 and "  Done: %d/%d succeeded\n" % (total, total) in output,
          "its one summary says %d/%d succeeded" % (total, total))
    listed = re.findall(r"^\[(\d+)/%d\] (.*)  \(" % total, output, re.M)
    check(sorted(name for _, name in listed) == sorted(names) and
          [int(index) for index, _ in listed] == list(range(1, total + 1)),
          "it lists each of the %d files once, numbered 1 to %d" % (total, total))


def silent_install(prefix, options, what):
    done = prefix.run(options.installer, "/S")
    check(done.returncode == 0, "%s: the silent install ends with status 0 (%d)" % (what, done.returncode))


def main():
    parser = argparse.ArgumentParser()
    for option in ("--wine-run", "--installer", "--uploader", "--service", "--trust", "--prefix"):
        parser.add_argument(option, required=True)
    options = parser.parse_args()
    work = tempfile.mkdtemp(prefix="zanfer-installer-")
    service = None
    try:
        prefix = Prefix(options, work)
        made = prefix.run("hostname")
        check(made.returncode == 0, "a fresh Wine prefix is ready" +
              ("" if made.returncode == 0 else ": " + made.stderr.decode(errors="replace")[-500:]))
        service, facts = start_service(options)
        check(prefix.run(options.trust, windows_path(facts["ca"])).returncode == 0, "the prefix trusts its CA")

        # 1. The silent install and what it puts in place.
        silent_install(prefix, options, "first install")
        user = prefix.user_folder()
        entry = prefix.registry(UNINSTALL_KEY)
        check(entry is not None, "the uninstall entry is there")
        values = entry[UNINSTALL_KEY]
        folder = values.get("InstallLocation", "")
        check(folder.lower() == ("C:\\users\\%s\\AppData\\Local\\Programs\\%s" % (os.path.basename(user), PRODUCT)).lower(),
              "the program is installed in %%LOCALAPPDATA%%\\Programs\\%s (%s)" % (PRODUCT, folder))
        program = folder + "\\zanfer-uploader.exe"
        installed = prefix.unix_path(program)
        with open(installed, "rb") as a, open(options.uploader, "rb") as b:
            check(hashlib.sha256(a.read()).digest() == hashlib.sha256(b.read()).digest(),
                  "the installed zanfer-uploader.exe is the build's")
        check(os.path.isfile(prefix.unix_path(folder + "\\installed.txt")), "installed.txt marks it as installed")
        version = re.search(r"zanfer-uploader-([0-9.]+)-setup\.exe$", options.installer).group(1)
        expected = {
            "DisplayName": PRODUCT,
            "DisplayVersion": version,
            "Publisher": "The Zanfer Uploader developers",
            "DisplayIcon": program + ",0",
            "UninstallString": '"%s\\uninstall.exe"' % folder,
            "QuietUninstallString": '"%s\\uninstall.exe" /S' % folder,
        }
        for name, value in expected.items():
            check(values.get(name) == value, "the uninstall entry's %s is %r (%r)" % (name, value, values.get(name)))
        on_disk = sum(os.path.getsize(f) for f in glob.glob(os.path.join(prefix.unix_path(folder), "*")))
        size = values.get("EstimatedSize", 0)
        check(isinstance(size, int) and abs(size - on_disk // 1024) <= 4,
              "its EstimatedSize, %s KB, is the installed files' size (%d KB)" % (size, on_disk // 1024))
        roaming = os.path.join(user, "AppData", "Roaming")
        start_menu = os.path.join(roaming, "Microsoft", "Windows", "Start Menu", "Programs", SHORTCUT)
        send_to = os.path.join(roaming, "Microsoft", "Windows", "SendTo", SHORTCUT)
        check(os.path.isfile(start_menu) and link_leads_to(start_menu, program),
              "the Start menu's shortcut leads to the installed program")
        check(os.path.isfile(send_to) and link_leads_to(send_to, program),
              "the Send-to shortcut (the settings window's own) leads to the installed program")
        verb = prefix.registry(VERB_KEY)
        check(verb is not None, "the Explorer menu entry for files is there")
        check(verb[VERB_KEY].get("") == VERB_LABEL, "it reads %r (%r)" % (VERB_LABEL, verb[VERB_KEY].get("")))
        check(verb[VERB_KEY].get("MultiSelectModel") == "Player", "it stays in the menu for a selection of any size")
        command = verb[VERB_KEY + "\\command"].get("")
        check(command == '"%s" --explorer-verb "%%1"' % program, "its command runs the installed program (%s)"
              % command)
        settings_file = "C:\\users\\%s\\AppData\\Roaming\\%s\\ZanferUploader.setting" % (os.path.basename(user),
                                                                                          PRODUCT)
        helped = prefix.run(program, "--help")
        help_text = helped.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        check(help_text.endswith("This copy's settings file: %s\n" % settings_file),
              "--help names the settings file in %%APPDATA%%\\%s" % PRODUCT)

        # 2. The Explorer entry, one run per file, against the service named by the settings in %APPDATA%.
        settings = prefix.unix_path(settings_file)
        os.makedirs(os.path.dirname(settings), exist_ok=True)
        with open(settings, "w", encoding="utf-8") as out:
            out.write("DOMAIN=%s\nAPI_KEY=\n" % facts["domain"])
        names = ["one.txt", "写真 2.txt", "three four.txt"]
        files = []
        for index, name in enumerate(names):
            path = os.path.join(work, name)
            with open(path, "wb") as out:
                out.write(b"x" * (100 + index))
            files.append(windows_path(path))
        results = run_verb(prefix, command, [[f] for f in files])
        one_summary(results, names, "the entry for three files")
        sizes = sorted(int(request[3]) for request in upload_requests(service, 3))
        check(sizes == [100, 101, 102], "the service took all three files whole (%s bytes)" % sizes)
        check(not os.path.exists(prefix.unix_path(folder + "\\ZanferUploader.setting")),
              "no settings file beside the installed program")

        many = []
        for index in range(200):
            path = os.path.join(work, "many", "file-%03d.txt" % index)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(b"m")
            many.append(windows_path(path))
        results = run_verb(prefix, command, [many[:1], many[1:101], many[101:]])
        one_summary(results, ["file-%03d.txt" % index for index in range(200)], "200 files handed over by three runs")
        check(len(upload_requests(service, 200)) == 200, "the service took 200 uploads")

        # 3. An install while the program runs: a run waiting for a service that accepts and never answers.
        with open(settings, "rb") as source:
            kept = source.read()
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(4)
        with open(settings, "w", encoding="utf-8") as out:
            out.write("DOMAIN=localhost:%d\nAPI_KEY=\n" % silent.getsockname()[1])
        running = prefix.start(program, files[0])
        silent.settimeout(WINE_TIMEOUT)
        connection, _ = silent.accept()
        check(True, "the installed program runs, waiting for the service")
        before = os.stat(installed).st_mtime_ns
        refused = prefix.run(options.installer, "/S")
        check(refused.returncode == 2, "a silent install while it runs ends with status 2 (%d)" % refused.returncode)
        check(os.stat(installed).st_mtime_ns == before, "and leaves the installed program as it was")
        running.kill()
        running.wait()
        connection.close()
        silent.close()
        with open(settings, "wb") as out:
            out.write(kept)

        # 4. An upgrade: the user has taken the program out of the Send-to menu since.
        os.remove(send_to)
        silent_install(prefix, options, "upgrade")
        check(not os.path.exists(send_to), "the upgrade keeps the Send-to shortcut away, as the user chose")
        check(prefix.registry(VERB_KEY) is not None, "it keeps the Explorer entry, as the user chose")
        check(os.path.isfile(start_menu), "the Start menu's shortcut is there")
        with open(settings, "rb") as source:
            check(source.read() == kept, "the settings in %APPDATA% are as they were")

        # 5. The quiet uninstall, as Windows' settings or winget run it.
        quiet = prefix.registry(UNINSTALL_KEY)[UNINSTALL_KEY]["QuietUninstallString"]
        uninstaller, switch = re.fullmatch(r'"([^"]+)" (/S)', quiet).groups()
        check(prefix.run(uninstaller, switch).returncode == 0, "the quiet uninstall ends with status 0")
        prefix.wait_for_wine()
        check(not os.path.exists(prefix.unix_path(folder)), "the program's folder is gone")
        check(not os.path.exists(start_menu), "the Start menu's shortcut is gone")
        check(prefix.registry(UNINSTALL_KEY) is None, "the uninstall entry is gone")
        check(prefix.registry(VERB_KEY) is None, "the Explorer entry is gone")
        with open(settings, "rb") as source:
            check(source.read() == kept, "the settings stay")

        silent_install(prefix, options, "a new install")
        check(os.path.isfile(send_to), "a new install ticks the Send-to box again")
        check(prefix.run(uninstaller, "/S", "/REMOVESETTINGS").returncode == 0,
              "the uninstall with /REMOVESETTINGS ends with status 0")
        prefix.wait_for_wine()
        check(not os.path.exists(send_to), "the Send-to shortcut is gone")
        check(not os.path.exists(os.path.dirname(settings)), "and with /REMOVESETTINGS the settings folder too")
        return 0
    except (CheckFailed, subprocess.TimeoutExpired, socket.timeout) as failure:
        print("FAILED: %s" % failure, flush=True)
        return 1
    finally:
        if service is not None:
            service.stdin.close()
            service.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
