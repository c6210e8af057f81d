#!/usr/bin/env python3
"""Runs the Windows executable under Wine from a folder it may not create files in, with no settings file beside it,
as a copy in Program Files is for a standard user: such a copy keeps its settings in the user's application data,
and its --help names that file as the one in use.

usage: unwritable_copy.py WINE_RUN UPLOADER_EXE PREFIX

The folder's permissions bind as read_only_folder.py says: the prefix's own Wine server, which creates the files its
programs ask for, runs without root's permission override, and so does the program. Exits 0 when the help names the
file in %APPDATA%\\Zanfer Uploader\\, 1 with the reason otherwise, 77 (skipped) when not run as root, which giving
up the override needs.
"""
import os
import shutil
import subprocess
import sys

from read_only_folder import DROP_OVERRIDE, ROOT_NEEDED, SKIPPED, has_root, read_only_folder

IN_USE = "This copy's settings file: "


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    wine_run, uploader, prefix = argv
    if not has_root():
        print(ROOT_NEEDED)
        return SKIPPED
    executable_name = "zanfer-uploader.exe"
    with read_only_folder(wine_run, prefix, os.path.join("Program Files", "Zanfer Uploader"),
                          lambda folder: shutil.copy2(uploader, os.path.join(folder, executable_name))) as (env, folder):
        executable = os.path.join(folder, executable_name)
        # The server binds: the folder takes no file from a program of this prefix.
        probe = subprocess.run(DROP_OVERRIDE + [wine_run, "cmd", "/c", "echo x> Z:" + folder.replace("/", "\\") +
                                                "\\probe.txt"], env=env, capture_output=True)
        if os.path.exists(os.path.join(folder, "probe.txt")):
            print("FAILED: a program under Wine could create a file in the folder (%s)" % probe.returncode)
            return 1
        run = subprocess.run(DROP_OVERRIDE + [wine_run, executable, "--help"], env=env, capture_output=True,
                             timeout=300)
        lines = run.stdout.decode("utf-8", errors="replace").replace("\r\n", "\n").splitlines()
        in_use = [line[len(IN_USE):] for line in lines if line.startswith(IN_USE)]
        print("\n".join(lines[-4:]))
        if run.returncode != 0 or len(in_use) != 1:
            print("FAILED: --help ended with status %d and named %d files in use" % (run.returncode, len(in_use)))
            return 1
        wanted = "\\AppData\\Roaming\\Zanfer Uploader\\ZanferUploader.setting"
        if not in_use[0].endswith(wanted) or "Program Files" in in_use[0]:
            print("FAILED: the file in use is %r, not one ending in %r" % (in_use[0], wanted))
            return 1
        print("the unwritable copy keeps its settings in %s" % in_use[0])
        return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
