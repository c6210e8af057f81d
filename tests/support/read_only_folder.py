"""A folder that the programs of a Wine prefix may not create files in, as Program Files is for a standard user.

Wine creates files in its server process: the prefix's own server is started here without root's permission
override (and so must the program be, through DROP_OVERRIDE), so the folder's permissions bind. Giving up the
override needs root: ROOT_NEEDED is what a test prints when it is not, and SKIPPED the status it ends with.
"""
import contextlib
import os
import shutil
import subprocess
import tempfile

DROP_OVERRIDE = ["setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"]
ROOT_NEEDED = "skipped: giving up root's permission override needs root"
SKIPPED = 77


def has_root():
    return os.geteuid() == 0


@contextlib.contextmanager
def read_only_folder(wine_run, prefix, name, fill):
    """Yields (env, folder): the prefix's environment, and a folder NAME in a new temporary folder, made read-only
    once fill(folder) has put in it what it needs, with the prefix's server running without the override. The
    server is ended and the folder removed afterwards."""
    env = dict(os.environ, ZANFER_WINE_PREFIX=prefix, ZANFER_WINE_BARE="1", WINEPREFIX=prefix, WINEDEBUG="-all")
    # The prefix is made, and its server from that gone, before the server of the test starts.
    subprocess.run([wine_run, "hostname"], env=env, stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["wineserver", "-k"], env=env)
    subprocess.run(["wineserver", "-w"], env=env)
    work = tempfile.mkdtemp(prefix="zanfer-read-only-")
    folder = os.path.join(work, name)
    try:
        os.makedirs(folder)
        fill(folder)
        os.chmod(folder, 0o555)
        subprocess.run(DROP_OVERRIDE + ["wineserver", "-p5"], env=env, check=True)
        yield env, folder
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        if os.path.isdir(folder):
            os.chmod(folder, 0o755)
        shutil.rmtree(work, ignore_errors=True)
