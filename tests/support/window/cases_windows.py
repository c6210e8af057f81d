"""What only the Windows build does, under Wine: the settings window's Send-to shortcut, the open dialog owned by
the window, and a d3d11.dll planted beside the executable left unloaded."""
import glob
import os
import shutil
import subprocess

from .checks import STEP_TIMEOUT, WINE_START_TIMEOUT, check, wait_until
from .session import Session
from .window_image import drawn


def case_send_to(options):
    session = Session(options)
    try:
        # The prefix's user folders exist once Wine has run in it.
        session._prepare_wine()
        session.wine_ready = True
        folders = glob.glob(os.path.join(session.wine_prefix(), "drive_c", "users", "*", "AppData", "Roaming",
                                         "Microsoft", "Windows", "SendTo"))
        check(len(folders) == 1, "the prefix has one user's Send-to folder (%s)" % folders)
        shortcut = os.path.join(folders[0], "Zanfer Uploader.lnk")
        if os.path.exists(shortcut):
            os.remove(shortcut)  # left by an earlier session that failed
        session.start_app()
        before = list(session.wait_for_screen(drawn, "the first frame is drawn").samples())

        def changed(image):
            return sum(1 for a, b in zip(before, image.samples()) if a != b) >= len(before) // 100

        # "⚙ 設定" sits at the right end of the top bar; the settings window opens in the middle, its box below
        # the two fields, above "接続を確認".
        session.click(session.box[2] - 30, 16)
        unchecked = session.wait_for_screen(changed, "the settings window opens")
        box = (session.box[2] // 2 - 137, session.box[3] // 2 + 10)
        session.click(*box)
        wait_until(lambda: os.path.exists(shortcut), STEP_TIMEOUT, "the shortcut is in the Send-to folder")
        with open(shortcut, "rb") as link:
            target = link.read()
        name = os.path.basename(session.executable)
        check(name.encode() in target or name.encode("utf-16-le") in target,
              "the shortcut leads to %s" % name)
        shown = list(unchecked.samples())
        session.wait_for_screen(lambda image: list(image.samples()) != shown, "the box shows the shortcut",
                                name="send-to-on")
        check(True, "the box is drawn checked")
        session.click(*box)
        wait_until(lambda: not os.path.exists(shortcut), STEP_TIMEOUT, "the shortcut is taken away")
        check(True, "a second click took the shortcut away")
        # Wine's shell link reads the volume of the target's drive, and Z: (the Unix root) tells it nothing.
        session.close_window(wine_noise=("wine: Read access denied for device",))
    finally:
        session.close()


def case_planted_d3d11(options):
    session = Session(options)
    try:
        planted = os.path.join(os.path.dirname(session.executable), "d3d11.dll")
        marker = planted + ".loaded"
        shutil.copy2(options.planted_d3d11, planted)
        # Native first: Wine takes a DLL of that name from a program's folder, as Windows does with any DLL that is
        # not one of its KnownDLLs.
        preferred = {"WINEDLLOVERRIDES": "d3d11=n,b"}
        # Wine's Z: drive is the Unix root.
        entry = "Z:" + planted.replace("/", "\\") + ",D3D11CreateDevice"
        done = subprocess.run([options.wine_run, "rundll32.exe", entry],
                              env=dict(session._wine_env(), **preferred), capture_output=True,
                              timeout=WINE_START_TIMEOUT)
        check(os.path.exists(marker), "the stand-in leaves its marker when it is loaded (rundll32 ended with %s)" %
              done.returncode)
        os.remove(marker)

        session.start_app(wine_env=preferred)
        session.wait_for_screen(drawn, "the first frame is drawn", name="planted-d3d11")
        check(True, "the window shows a drawn frame")
        session.close_window()
        check(not os.path.exists(marker), "the d3d11.dll planted beside the executable was not loaded")
    finally:
        session.close()


def case_picker_owner(options):
    """Ctrl+O shows the system's open dialog owned by the window, so that it stays above it (Wine tells the window
    manager: WM_TRANSIENT_FOR names the window); Escape closes it, and the window takes its close again."""
    session = Session(options)
    try:
        # The prefix's user folders exist once Wine has run in it. Wine linked the profile's Desktop, Documents
        # and the like to the home folder of the session that made the prefix, gone since: the shell cannot find
        # its desktop folder then, and Wine's open dialog fails as it starts. A Windows profile has folders there.
        session._prepare_wine()
        session.wine_ready = True
        for link in glob.glob(os.path.join(session.wine_prefix(), "drive_c", "users", "*", "*")):
            if os.path.islink(link) and not os.path.exists(link):
                os.remove(link)
                os.mkdir(link)
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        session.keys("ctrl+o")

        def owned_dialog():
            for window in session._x(["xdotool", "search", "--onlyvisible", "--name", ""]).split():
                said = session._x(["xprop", "-id", window, "WM_TRANSIENT_FOR"])
                if "#" in said and int(said.rsplit("#", 1)[1], 16) == int(session.window):
                    return window
            return None

        dialog = wait_until(owned_dialog, WINE_START_TIMEOUT, "a dialog owned by the window opens", interval=0.3)
        title = session._x(["xdotool", "getwindowname", dialog]).strip()
        check(True, "the open dialog (%r) is the window's own" % title)
        session.keys("Escape")
        wait_until(lambda: owned_dialog() is None, STEP_TIMEOUT, "Escape closes the dialog", interval=0.3)
        session.close_window()
    finally:
        session.close()
