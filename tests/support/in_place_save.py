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
import shutil
import subprocess
import sys
import tempfile

DROP_OVERRIDE = ["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]
FILE_SIZE_LIMIT = "4096"


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    wine_run, tests, prefix = argv
    if os.geteuid() != 0:
        print("skipped: giving up root's permission override needs root")
        return 77
    env = dict(os.environ, ZANFER_WINE_PREFIX=prefix, ZANFER_WINE_BARE="1", WINEPREFIX=prefix, WINEDEBUG="-all")
    # The prefix is made, and its server from that gone, before the server of the test starts.
    subprocess.run([wine_run, "hostname"], env=env, stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["wineserver", "-k"], env=env)
    subprocess.run(["wineserver", "-w"], env=env)
    work = tempfile.mkdtemp(prefix="zanfer-in-place-")
    folder = os.path.join(work, "portable")
    try:
        os.mkdir(folder)
        with open(os.path.join(folder, "ZanferUploader.setting"), "w") as out:
            out.write("DOMAIN=old.test\nAPI_KEY=old\n")
        os.chmod(folder, 0o555)
        subprocess.run(DROP_OVERRIDE + ["wineserver", "-p5"], env=env, check=True)
        test_env = dict(env, ZANFER_READ_ONLY_FOLDER="Z:" + folder.replace("/", "\\"))
        command = "trap '' XFSZ; exec \"$@\""
        result = subprocess.run(["sh", "-c", command, "sh", *DROP_OVERRIDE, "prlimit", "--fsize=" + FILE_SIZE_LIMIT,
                                 wine_run, tests, "--gtest_filter=SettingsWin32.AFailedRewriteInPlaceLeavesTheOldText"],
                                env=test_env)
        return result.returncode
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        os.chmod(folder, 0o755)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
