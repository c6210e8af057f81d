"""Screenshots: --capture and its modes through the console face against a window of known pixels (the tests'
pattern window, or under Wine a Windows program's), the region overlay driven with the pointer and the keys, two
RandR monitors, the window's own button, and the portal of a Wayland session (the real xdg-desktop-portal on a
private session bus, with a dbusmock backend of the test's own)."""
import ctypes
import os
import re
import shutil
import subprocess
import tempfile
import time

from .checks import STEP_TIMEOUT, WINE_START_TIMEOUT, CheckFailed, Lines, Skipped, check, wait_until
from .session import Session
from .steps import new_url, uploads_sent

SHOT_NAME = re.compile(r"^\[1/1\] (screenshot-\d{8}-\d{6}\.png)  \(", re.M)
OK_LINE = re.compile(r"^      \[OK\] (https://\S+)$", re.M)
OVERLAY_TITLE = "Zanfer Uploader capture"
# The pattern window's place and size, inside the session's 1280 x 800 screen.
PATTERN = (240, 160, 300, 200)
# Where the window's "📷 スクリーンショット" button is, in the window's coordinates.
SCREENSHOT_BUTTON = (664, 151)


# --- pictures ---
def png_size(png):
    """Width and height from a PNG's header."""
    check(png[:8] == b"\x89PNG\r\n\x1a\n", "the upload is a PNG file")
    return int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")


def png_rgb(png):
    """A PNG's pixels as 8-bit RGB, row by row, as ImageMagick decodes them."""
    return subprocess.run(["convert", "png:-", "-depth", "8", "rgb:-"], input=png, capture_output=True,
                          check=True).stdout


def root_rgb(session):
    """The whole screen's pixels as xwd reads them (the pointer is never in them), 8-bit RGB."""
    xwd = subprocess.run(["xwd", "-root", "-silent"], env=session.env, capture_output=True, check=True).stdout
    return subprocess.run(["convert", "xwd:-", "-depth", "8", "rgb:-"], input=xwd, capture_output=True,
                          check=True).stdout


def keep_screen(session, name):
    """The whole screen as a PNG in --shots, for a person to look at."""
    if session.options.shots:
        os.makedirs(session.options.shots, exist_ok=True)
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=session.env, capture_output=True, check=True).stdout
        subprocess.run(["convert", "xwd:-", os.path.join(session.options.shots, name + ".png")], input=xwd, check=True)


def screen_size(session):
    info = session._x(["xwininfo", "-root"])
    return (int(re.search(r"Width: (\d+)", info).group(1)), int(re.search(r"Height: (\d+)", info).group(1)))


def crop(rgb, width, box):
    x, y, w, h = box
    return b"".join(rgb[((y + row) * width + x) * 3:((y + row) * width + x + w) * 3] for row in range(h))


def pattern_rgb(width, height):
    """What zanfer-test-pattern (and its Windows twin) paints."""
    return bytes(value for y in range(height) for x in range(width)
                 for value in ((x * 7 + y * 3) % 256, (x ^ y) % 256, (x * y // 5) % 256))


def check_picture(png, expected, size, what):
    got = png_size(png)
    check(got == size, "%s: the picture is %d x %d (was %d x %d)" % ((what,) + size + got))
    pixels = png_rgb(png)
    if pixels != expected:
        wrong = next(i for i in range(min(len(pixels), len(expected))) if pixels[i] != expected[i]) // 3
        raise CheckFailed("%s: pixel (%d, %d) differs" % (what, wrong % size[0], wrong // size[0]))
    check(True, "%s: every pixel is the screen's" % what)


# --- the pattern window ---
def show_pattern(session):
    """The pattern window, and where its own area is on the screen (x, y, width, height)."""
    width, height, x, y = PATTERN
    if session.options.wine_run:
        command, env = [session.options.wine_run, session.options.pattern, str(width), str(height), str(x),
                        str(y)], session._wine_env()
        timeout = WINE_START_TIMEOUT
    else:
        command, env, timeout = [session.options.pattern, str(width), str(height), str(x), str(y)], session.env, STEP_TIMEOUT
    process = session._spawn(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)
    Lines(process.stdout).expect(lambda line: line.startswith("ready"), timeout, "the pattern window")
    window = wait_until(lambda: session._x(["xdotool", "search", "--onlyvisible", "--name", "^zanfer-test-pattern$"])
                        .split()[-1:], STEP_TIMEOUT, "the pattern window is mapped")[0]
    info = session._x(["xwininfo", "-id", window])
    left = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    top = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    # Painted once the window manager has put it in place.
    time.sleep(0.5)
    return window, (left, top, width, height)


def frame_of(session, window, area):
    """The window's frame as the window manager draws it: its area and _NET_FRAME_EXTENTS around it."""
    extents = re.search(r"= (\d+), (\d+), (\d+), (\d+)", session._x(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]))
    left, right, top, bottom = (int(value) for value in extents.groups()) if extents else (0, 0, 0, 0)
    x, y, w, h = area
    return x - left, y - top, w + left + right, h + top + bottom


def stale_window_on_top(session):
    """Puts a window that does not exist on top of the window manager's stacking list, as a window that closed just
    after the list was written: every request about it fails with BadWindow."""
    x = ctypes.CDLL("libX11.so.6")
    pointer, number = ctypes.c_void_p, ctypes.c_ulong
    x.XOpenDisplay.restype, x.XOpenDisplay.argtypes = pointer, [ctypes.c_char_p]
    x.XDefaultRootWindow.restype, x.XDefaultRootWindow.argtypes = number, [pointer]
    x.XInternAtom.restype, x.XInternAtom.argtypes = number, [pointer, ctypes.c_char_p, ctypes.c_int]
    x.XChangeProperty.argtypes = [pointer, number, number, number, ctypes.c_int, ctypes.c_int, ctypes.c_void_p,
                                  ctypes.c_int]
    x.XSync.argtypes = [pointer, ctypes.c_int]
    x.XCloseDisplay.argtypes = [pointer]
    listed = [int(value, 16) for value in re.findall(r"0x[0-9a-f]+", session._x(
        ["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]))]
    windows = (ctypes.c_ulong * (len(listed) + 1))(*listed, 0x7FFFFE)
    display = x.XOpenDisplay(session.env["DISPLAY"].encode())
    x.XChangeProperty(display, x.XDefaultRootWindow(display), x.XInternAtom(display, b"_NET_CLIENT_LIST_STACKING", 0),
                      33, 32, 0, windows, len(listed) + 1)  # XA_WINDOW, PropModeReplace
    x.XSync(display, 0)
    x.XCloseDisplay(display)
    check("0x7ffffe" in session._x(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"]),
          "a window that does not exist is on top of the stacking list")


# --- the console face ---
class CaptureRun:
    """zanfer-uploader with a --capture word, its temporary files in a folder of the session's; wait() gives its
    status, its output and what it left there."""

    def __init__(self, session, word, env=None):
        self.session = session
        self.temporary = tempfile.mkdtemp(dir=session.dir, prefix="tmp-")
        if session.options.wine_run:
            command, run_env = [session.options.wine_run, session.executable, word], session._wine_env()
        else:
            command, run_env = [session.executable, word], dict(session.env, SSL_CERT_FILE=session.ca)
        run_env["TMPDIR"] = self.temporary
        run_env.update(env or {})
        self.output = tempfile.TemporaryFile(dir=session.dir)
        self.process = subprocess.Popen(command, env=run_env, stdin=subprocess.DEVNULL, stdout=self.output,
                                        stderr=subprocess.DEVNULL)

    def _output_so_far(self):
        # Read at its start without moving the offset the run writes at, which the two share.
        descriptor = self.output.fileno()
        return os.pread(descriptor, os.fstat(descriptor).st_size, 0)

    def wait_for_overlay(self):
        timeout = WINE_START_TIMEOUT if self.session.options.wine_run else STEP_TIMEOUT
        wait_until(lambda: self.process.poll() is not None or self.session._x(
            ["xdotool", "search", "--onlyvisible", "--name", "^%s$" % OVERLAY_TITLE]).strip(), timeout,
            "the overlay takes the pointer and the keyboard")
        check(self.process.poll() is None, "the overlay is up")

    def wait(self):
        timeout = WINE_START_TIMEOUT if self.session.options.wine_run else STEP_TIMEOUT
        if self.session.options.wine_run:
            # Its output on a file, the Windows build shows the run in a console window of its own too, which waits
            # for a key at the end: it is pressed there once the prompt is up.
            console = wait_until(lambda: self.process.poll() is not None or self.session._x(
                ["xdotool", "search", "--onlyvisible", "--name", r"zanfer-uploader\.exe"]).split()[-1:], timeout,
                "the run's console window")
            if console is not True and self.process.poll() is None:
                wait_until(lambda: self.process.poll() is not None or b"Done:" in self._output_so_far(), timeout,
                           "the run's summary")
                time.sleep(1)
                self.session._x(["xdotool", "windowactivate", "--sync", console[0], "key", "Return"])
        status = self.process.wait(timeout=timeout)
        self.output.seek(0)
        text = self.output.read().decode(errors="replace")
        self.output.close()
        left = os.listdir(self.temporary)
        if self.session.options.wine_run:
            # Wine's temporary folder is the prefix's own.
            left = []
        return status, text, left


def uploaded(session, status, output, left, what):
    """The stored picture of a run that uploaded one."""
    check(status == 0, "%s: the run ends with status 0 (was %d):\n%s" % (what, status, output))
    named = SHOT_NAME.search(output)
    check(named is not None, "%s: the console names the picture screenshot-YYYYMMDD-HHMMSS.png:\n%s" % (what, output))
    ok = OK_LINE.search(output)
    check(ok is not None, "%s: and shows its URL" % what)
    check(left == [], "%s: no temporary file is left behind (%s)" % (what, left))
    return session.stored(ok.group(1))


def drag(session, start, end, shot):
    """A drag with the left button from `start` (None: where the pointer is) to `end`, in steps, as a hand makes it;
    the screen is kept as `shot` before the button goes up."""
    if start is None:
        start = tuple(int(value) for value in re.findall(r"[xy]:(\d+)", session._x(["xdotool", "getmouselocation"])))
    else:
        session._x(["xdotool", "mousemove", str(start[0]), str(start[1])])
    session._x(["xdotool", "mousedown", "1"])
    for step in (1, 2, 3):
        session._x(["xdotool", "mousemove", str(start[0] + (end[0] - start[0]) * step // 3),
                    str(start[1] + (end[1] - start[1]) * step // 3)])
        time.sleep(0.05)
    keep_screen(session, shot)
    session._x(["xdotool", "mouseup", "1"])


# --- the cases ---
def case_capture_region(options):
    """A region dragged over the pattern uploads exactly it; a click on its window uploads its frame; Enter the
    whole monitor; Esc or a right click nothing."""
    session = Session(options)
    try:
        window, area = show_pattern(session)
        x, y, w, h = area
        expected = pattern_rgb(w, h)
        # The pointer rests inside the pattern: nothing on the screen changes under it (no hover of a title bar).
        session._x(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)])
        time.sleep(0.2)
        screen = screen_size(session)
        before = root_rgb(session)

        # Two pixels right and one down of the pattern's corner, then put right by the keys: the overlay moves the
        # pointer, and the drag starts from there.
        run = CaptureRun(session, "--capture")
        run.wait_for_overlay()
        session._x(["xdotool", "mousemove", str(x + 2), str(y + 1)])
        session._x(["xdotool", "key", "--delay", "60", "Left", "Left", "Up"])
        time.sleep(0.2)
        drag(session, None, (x + w - 1, y + h - 1), "capture-drag")
        png = uploaded(session, *run.wait(), "a region dragged over the pattern")
        check_picture(png, expected, (w, h), "the region")

        run = CaptureRun(session, "--capture")
        run.wait_for_overlay()
        session._x(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)])
        time.sleep(0.1)
        session._x(["xdotool", "click", "1"])
        frame = frame_of(session, window, area)
        png = uploaded(session, *run.wait(), "a click on the pattern's window")
        check_picture(png, crop(before, screen[0], frame), frame[2:], "the window's frame %s" % (frame,))

        run = CaptureRun(session, "--capture")
        run.wait_for_overlay()
        keep_screen(session, "capture-overlay")
        session._x(["xdotool", "key", "Return"])
        png = uploaded(session, *run.wait(), "Enter")
        check_picture(png, before, screen, "the whole monitor")

        for what, gesture in [("Esc", ["key", "Escape"]), ("a right click", ["click", "3"])]:
            sent = len(uploads_sent(session))
            run = CaptureRun(session, "--capture")
            run.wait_for_overlay()
            session._x(["xdotool", *gesture])
            status, output, left = run.wait()
            check(status == 1, "%s: the run ends with status 1 (was %d)" % (what, status))
            check(output == "Capture cancelled\n", "%s: it says %r" % (what, output))
            check(left == [], "%s: and leaves no file (%s)" % (what, left))
            check(len(uploads_sent(session)) == sent, "%s: nothing was uploaded" % what)
    finally:
        session.close()


def case_capture_screens(options):
    """Two RandR monitors side by side: --capture=all takes both as one picture, --capture=screen the one under the
    pointer; --capture=window the active window's frame. A window gone from under the stacking list is passed by.
    The server offers no shared memory (MIT-SHM) here, so the screen is read through the connection (XGetImage)."""
    session = Session(options, screen="2560x1024x24", display_args=["-extension", "MIT-SHM"])
    try:
        extensions = session._x(["xdpyinfo", "-queryExtensions"])
        check("RANDR" in extensions and "MIT-SHM" not in extensions, "the display has RandR and no MIT-SHM")
        for name, geometry, output in [("left", "1280/338x1024/270+0+0", "screen"),
                                       ("right", "1280/338x1024/270+1280+0", "none")]:
            subprocess.run(["xrandr", "--setmonitor", name, geometry, output], env=session.env, check=True,
                           capture_output=True)
        monitors = session._x(["xrandr", "--listmonitors"])
        check(monitors.startswith("Monitors: 2"), "the display has two monitors:\n%s" % monitors)
        window, area = show_pattern(session)
        session._x(["xdotool", "windowactivate", "--sync", window])
        session._x(["xdotool", "mousemove", "2000", "500"])
        time.sleep(0.3)
        before = root_rgb(session)
        stale_window_on_top(session)

        png = uploaded(session, *CaptureRun(session, "--capture=all").wait(), "--capture=all")
        check_picture(png, before, (2560, 1024), "both monitors")
        png = uploaded(session, *CaptureRun(session, "--capture=screen").wait(), "--capture=screen")
        check_picture(png, crop(before, 2560, (1280, 0, 1280, 1024)), (1280, 1024), "the right monitor")
        frame = frame_of(session, window, area)
        png = uploaded(session, *CaptureRun(session, "--capture=window").wait(), "--capture=window")
        check_picture(png, crop(before, 2560, frame), frame[2:], "the active window's frame %s" % (frame,))
    finally:
        session.close()


def case_capture_wine(options):
    """(Wine) A region dragged over a Windows program's pattern window, and the whole screen, read through GDI."""
    if not options.wine_run:
        raise Skipped("a case of the Windows build")
    session = Session(options)
    try:
        session._prepare_wine()
        window, area = show_pattern(session)
        x, y, w, h = area
        session._x(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)])
        time.sleep(0.3)
        screen = screen_size(session)
        before = root_rgb(session)
        run = CaptureRun(session, "--capture")
        run.wait_for_overlay()
        drag(session, (x, y), (x + w - 1, y + h - 1), "capture-drag")
        png = uploaded(session, *run.wait(), "a region dragged over the pattern")
        check_picture(png, pattern_rgb(w, h), (w, h), "the region")
        png = uploaded(session, *CaptureRun(session, "--capture=screen").wait(), "--capture=screen")
        check_picture(png, before, screen, "the screen")
    finally:
        session.close()


def case_capture_button(options):
    """The window's "📷 スクリーンショット": the window is off the screen when the picture is taken, and comes back with
    the picture's row, its URL on the clipboard. On Linux and under Wine."""
    session = Session(options)
    try:
        # A plain background: wherever the window was, the picture must show it.
        subprocess.run(["xsetroot", "-solid", "#204060"], env=session.env, check=True)
        session.start_app()
        session.wait_for_screen(lambda image: image.distinct_colours() > 4, "the first frame is drawn")
        session.click(*SCREENSHOT_BUTTON)
        wait_until(lambda: session._x(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % OVERLAY_TITLE]).strip(),
                   STEP_TIMEOUT, "the overlay takes the pointer and the keyboard")
        check(session._find_window() is None, "the window is off the screen while the overlay is up")
        keep_screen(session, "capture-button-overlay")
        session._x(["xdotool", "mousemove", "20", "700"])
        if options.wine_run:
            # Wine asks the window manager for the overlay's focus, which openbox, keeping it on the window that
            # had it, does not give: a click on the bare desktop takes the monitor as Enter does.
            session._x(["xdotool", "click", "1"])
        else:
            session._x(["xdotool", "key", "Return"])
        url = new_url(session, None)
        check(True, "the picture's URL is on the clipboard (%s)" % url)
        wait_until(session._find_window, STEP_TIMEOUT, "the window is back")
        png = session.stored(url)
        width, height = png_size(png)
        pixels = png_rgb(png)
        background = bytes((0x20, 0x40, 0x60))
        check((width, height) == screen_size(session), "the picture is the whole monitor")
        check(pixels == background * (width * height), "every pixel is the background's: the window is not in it")
        session.screenshot("capture-button-row")
        session.close_window()
    finally:
        session.close()


# --- the portal ---
PORTAL_BACKEND = "org.freedesktop.impl.portal.desktop.zanfertest"


def dbusmock_python():
    """A Python with python3-dbusmock: Debian's, which a python3 of the user's own earlier on PATH may not be."""
    for candidate in ("/usr/bin/python3", shutil.which("python3")):
        if candidate and subprocess.run([candidate, "-c", "import dbusmock"], capture_output=True).returncode == 0:
            return candidate
    raise Skipped("no python3 with dbusmock (python3-dbusmock)")


def backend_script(answer, uri):
    """A dbusmock server on the bus: Screenshot answering `answer` with `uri`, and the Access dialog the portal
    needs beside it (always granted)."""
    return """
import dbus, dbusmock, sys
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName(%r, bus, allow_replacement=True, replace_existing=True, do_not_queue=True)
main = dbusmock.mockobject.DBusMockObject(name, "/org/freedesktop/portal/desktop",
                                          "org.freedesktop.impl.portal.Screenshot", {})
main.AddMethod("org.freedesktop.impl.portal.Screenshot", "Screenshot", "ossa{sv}", "ua{sv}",
               "ret = (dbus.UInt32(%d), {'uri': dbus.String(%r, variant_level=1)})")
main.AddMethod("org.freedesktop.impl.portal.Screenshot", "PickColor", "ossa{sv}", "ua{sv}", "ret = (2, {})")
main.AddProperty("org.freedesktop.impl.portal.Screenshot", "version", dbus.UInt32(2))
main.AddMethod("org.freedesktop.impl.portal.Access", "AccessDialog", "osssssa{sv}", "ua{sv}", "ret = (0, {})")
print("ready", flush=True)
GLib.MainLoop().run()
""" % (PORTAL_BACKEND, answer, uri)


class PortalBus:
    """A private session bus with xdg-desktop-portal on it, told by XDG_DESKTOP_PORTAL_DIR to use our backend (or,
    with `answer` None, none at all)."""

    def __init__(self, session, answer, uri=""):
        self.session = session
        self.processes = []
        portal = "/usr/libexec/xdg-desktop-portal"
        if not os.path.exists(portal):
            raise Skipped("no xdg-desktop-portal")
        launched = subprocess.run(["dbus-launch", "--sh-syntax"], env=session.env, capture_output=True, text=True,
                                  check=True).stdout
        self.address = re.search(r"DBUS_SESSION_BUS_ADDRESS='([^']+)'", launched).group(1)
        self.bus_pid = int(re.search(r"DBUS_SESSION_BUS_PID=(\d+)", launched).group(1))
        portals = tempfile.mkdtemp(dir=session.dir, prefix="portals-")
        if answer is not None:
            with open(os.path.join(portals, "zanfertest.portal"), "w") as out:
                out.write("[portal]\nDBusName=%s\nInterfaces=org.freedesktop.impl.portal.Screenshot;"
                          "org.freedesktop.impl.portal.Access;\nUseIn=zanfertest\n" % PORTAL_BACKEND)
        # What a program on this bus in a Wayland session of this desktop has in its environment.
        self.variables = dict(DBUS_SESSION_BUS_ADDRESS=self.address, XDG_CURRENT_DESKTOP="zanfertest",
                              XDG_DESKTOP_PORTAL_DIR=portals, XDG_SESSION_TYPE="wayland")
        self.env = dict(session.env, **self.variables)
        if answer is not None:
            backend = subprocess.Popen([dbusmock_python(), "-c", backend_script(answer, uri)], env=self.env,
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.processes.append(backend)
            Lines(backend.stdout).expect(lambda line: line == "ready", STEP_TIMEOUT, "the portal's test backend")
        frontend = subprocess.Popen([portal, "--replace"], env=self.env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
        self.processes.append(frontend)
        wait_until(lambda: "org.freedesktop.portal.Desktop" in subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.ListNames"], env=self.env, capture_output=True, text=True).stdout,
            STEP_TIMEOUT, "the portal is on the bus")

    def close(self):
        for process in self.processes:
            process.kill()
            process.wait()
        os.kill(self.bus_pid, 15)


def case_capture_portal(options):
    """A Wayland session's --capture=screen through the real portal frontend: the backend's PNG uploaded byte for
    byte; a backend that answers "cancelled" or refuses, one that names a file that is no PNG or a named pipe, and
    no backend at all, each said."""
    session = Session(options)
    try:
        picture = os.path.join(session.dir, "portal shot.png")
        subprocess.run(["convert", "-size", "64x48", "gradient:red-blue", picture], check=True)
        with open(picture, "rb") as source:
            known = source.read()
        # A backend that lies: a file that is no picture (the user's key, say), and a named pipe that no one
        # writes, which a plain read would wait on for ever.
        secret = os.path.join(session.dir, "id_rsa")
        with open(secret, "w") as out:
            out.write("-----BEGIN OPENSSH PRIVATE KEY-----\n")
        pipe = os.path.join(session.dir, "portal-pipe.png")
        os.mkfifo(pipe)
        shot = "file://" + picture.replace(" ", "%20")
        for answer, what, uri, expected in [
                (0, "a picture", shot, None), (1, "cancelled", shot, "Capture cancelled\n"),
                (2, "refusal", shot, "The desktop refused to take the screenshot\n"),
                (None, "no backend", shot, "This desktop offers no screenshot portal\n"),
                (0, "file that is no PNG", "file://" + secret,
                 "Capture failed: the desktop's screenshot is not a PNG file\n"),
                (0, "named pipe", "file://" + pipe,
                 "Capture failed: the desktop's screenshot could not be read: %s\n" % pipe)]:
            bus = PortalBus(session, answer, uri)
            try:
                run = CaptureRun(session, "--capture=screen", env=bus.variables)
                status, output, left = run.wait()
            finally:
                bus.close()
            if expected is None:
                stored = uploaded(session, status, output, left, "the portal's " + what)
                check(stored == known, "the service holds the portal's PNG byte for byte")
            else:
                check(status == 1, "the portal's %s: the run ends with status 1 (was %d)" % (what, status))
                check(output == expected, "the portal's %s: it says %r" % (what, output))
                check(left == [], "and leaves no file (%s)" % left)
        check(len(uploads_sent(session)) == 1, "only the picture was uploaded")
    finally:
        session.close()
