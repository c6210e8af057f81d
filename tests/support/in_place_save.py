#!/usr/bin/env python3
"""Runs the Windows settings test of a file rewritten in place (SettingsWin32.AFailedRewriteInPlaceLeavesTheOldText)
under Wine as that case needs it: a folder that the program may not create files in, holding a settings file it
may write, and no file it writes may grow past 4096 bytes, as on a full disk.

usage: in_place_save.py WINE_RUN CORE_TESTS_EXE PREFIX

Wine creates files in its server process and writes them in the program's: the server runs without root's
permission override, so the folder's permissions bind, and the program with the file-size limit, so a write past
it fails half-way (the limit's signal ignored, as a write to a full disk fails without one). The server is the
prefix's own, kept for this test, started here and ended afterwards. Exits with the test's status, or 77
(skipped) when not run as root, which giving up the override needs.
"""
import os
import subprocess
import sys

from read_only_folder import DROP_OVERRIDE, ROOT_NEEDED, SKIPPED, has_root, read_only_folder

FILE_SIZE_LIMIT = "4096"


def write_old_settings(folder):
    with open(os.path.join(folder, "ZanferUploader.setting"), "w") as out:
        out.write("DOMAIN=old.test\nAPI_KEY=old\n")


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    wine_run, tests, prefix = argv
    if not has_root():
        print(ROOT_NEEDED)
        return SKIPPED
    with read_only_folder(wine_run, prefix, "portable", write_old_settings) as (env, folder):
        test_env = dict(env, ZANFER_READ_ONLY_FOLDER="Z:" + folder.replace("/", "\\"))
        command = "trap '' XFSZ; exec \"$@\""
        result = subprocess.run(["sh", "-c", command, "sh", *DROP_OVERRIDE, "prlimit", "--fsize=" + FILE_SIZE_LIMIT,
                                 wine_run, tests, "--gtest_filter=SettingsWin32.AFailedRewriteInPlaceLeavesTheOldText"],
                                env=test_env)
        return result.returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
