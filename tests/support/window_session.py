#!/usr/bin/env python3
"""The real window end to end: the built executable on a virtual X display of its own, against the loopback test
service, driven from outside as a person would (drags, the close button) and checked by screenshots.

usage: window_session.py --uploader EXE --service EXE --drag EXE [--owner EXE | --clipboard-probe EXE]
                         [--wine-run SCRIPT [--trust EXE | --no-request] [--planted-d3d11 DLL]] [--sanitized]
                         [--shots DIR] [--repeat N] [--seed N] [--busy N] CASE

CASE is one of:
  opens          the window opens with its title, its icon and a drawn first frame; the upload-limit request
                 reaches the service; closing it ends the process with status 0.
  drag           files dragged over the window darken it until the drag leaves; a dropped file is uploaded.
  close-stalled  while the service holds an upload unanswered, closing the window ends the process within a
                 second, with status 0.
  click          a click whose press and release come at once (as a touchpad's tap does) opens the settings
                 window.
  file-list      with an API key in the settings, a click on the files tab lists the account's files.
  close-soon     --repeat times: the window is closed as it asks for the upload limit, at a random moment of
                 its first two seconds, or right after an upload has been drawn as done; each close ends the
                 process within 1.5 s with status 0.
  close-any-moment  --repeat times: the window is closed at a random moment of the first two seconds after it
                 shows, by a client that is not the window manager (as a desktop's task bar or a script does);
                 every close ends the process within 2 s with status 0. All tries run; the failures are counted.
  uploads-drawn  --repeat files dropped one after another: each upload's URL reaches the clipboard without any
                 other input (the window drew a frame after each job ended).
  scaled         on a display whose X resources say Xft.dpi: 192 (a desktop set to 200 %), the window opens at
                 2200 x 1280 and shows what it shows at 96 dpi, twice as large: its screenshot halved matches the
                 one taken at 96 dpi on the same display.
  no-japanese-font  (Wine) in a prefix that has no font but Wine's own, the window's Japanese labels draw: OCR
                 of its screenshot reads "アップロード" and "ファイル一覧".
  korean-name    (Wine) in a prefix whose only font beside Wine's own is a Korean one, outside the window's
                 Japanese candidates, a dropped file's Korean name draws in its row: OCR reads it.
  cause-line     in a network of its own holding only loopback (so no lookup leaves the machine), with a domain
                 under .invalid in the settings, a dropped file's row fails and the line under its message names
                 the cause in Japanese: OCR reads it. Skipped (status 77) where no such network can be made.
  send-to        (Wine) in the settings window, a click on "「送る」メニューに追加" puts a shortcut to the executable in
                 the user's Send-to folder and shows the box checked; a second click takes the shortcut away.
  planted-d3d11  (Wine) a d3d11.dll planted beside the executable (--planted-d3d11, a stand-in that leaves a marker
                 beside itself when loaded), which Wine is told to prefer to its own for the run, is not loaded,
                 and the window opens and draws all the same. A load of the stand-in by its path first shows that
                 the marker does come when it is loaded.
  first-start    with no settings file and the placeholder domain built in, the window opens with its settings
                 window, the domain field taking the keyboard: a drop then sends nothing; the domain typed and
                 Enter save it beside the program, the upload limit is asked for, and the next drop is uploaded.
                 (A build with a real domain built in opens as ever: the case checks that instead.)
  account-change with a key, the files tab lists the account's files; the key changed in the settings window
                 (Tab, the new key, Enter) empties the table at once and lists the other account's, which has none.
  hebrew-name    a dropped file's Hebrew name draws right to left in its row (OCR reads the word, which a drawing
                 in stored order would reverse), beside an Arabic name drawn joined; under Wine in a prefix whose
                 fonts beside Wine's own are Noto Sans Hebrew, Arabic and Thai, found through the system's fallback.
  thai-name      a dropped file's Thai name draws readably in its row: OCR reads it. (Under Wine it draws in Noto
                 Sans Thai, whose loopless letters Tesseract does not read at this size: not run there.)
  qr-code        a finished upload row's "QR" opens the QR code window, whose screenshot zbarimg decodes to the
                 exact URL on the clipboard; on Linux again on a display whose Xft.dpi is 192 (scale 2).
  cancel-retry   a dropped file that the service takes in slowly is cancelled with a click on its row's
                 "キャンセル": the service records a body that ended short; a click on "再試行", which takes its
                 place, uploads the file whole, and its URL reaches the clipboard.
  folder-dialog  a folder dragged onto the window asks what it is to become and sends nothing meanwhile; Enter,
                 the default answer, uploads it as one ZIP archive, which Python's zipfile reads back whole with the
                 folder's tree.
  link-menu      a right click on a finished row's URL opens its link menu: its Markdown, HTML and BBCode items put
                 the picture's link in that form on the clipboard, the name escaped.
  speed-label    a file that the service takes in slowly shows its speed beside its bar (OCR reads "12.3 KB/s").
  paste          Ctrl+V (typed with xdotool) uploads the files on the clipboard, a uri-list from xclip with a
                 space and a Japanese name, then a 3 MiB PNG offered through INCR (--owner), stored byte for byte
                 under its clipboard-YYYYMMDD-HHMMSS.png name; each time the new URL reaches the clipboard. Under
                 Wine (--clipboard-probe) CF_HDROP with two files, then a 2 x 2 CF_DIBV5 with alpha, whose stored
                 PNG has the same pixels.
  paste-silent   while an owner that never answers holds the clipboard, Ctrl+V leaves the window drawing (a drag
                 leaving it takes its overlay away while the status line says the clipboard is read), then the
                 status line reports the paste that found nothing.
  paste-text     files that only the clipboard's plain text names (x-special/nautilus-clipboard, as any program
                 can write it) are not uploaded at Ctrl+V: a dialog asks first, and only its "アップロード" sends
                 them.
  paste-own      after an upload the window itself owns the clipboard: Ctrl+V asks it, without a deadlock, finds
                 text only and says so; the URL stays on the clipboard; requestors killed before the window answers
                 them leave it running, and the next drop still uploads.
  console-clipboard  zanfer-uploader --clipboard with nothing on the clipboard says so and ends with status 1;
                 with a PNG on it, uploads it under its clipboard name through the console face, status 0, and
                 leaves no temporary file behind.
  console-clipboard-refused  --clipboard refuses files named by the clipboard's plain text, and gives up an owner
                 that sends 16 bytes every 4 s and one that sends without end: each time a line says why, the
                 status is 1, nothing is uploaded and no temporary file is left.
  console-clipboard-signals  SIGINT, SIGTERM and SIGHUP while --clipboard reads an image, and SIGINT while it
                 uploads one, end the run by that signal and leave no temporary file. Under Wine
                 (--clipboard-probe): Ctrl+C (SIGINT to its process group, which Wine makes the console's Ctrl+C)
                 while it uploads a CF_DIBV5 leaves nothing in the prefix's folder for temporary files.

--owner names zanfer-clipboard-owner, the X clipboard owner of the paste cases; --clipboard-probe the Windows
program that puts files and a bitmap on Wine's clipboard.

Each run copies the executable into a directory of its own, since the program reads (and its settings view
writes) the settings file beside itself. With --wine-run the executable is the Windows build, run under Wine by
that script in a prefix kept for window sessions, whose own set-up gives it a Japanese font; --trust names the
Windows program that makes the prefix trust the service's CA, and --no-request leaves out the upload-limit request
where the Windows build cannot make one. The cases about fonts run in prefixes of their own, made without the
set-up steps and with Wine seeing no font of this machine but the ones they name. --sanitized says the executable
runs under AddressSanitizer, which makes every step, the end of the process included, several times slower: the
limits on the time from a close to the process's end are doubled then. Screenshots are kept in --shots when given.
--busy N runs N processes that only spin beside the case, as a busy desktop or CI machine has: timing faults (an
event lost in a race) often show only then. Prints one line per check; exits 0 when all held, 1 with the reason
otherwise, 77 when the case cannot be staged.
"""
import argparse
import ctypes
import fcntl
import glob
import hashlib
import io
import json
import os
import queue
import random
import re
import select
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zipfile

ICON_PNG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "gui", "shell", "assets",
                        "window_icon.png")
SCREEN = "1280x800x24"
# Room for a window of twice 1100 x 640 with its frame.
LARGE_SCREEN = "2560x1600x24"
INNER_SIZE = (1100, 640)
# Generous for a sanitizer build or Wine on a loaded machine; every wait returns as soon as its condition holds,
# so only a failing case takes this long. (Under Wine on a busy machine the first request once had not arrived
# 10 s after the window showed.)
START_TIMEOUT = 30.0
STEP_TIMEOUT = 30.0
EXIT_LIMIT = 1.0
# close-soon: closes sent at a random moment of the first seconds after the window shows, while it still draws
# its first frames and its start-up requests are answered.
CLOSE_SOON_WITHIN = 2.0
CLOSE_SOON_EXIT_LIMIT = 1.5
# close-any-moment: the most a close at any moment of the first seconds may take to end the process, start-up
# that the close interrupts included, on a machine busy with other work.
CLOSE_ANY_MOMENT_EXIT_LIMIT = 2.0
# scaled: the most that the halved 192-dpi picture may differ from the 96-dpi one, in grey levels a pixel on
# average and as the share of pixels far apart. (Measured: 0.5 and 0.2 %; a picture 10 pixels off, 4.6 and 1.9 %.)
SCALED_MEAN_LIMIT = 1.5
SCALED_FAR_APART_LIMIT = 0.01
# The system's Korean font in the korean-name case: Noto Sans CJK, whose second face is the Korean one.
KOREAN_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# The fonts the Wine prefix of the right-to-left and Thai cases sees beside Wine's own, found through DirectWrite's
# fallback as a Windows finds its Hebrew, Arabic and Thai fonts: Wine's fallback names these families for the
# scripts (Windows' names Segoe UI, Leelawadee UI and the like).
SCRIPT_FONTS = ["/usr/share/fonts/truetype/noto/NotoSans%s-Regular.ttf" % script
                for script in ("Hebrew", "Arabic", "Thai")]

# cancel-retry: a file the service would take half a minute to take in (a mebibyte a second), cancelled a few
# seconds after the drop, far from its end even with the sockets' buffers full; the row's action button,
# right-aligned at the end of the list's only row, in the 1100 x 640 window.
SLOW_FILE_SIZE = 32 << 20
CANCEL_AFTER = 3.0
ROW_ACTION = (1062, 298)
# Wine starts its own services beside the program and ends them after it.
WINE_START_TIMEOUT = 90.0
WINE_EXIT_LIMIT = 5.0
# A sanitizer build's steps take several times as long, its exit included.
SANITIZED_EXIT_FACTOR = 2.0
# A prefix made from scratch (wineboot and the set-up steps) on a loaded machine.
WINE_PREFIX_TIMEOUT = 600.0


class CheckFailed(Exception):
    pass


class Skipped(Exception):
    pass


CLONE_NEWNET = 0x40000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1
IFREQ = "16sH22x"  # struct ifreq: the interface's name, then its flags


def enter_private_network():
    """Moves this process, and every process it starts from now on, into a network of its own that holds only a
    loopback interface: a name lookup fails there at once, without a packet leaving the machine, while services on
    loopback still answer. False where the system does not allow it (a process that is not root)."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNET) != 0:
        return False
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        _, flags = struct.unpack(IFREQ, fcntl.ioctl(probe.fileno(), SIOCGIFFLAGS, struct.pack(IFREQ, b"lo", 0)))
        fcntl.ioctl(probe.fileno(), SIOCSIFFLAGS, struct.pack(IFREQ, b"lo", flags | IFF_UP))
    return True


STARTED = time.monotonic()


def check(condition, what):
    if not condition:
        raise CheckFailed(what)
    print("ok [%5.2f s]: %s" % (time.monotonic() - STARTED, what), flush=True)


def exit_limit(options, native):
    """The most a close may take to end the process: `native` for a plain build on Linux."""
    if options.wine_run:
        return WINE_EXIT_LIMIT
    return native * SANITIZED_EXIT_FACTOR if options.sanitized else native


def thread_stacks(pid):
    """Where each thread of a process that should have ended waits, when gdb is there to tell."""
    if shutil.which("gdb") is None:
        return ""
    try:
        stacks = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                                capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired:
        return ""
    return ":\n" + "\n".join(line for line in stacks.splitlines() if line.startswith(("Thread", "#")))


def wait_until(predicate, timeout, what, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckFailed("timed out waiting until " + what)
        time.sleep(interval)


class Lines:
    """The lines a child process writes on a pipe, gathered by a thread so they can be awaited with a time limit."""

    def __init__(self, stream):
        self._queue = queue.Queue()
        self.seen = []
        thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        thread.start()

    def _read(self, stream):
        for line in stream:
            self._queue.put(line.rstrip("\n"))
        self._queue.put(None)

    def expect(self, predicate, timeout, what):
        """The first line from now on that satisfies `predicate`; earlier lines are kept in `seen`."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self._queue.get(timeout=max(deadline - time.monotonic(), 0.001))
            except queue.Empty:
                raise CheckFailed("timed out waiting for " + what) from None
            if line is None:
                raise CheckFailed("the stream ended before " + what)
            self.seen.append(line)
            if predicate(line):
                return line

    def drain(self):
        while True:
            try:
                line = self._queue.get_nowait()
            except queue.Empty:
                return self.seen
            if line is not None:
                self.seen.append(line)


class Image:
    """A screenshot in X's own dump format (xwd, 24 or 32 bits a pixel), seen through a rectangle of it."""

    def __init__(self, xwd, x, y, width, height):
        fields = struct.unpack(">25I", xwd[:100])
        header_size, byte_order, bits_per_pixel, bytes_per_line, ncolours = (
            fields[0], fields[7], fields[11], fields[12], fields[19])
        if bits_per_pixel not in (24, 32):
            raise CheckFailed("screenshot has %d bits a pixel" % bits_per_pixel)
        self.pixels = memoryview(xwd)[header_size + 12 * ncolours:]
        self.pixel_size = bits_per_pixel // 8
        self.line = bytes_per_line
        # Blue comes first in memory on a least-significant-byte-first server.
        self.order = (2, 1, 0) if byte_order == 0 else (self.pixel_size - 3, self.pixel_size - 2, self.pixel_size - 1)
        self.box = (x, y, width, height)

    def samples(self, step=4):
        x, y, width, height = self.box
        red, green, blue = self.order
        for row in range(y, y + height, step):
            base = row * self.line + x * self.pixel_size
            line = self.pixels[base:base + width * self.pixel_size]
            for i in range(0, len(line), step * self.pixel_size):
                yield line[i + red], line[i + green], line[i + blue]

    def mean_luminance(self):
        total = count = 0
        for r, g, b in self.samples():
            total += 0.2126 * r + 0.7152 * g + 0.0722 * b
            count += 1
        return total / count

    def distinct_colours(self):
        return len(set(self.samples()))


class Session:
    def __init__(self, options, service_args=(), screen=SCREEN, wine_fonts=None, api_key="", domain=None,
                 settings_file=True):
        """wine_fonts: None for the window sessions' prefix; otherwise a prefix of its own in which Wine sees these
        font files of this machine and no other. api_key: the key the settings file gives the program; domain: the
        domain it gives, when not the test service's; settings_file: False for none at all, as at a first start, or
        the file's whole text."""
        self.options = options
        self.api_key = api_key
        self.settings_domain = domain
        self.settings_file = settings_file
        self.screen = screen
        self.wine_fonts = wine_fonts
        self.dir = tempfile.mkdtemp(prefix="zanfer-window-")
        self.processes = []
        self.wine_ready = False
        self.service = None
        self.display = None
        self.app = None
        self.window = None
        try:
            self._start_display()
            self._start_service(service_args)
            self._install()
        except BaseException:
            self.close()
            raise

    # --- set-up ---
    def _spawn(self, command, **kwargs):
        process = subprocess.Popen(command, **kwargs)
        self.processes.append(process)
        return process

    def _start_display(self):
        read_end, write_end = os.pipe()
        # -noreset: resources set with xrdb stay when their last client leaves (the server resets otherwise).
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp",
                     "-noreset"],
                    pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + STEP_TIMEOUT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(deadline - time.monotonic(), 0))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                raise CheckFailed("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.dir)
        # The display's own resources decide the window's scale, not a toolkit's variables of the caller's session.
        for name in ("GDK_SCALE", "QT_SCALE_FACTOR"):
            self.env.pop(name, None)
        # A window manager gives the window its title bar and close button, as on a desktop.
        if shutil.which("openbox"):
            self._start_window_manager()

    def _start_window_manager(self, attempts=3):
        """openbox, started again when it dies or stays silent, as it now and then does on a loaded machine;
        the last attempt's own words become the failure."""
        for attempt in range(1, attempts + 1):
            log_path = os.path.join(self.dir, "openbox-%d.err" % attempt)
            with open(log_path, "wb") as log:
                manager = self._spawn(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                      stderr=log)
            try:
                wait_until(lambda: manager.poll() is not None or
                           "window id" in self._x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]),
                           STEP_TIMEOUT, "the window manager runs")
                if manager.poll() is None:
                    return
                reason = "openbox ended with status %s" % manager.returncode
            except CheckFailed as failure:
                reason = str(failure)
                manager.kill()
                manager.wait()
            with open(log_path, "rb") as log:
                said = log.read().decode(errors="replace").strip()
            print("attempt %d: %s%s" % (attempt, reason, ": " + said if said else ""), flush=True)
        raise CheckFailed("the window manager did not start in %d attempts" % attempts)

    def _start_service(self, extra):
        # Wine's WinHTTP matches the certificate's host names only, not its IP address.
        if self.options.wine_run:
            extra = ["--host-name", "localhost", *extra]
        self.service = self._spawn([self.options.service, "--log-requests", *extra], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.service_lines = Lines(self.service.stdout)
        self.service_lines.expect(lambda line: line == "ready", STEP_TIMEOUT, "the test service")
        facts = dict(line.split("=", 1) for line in self.service_lines.seen if "=" in line)
        self.domain, self.ca, self.storage = facts["domain"], facts["ca"], facts["storage"]

    def _install(self):
        app_dir = os.path.join(self.dir, "app")
        os.mkdir(app_dir)
        self.executable = os.path.join(app_dir, "zanfer-uploader" + (".exe" if self.options.wine_run else ""))
        shutil.copy2(self.options.uploader, self.executable)
        # Wine's certificate check matches the host against the certificate's DNS names only, so the Windows
        # build reaches the loopback service by the name its certificate also carries. (The service's answers
        # still name it by its address.)
        self.app_domain = self.domain.replace("127.0.0.1:", "localhost:", 1) if self.options.wine_run else self.domain
        self.app_domain = self.settings_domain or self.app_domain
        self.settings_path = os.path.join(app_dir, "ZanferUploader.setting")
        if self.settings_file:
            with open(self.settings_path, "w", encoding="utf-8") as out:
                out.write(self.settings_file if isinstance(self.settings_file, str) else
                          "DOMAIN=%s\nAPI_KEY=%s\n" % (self.app_domain, self.api_key))

    # --- the program ---
    def _wine_env(self):
        # The session's display, so that Wine's own desktop process, which holds the clipboard, lives on it too.
        env = dict(self.env, ZANFER_WINE_PREFIX=self.wine_prefix())
        if self.wine_fonts is not None:
            env.update(ZANFER_WINE_BARE="1", FONTCONFIG_FILE=self._fontconfig_file())
        return env

    def wine_prefix(self):
        if self.wine_fonts is None:
            return self.options.wine_prefix
        name = "-".join(os.path.splitext(os.path.basename(font))[0] for font in self.wine_fonts) or "none"
        return "%s-fonts-%s" % (self.options.wine_prefix, name)

    def _fontconfig_file(self):
        """A fontconfig set-up that shows Wine the session's fonts alone. Wine keeps the fonts it has seen in the
        prefix's registry, so every session of a prefix shows the same ones, from the same place."""
        home = self.wine_prefix() + ".fontconfig"
        fonts = os.path.join(home, "fonts")
        os.makedirs(fonts, exist_ok=True)
        for font in self.wine_fonts:
            link = os.path.join(fonts, os.path.basename(font))
            if not os.path.islink(link):
                os.symlink(font, link)
        path = os.path.join(home, "fonts.conf")
        with open(path, "w", encoding="utf-8") as out:
            out.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                      "<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n"
                      % (fonts, os.path.join(home, "cache")))
        return path

    def _prepare_wine(self):
        """The prefix exists and is set up before the clock of the window's start runs (a program of Wine's own
        does that), and trusts this service's CA."""
        started = time.monotonic()
        done = subprocess.run([self.options.wine_run, "hostname"], env=self._wine_env(), capture_output=True,
                              timeout=WINE_PREFIX_TIMEOUT)
        check(done.returncode == 0, "the Wine prefix is ready (%.1f s)" % (time.monotonic() - started))
        if self.options.trust:
            # Wine's Z: drive is the Unix root.
            done = subprocess.run([self.options.wine_run, self.options.trust, "Z:" + self.ca], env=self._wine_env(),
                                  capture_output=True, timeout=WINE_START_TIMEOUT)
            check(done.returncode == 0, "the prefix trusts the service's CA")

    def set_resources(self, text):
        """Merges X resources into the display's, as a desktop's settings daemon does (xrdb -merge)."""
        path = os.path.join(self.dir, "resources")
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)
        subprocess.run(["xrdb", "-nocpp", "-merge", path], env=self.env, check=True, capture_output=True)
        check(text.strip() in self._x(["xrdb", "-query"]), "the display's resources hold %r" % text.strip())

    def start_app(self, inner_size=INNER_SIZE, wine_env=None):
        """wine_env: variables added to the program's environment under Wine."""
        self.app_stderr = open(os.path.join(self.dir, "app.err"), "wb")
        if self.options.wine_run:
            # Once a session: the prefix stays set up and trusting this service's CA for the session's other starts.
            if not self.wine_ready:
                self._prepare_wine()
                self.wine_ready = True
            command, env = [self.options.wine_run, self.executable], dict(self._wine_env(), **(wine_env or {}))
            timeout = WINE_START_TIMEOUT
        else:
            command, env, timeout = [self.executable], dict(self.env, SSL_CERT_FILE=self.ca), START_TIMEOUT
        self.app = self._spawn(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=self.app_stderr)
        self.window = wait_until(self._find_window, timeout, "the window is mapped")
        title = "Zanfer Uploader  ver" + self.options.version
        check(self._x(["xdotool", "getwindowname", self.window]).rstrip("\n") == title,
              "the window's title is %r" % title)
        geometry = dict(line.split("=", 1) for line in
                        self._x(["xdotool", "getwindowgeometry", "--shell", self.window]).split())
        self.box = tuple(int(geometry[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        check(self.box[2:] == inner_size, "the window's inner size is %d x %d (was %d x %d)" % (inner_size + self.box[2:]))

    def _find_window(self):
        found = self._x(["xdotool", "search", "--onlyvisible", "--name", "^Zanfer Uploader  ver0\\.81$"]).split()
        return found[-1] if found else None

    def close_window(self, limit=None, wine_noise=()):
        """wine_noise: beginnings of lines that Wine itself writes on the program's standard error, left out."""
        self._x([self.options.drag, "close", self.window])
        started = time.monotonic()
        if limit is None:
            limit = exit_limit(self.options, EXIT_LIMIT)
        # When the window went away tells a close the program did not see from an end that took long. It is looked
        # for every tenth of a second only: each look is a process, and the machine is busy enough.
        gone = None
        deadline = started + max(5, 2 * limit)
        looked = 0.0
        while self.app.poll() is None and time.monotonic() < deadline:
            if gone is None and time.monotonic() - looked >= 0.1:
                looked = time.monotonic()
                if subprocess.run(["xdotool", "getwindowname", self.window], env=self.env,
                                  capture_output=True).returncode != 0:
                    gone = time.monotonic() - started
            time.sleep(0.02)
        if self.app.poll() is None:
            raise CheckFailed("the program still runs %d s after its window was closed (%s)%s" %
                              (max(5, 2 * limit), "the window is still there" if gone is None else
                               "the window went away after %.3f s" % gone, thread_stacks(self.app.pid)))
        status = self.app.wait()
        elapsed = time.monotonic() - started
        if self.options.wine_run and status == -signal.SIGKILL:
            # Wine's server ends a process that asked to end by stopping its threads one by one, and kills it
            # outright when that takes over a second, as it may on a busy machine while a job's thread is inside
            # WinHTTP: the program did end on the close, its status 0 is lost on the way.
            print("note: Wine's server ended the closing program with SIGKILL", flush=True)
            status = 0
        self.app_stderr.close()
        with open(self.app_stderr.name, "rb") as err:
            report = "".join(line for line in err.read().decode(errors="replace").splitlines(keepends=True)
                             if not line.startswith(wine_noise))
        # What the program wrote goes with a wrong status too: it says why it ended so.
        check(status == 0, "the program ended with status 0 (was %s)" % status +
              ("" if not report else "; its standard error:\n" + report))
        check(elapsed <= limit, "the program ended within %.1f s of the close (%.3f s; its window went away %s)" %
              (limit, elapsed, "after %.3f s" % gone if gone is not None else "with it"))
        check(report == "", "the program wrote nothing on standard error" + ("" if not report else ":\n" + report))

    def expect_request(self, method, path, timeout=STEP_TIMEOUT):
        line = self.service_lines.expect(
            lambda l: l.startswith("request %s %s" % (method, path)), timeout, "%s %s at the service" % (method, path))
        return line.split()

    def requests(self):
        return [line for line in self.service_lines.drain() if line.startswith("request ")]

    # --- the screen ---
    def screenshot(self, name=None):
        xwd = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True, check=True).stdout
        # Only the named shots are kept: the ones a person looks at.
        if self.options.shots and name:
            os.makedirs(self.options.shots, exist_ok=True)
            subprocess.run(["convert", "xwd:-", os.path.join(self.options.shots, name + ".png")], input=xwd,
                           check=True)
        return Image(xwd, *self.box)

    def window_grey(self, halve=False):
        """The window's pixels as grey levels, one byte each, row by row; halved in each direction by averaging
        2 x 2 blocks when asked."""
        # The window's own picture, wherever the window manager has put it.
        xwd = self.window_dump()
        command = ["convert", "xwd:-"]
        if halve:
            command += ["-scale", "50%"]
        command += ["-colorspace", "Gray", "-depth", "8", "gray:-"]
        return subprocess.run(command, input=xwd, capture_output=True, check=True).stdout

    def settled_grey(self, name=None, halve=False):
        """The window's grey pixels once two screenshots in a row agree (the first frames are drawn, the fonts
        have grown to every text shown)."""
        previous = [None]

        def same_as_before():
            grey = self.window_grey(halve)
            settled = grey if grey == previous[0] and len(set(grey[::97])) >= 8 else None
            previous[0] = grey
            return settled

        grey = wait_until(same_as_before, STEP_TIMEOUT, "the window's picture settles", interval=0.3)
        if name:
            self.screenshot(name)
        return grey

    def wait_for_screen(self, predicate, what, name=None):
        image = wait_until(lambda: (lambda shot: shot if predicate(shot) else None)(self.screenshot()),
                           STEP_TIMEOUT, what, interval=0.05)
        if name:
            self.screenshot(name)
        return image

    # --- dragging ---
    def start_drag(self, *files):
        drag = self._spawn([self.options.drag, "drag", self.window, *files], env=self.env, stdin=subprocess.PIPE,
                           stdout=subprocess.PIPE, text=True)
        lines = Lines(drag.stdout)
        line = lines.expect(lambda l: l.startswith("hovering"), STEP_TIMEOUT, "the window answers the drag")
        check(line == "hovering accepted=1", "the window accepts the dragged files")
        return drag, lines

    def finish_drag(self, drag, lines, command):
        drag.stdin.write(command + "\n")
        drag.stdin.flush()
        expected = "finished" if command == "drop" else "left"
        line = lines.expect(lambda l: l.startswith(expected), STEP_TIMEOUT, "the drag to end")
        if command == "drop":
            check(line == "finished accepted=1", "the window took the dropped files")
        drag.wait(timeout=STEP_TIMEOUT)

    def window_icon(self):
        """The largest image of the window's _NET_WM_ICON as (width, height, [ARGB values])."""
        text = self._x(["xprop", "-id", self.window, "-notype", "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"])
        if "=" not in text:
            return None
        values = [int(value) for value in text.split("=", 1)[1].replace(",", " ").split()]
        images = []
        while len(values) >= 2:
            width, height = values[0], values[1]
            images.append((width, height, values[2:2 + width * height]))
            values = values[2 + width * height:]
        return max(images, key=lambda image: image[0] * image[1]) if images else None

    def click(self, x, y):
        """Moves the pointer to (x, y) inside the window, lets it settle there, then presses and releases the left
        button at once."""
        self._x(["xdotool", "mousemove", "--window", self.window, str(x), str(y)])
        time.sleep(0.5)
        self._x(["xdotool", "click", "1"])

    def keys(self, *names):
        """Presses keys (xdotool names, "ctrl+a") as a keyboard does: they go to the window that has the focus, the
        program's, given by the window manager. (Setting the focus from outside loses Wine's window its keys.)"""
        self._x(["xdotool", "key", "--delay", "60", *names])

    def type_text(self, text):
        self._x(["xdotool", "type", "--delay", "60", text])

    def clipboard(self):
        return self._x([self.options.drag, "clipboard"]).rstrip("\n")

    def window_dump(self):
        """The window's picture as xwd writes it. A window that cannot be read for a moment is read again; when it
        stays unreadable the check fails, saying whether the program still runs."""
        for _ in range(5):
            done = subprocess.run(["xwd", "-id", self.window, "-silent"], env=self.env, capture_output=True)
            if done.returncode == 0:
                return done.stdout
            time.sleep(0.2)
        state = "still runs" if self.app.poll() is None else "ended with status %s" % self.app.returncode
        raise CheckFailed("the window cannot be read (xwd: %s); the program %s" %
                          (done.stderr.decode(errors="replace").strip(), state))

    def vanishing_requests(self, count):
        """`count` requests for the clipboard's targets, each from a window destroyed (its connection closed) right
        after asking, as by a clipboard manager that quit: the owner's answer goes to a window that is gone."""
        x = ctypes.CDLL("libX11.so.6")
        pointer, number = ctypes.c_void_p, ctypes.c_ulong
        for name, result, arguments in [
                ("XOpenDisplay", pointer, [ctypes.c_char_p]), ("XDefaultRootWindow", number, [pointer]),
                ("XCreateSimpleWindow", number, [pointer, number, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                                 ctypes.c_uint, ctypes.c_uint, number, number]),
                ("XInternAtom", number, [pointer, ctypes.c_char_p, ctypes.c_int]),
                ("XConvertSelection", ctypes.c_int, [pointer, number, number, number, number, number]),
                ("XDestroyWindow", ctypes.c_int, [pointer, number]), ("XSync", ctypes.c_int, [pointer, ctypes.c_int]),
                ("XCloseDisplay", ctypes.c_int, [pointer])]:
            function = getattr(x, name)
            function.restype, function.argtypes = result, arguments
        for _ in range(count):
            display = x.XOpenDisplay(self.env["DISPLAY"].encode())
            window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
            x.XConvertSelection(display, x.XInternAtom(display, b"CLIPBOARD", 0), x.XInternAtom(display, b"TARGETS", 0),
                                x.XInternAtom(display, b"ZANFER_GONE", 0), window, 0)
            x.XDestroyWindow(display, window)
            x.XSync(display, 0)
            x.XCloseDisplay(display)

    # --- pasting ---
    def offer_clipboard(self, *arguments):
        """zanfer-clipboard-owner with these arguments (TARGET=FILE, TARGET:=TEXT and its options), once it owns the
        clipboard. It ends when another program takes the clipboard, or with the session."""
        owner = self._spawn([self.options.owner, *arguments], env=self.env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        Lines(owner.stdout).expect(lambda line: line == "ready", STEP_TIMEOUT, "the clipboard's owner")
        return owner

    def offer_files_with_xclip(self, *paths):
        """The files as a file manager copies them, a text/uri-list served by xclip."""
        listing = os.path.join(self.dir, "uri-list")
        with open(listing, "w", encoding="utf-8") as out:
            out.write("".join("file://%s\r\n" % urllib.parse.quote(os.path.abspath(path)) for path in paths))
        self._spawn(["xclip", "-quiet", "-selection", "clipboard", "-t", "text/uri-list", "-i", listing],
                    env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: "text/uri-list" in self._x(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"]),
                   STEP_TIMEOUT, "xclip owns the clipboard")

    def run_probe(self, *arguments):
        """The Windows clipboard probe putting this on Wine's clipboard; it keeps it there until its input closes."""
        probe = self._spawn([self.options.wine_run, self.options.clipboard_probe, *arguments], env=self._wine_env(),
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        Lines(probe.stdout).expect(lambda line: line.strip() == "ready", WINE_START_TIMEOUT, "the clipboard probe")
        return probe

    def press_paste(self):
        """Ctrl+V typed into the window, which has the keyboard first, as a person's would."""
        self._x(["xdotool", "windowactivate", "--sync", self.window])
        self._x(["xdotool", "key", "--clearmodifiers", "ctrl+v"])

    def stored(self, url):
        """The bytes the service keeps for the file of this URL."""
        with open(os.path.join(self.storage, url.rsplit("/", 1)[1]), "rb") as stored:
            return stored.read()

    def listed_names(self):
        """The names of the account's files, as the service lists them."""
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}), urllib.request.HTTPSHandler(
            context=ssl.create_default_context(cafile=self.ca)))
        request = urllib.request.Request("https://%s/myfiles" % self.domain, headers={"X-API-Key": self.api_key})
        with opener.open(request, timeout=STEP_TIMEOUT) as answer:
            return [entry["filename"] for entry in json.load(answer)]

    def regions(self, **boxes):
        """Parts of one picture of the window, each given as (x, y, width, height) inside it."""
        # The window's own picture: where the window manager put it on the screen does not matter.
        xwd = self.window_dump()
        return {name: Image(xwd, *box) for name, box in boxes.items()}

    # --- helpers ---
    def _x(self, command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True).stdout

    def write_file(self, name, size):
        path = os.path.join(self.dir, name)
        # Byte i is (i * 7) % 251, which repeats every 251 bytes: large files are written a block at a time.
        cycle = bytes((i * 7) % 251 for i in range(251))
        block = cycle * 4096
        with open(path, "wb") as out:
            for start in range(0, size, len(block)):
                out.write(block[:min(len(block), size - start)])
        return path

    def close(self):
        # A program that ended before the session did (a crash, a sanitizer's report) says why in the output.
        app = getattr(self, "app", None)
        if app is not None and app.poll() not in (None, 0):
            with open(os.path.join(self.dir, "app.err"), "rb") as err:
                print("the program had ended with status %s; its standard error:\n%s" %
                      (app.returncode, err.read().decode(errors="replace")[-6000:]), flush=True)
        if self.options.wine_run:
            # Wine's services in the prefix are bound to this session's display: end them with it.
            subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=self.wine_prefix()),
                           capture_output=True)
        for process in reversed(self.processes):
            if process.poll() is None:
                if process is self.service:
                    process.stdin.close()  # the service ends when its input closes
                else:
                    process.kill()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def mean_opaque_colour(pixels):
    """The mean colour of the pixels (red, green, blue, alpha tuples) that are mostly opaque."""
    opaque = [(r, g, b) for r, g, b, a in pixels if a >= 192]
    if not opaque:
        return None
    return tuple(sum(pixel[i] for pixel in opaque) / len(opaque) for i in range(3))


def embedded_icon_colour(width, height, count):
    """The mean colour of the first `count` pixels of the embedded image at the given size, as the window's icon
    of that size would show it (xprop may give only the start of a large icon)."""
    raw = subprocess.run(["convert", ICON_PNG, "-resize", "%dx%d!" % (width, height), "-depth", "8", "rgba:-"],
                         capture_output=True, check=True).stdout[:count * 4]
    return mean_opaque_colour(tuple(raw[i:i + 4]) for i in range(0, len(raw), 4))


def shown_icon_colour(icon):
    _, _, argb = icon
    return mean_opaque_colour(((v >> 16) & 255, (v >> 8) & 255, v & 255, (v >> 24) & 255) for v in argb)


def drawn(image):
    # A mapped window that never drew is one colour; any frame has text, frames and buttons.
    return image.distinct_colours() >= 8


def case_opens(options):
    session = Session(options)
    try:
        session.start_app()
        if options.request:
            session.expect_request("GET", "/upload_limit")
            check(True, "the upload-limit request reached the service")
        session.wait_for_screen(drawn, "the first frame is drawn", name="opens")
        check(True, "the window shows a drawn frame")
        icon = session.window_icon()
        check(icon is not None, "the window has an icon")
        shown, embedded = shown_icon_colour(icon), embedded_icon_colour(icon[0], icon[1], len(icon[2]))
        check(shown is not None and all(abs(a - b) <= 16 for a, b in zip(shown, embedded)),
              "the window's icon (%d x %d) is the embedded image: mean colour %s, the image's %s" %
              (icon[0], icon[1], shown and tuple(round(c) for c in shown), tuple(round(c) for c in embedded)))
        session.close_window()
    finally:
        session.close()


def case_drag(options):
    session = Session(options)
    try:
        session.start_app()
        before = session.wait_for_screen(drawn, "the first frame is drawn").mean_luminance()
        dropped = session.write_file("ドロップ テスト.txt", 3000)

        def darker(image):
            return image.mean_luminance() <= before * 0.8

        def restored(image):
            return image.mean_luminance() >= before * 0.95

        drag, lines = session.start_drag(dropped)
        session.wait_for_screen(darker, "the overlay darkens the window", name="hover")
        check(True, "the overlay shows while files are over the window")
        session.finish_drag(drag, lines, "leave")
        session.wait_for_screen(restored, "the overlay goes when the drag leaves")
        check(True, "the overlay goes when the drag leaves")

        drag, lines = session.start_drag(dropped)
        session.wait_for_screen(darker, "the overlay darkens the window again")
        session.finish_drag(drag, lines, "drop")
        request = session.expect_request("POST", "/upload/raw")
        check(request[-1] == "3000", "the dropped file was uploaded whole (%s bytes)" % request[-1])
        session.wait_for_screen(restored, "the overlay goes after the drop", name="dropped")
        check(True, "the overlay goes after the drop")
        url_start = "https://%s/f/" % session.domain
        pasted = wait_until(lambda: session.clipboard().startswith(url_start) and session.clipboard(), STEP_TIMEOUT,
                            "the new file's URL is on the clipboard")
        check(True, "the new file's URL is on the clipboard (%s)" % pasted)
        uploads = [r for r in session.requests() if r.startswith("request POST /upload/raw")]
        check(len(uploads) == 1, "the cancelled drag uploaded nothing and the drop only once")
        session.close_window()
    finally:
        session.close()


def case_close_stalled(options):
    session = Session(options, service_args=["--stall-uploads"])
    try:
        session.start_app()
        drag, lines = session.start_drag(session.write_file("stalled.bin", 200000))
        session.finish_drag(drag, lines, "drop")
        session.expect_request("POST", "/upload/raw")
        check(True, "the upload reached the service, which holds its answer")
        session.close_window()
    finally:
        session.close()


def case_click(options):
    session = Session(options)
    try:
        session.start_app()
        before = list(session.wait_for_screen(drawn, "the first frame is drawn").samples())

        def changed(image):
            # The settings window opens over the middle of the window (a few percent of it, its title bar and
            # fields standing out from the dark background).
            return sum(1 for a, b in zip(before, image.samples()) if a != b) >= len(before) // 100

        # "⚙ 設定" sits at the right end of the top bar.
        session.click(session.box[2] - 30, 16)
        session.wait_for_screen(changed, "the settings window opens", name="clicked")
        check(True, "the click opened the settings window")
        session.close_window()
    finally:
        session.close()


def case_file_list(options):
    key = "list-key-0123456789"
    session = Session(options, service_args=["--account", key + ":demo:1024:100", "--sample-files", key],
                      api_key=key)
    try:
        session.start_app()
        before = list(session.wait_for_screen(drawn, "the first frame is drawn").samples())

        def table_shown(image):
            # The quota bar and the rows of the sample files fill much of the window's upper half.
            return sum(1 for a, b in zip(before, image.samples()) if a != b) >= len(before) // 20

        # "📄 ファイル一覧" is the top bar's second tab.
        session.click(300, 15)
        session.expect_request("GET", "/myfiles")
        session.wait_for_screen(table_shown, "the file list is drawn", name="file-list")
        check(True, "the files tab shows the account's files")
        session.close_window()
    finally:
        session.close()


def drop_and_wait_for_url(session, path, previous):
    """Drops the file on the window and waits, without any other input, for a new URL on the clipboard: the
    window drew a frame after the upload's job ended."""
    drag, lines = session.start_drag(path)
    session.finish_drag(drag, lines, "drop")
    url_start = "https://%s/f/" % session.domain
    return wait_until(lambda: (lambda pasted: pasted if pasted.startswith(url_start) and pasted != previous
                                               else None)(session.clipboard()),
                      STEP_TIMEOUT, "the upload's URL is on the clipboard without any input")


def case_close_soon(options):
    session = Session(options)
    try:
        pace = random.Random(options.seed)
        dropped = session.write_file("closing.bin", 2000)
        for attempt in range(1, options.repeat + 1):
            session.start_app()
            # The close comes as the window asks for the upload limit (while it draws its first frames), at a
            # random moment of its first seconds, or right after an upload has ended and been drawn.
            when = attempt % 3
            if when == 0 and options.request:
                session.expect_request("GET", "/upload_limit")
            elif when == 1:
                time.sleep(pace.uniform(0, CLOSE_SOON_WITHIN))
            else:
                drop_and_wait_for_url(session, dropped, None)
            session.close_window(limit=exit_limit(options, CLOSE_SOON_EXIT_LIMIT))
            print("close %d of %d held" % (attempt, options.repeat), flush=True)
    finally:
        session.close()


def case_close_any_moment(options):
    session = Session(options)
    try:
        # The moments differ from run to run unless --seed is given; the seed is printed to replay a failed run.
        seed = options.seed if options.seed is not None else random.randrange(1 << 30)
        print("seed %d" % seed, flush=True)
        pace = random.Random(seed)
        limit = exit_limit(options, CLOSE_ANY_MOMENT_EXIT_LIMIT)
        failures = []
        for attempt in range(1, options.repeat + 1):
            session.start_app()
            delay = pace.uniform(0, CLOSE_SOON_WITHIN)
            time.sleep(delay)
            try:
                session.close_window(limit=limit)
                print("close %d of %d, %.2f s after the window showed, held" % (attempt, options.repeat, delay),
                      flush=True)
            except CheckFailed as failure:
                failures.append(attempt)
                print("close %d of %d, %.2f s after the window showed, FAILED: %s" %
                      (attempt, options.repeat, delay, failure), flush=True)
                if session.app.poll() is None:
                    session.app.kill()
                    session.app.wait()
        check(not failures, "%d of %d closes ended the process within %.1f s with status 0%s" %
              (options.repeat - len(failures), options.repeat, limit,
               "" if not failures else " (failed: %s)" % ", ".join(map(str, failures))))
    finally:
        session.close()


def case_uploads_drawn(options):
    session = Session(options)
    try:
        session.start_app()
        pasted = None
        for attempt in range(1, options.repeat + 1):
            pasted = drop_and_wait_for_url(session, session.write_file("drawn-%d.bin" % attempt, 1000 + attempt),
                                           pasted)
            print("upload %d of %d drawn as done" % (attempt, options.repeat), flush=True)
        session.close_window()
    finally:
        session.close()


def grey_difference(a, b, shift=0):
    """How far apart two grey pictures of one size are: the mean absolute difference of their pixels, with `b`
    moved `shift` places on (a row's width moves it one row down), the first places of `a` left out then."""
    total = 0
    for index in range(shift, len(a)):
        total += abs(a[index] - b[index - shift])
    return total / (len(a) - shift)


def far_apart_share(a, b):
    """The share of pixels whose grey levels differ by more than a quarter of the range."""
    return sum(1 for p, q in zip(a, b) if abs(p - q) > 64) / len(a)


def case_scaled(options):
    session = Session(options, screen=LARGE_SCREEN)
    try:
        # The pointer off the window, so that nothing is drawn hovered.
        session._x(["xdotool", "mousemove", "0", "0"])
        session.start_app()
        at_96 = session.settled_grey(name="96dpi")
        session.close_window()

        session.set_resources("Xft.dpi:\t192\n")
        session.start_app(inner_size=(2 * INNER_SIZE[0], 2 * INNER_SIZE[1]))
        halved = session.settled_grey(name="192dpi", halve=True)
        session.close_window()

        if options.shots:
            # The two pictures compared, for a person to look at (PGM: grey levels with a small header).
            for name, grey in (("compared-96dpi", at_96), ("compared-192dpi-halved", halved)):
                with open(os.path.join(options.shots, name + ".pgm"), "wb") as out:
                    out.write(b"P5 %d %d 255\n" % INNER_SIZE + grey)
        # The text is drawn from fonts baked at each size and the thinnest lines stay one pixel wide, so a little
        # difference remains at their edges. The yardstick is the 96-dpi picture moved down by one pixel: a layout
        # whose bars, frames, fields and rows slipped by a pixel or more differs from it at least as much.
        difference = grey_difference(at_96, halved)
        moved = grey_difference(at_96, at_96, shift=INNER_SIZE[0])
        share = far_apart_share(at_96, halved)
        check(difference < SCALED_MEAN_LIMIT,
              "the 192-dpi window halved differs from the 96-dpi one by %.2f grey levels a pixel on average "
              "(limit %.1f)" % (difference, SCALED_MEAN_LIMIT))
        check(difference < moved,
              "that is less than the 96-dpi window differs from itself moved down by one pixel (%.2f)" % moved)
        check(share < SCALED_FAR_APART_LIMIT,
              "%.2f %% of its pixels differ by more than a quarter of the grey range (limit %.1f %%)" %
              (100 * share, 100 * SCALED_FAR_APART_LIMIT))
    finally:
        session.close()


def ocr(session, languages, name, threshold="55%"):
    """The text that Tesseract reads in the window's settled picture, made black on white (as it reads best) at
    three, four and five times its size; the readings one after the other. At any one size it now and then takes
    a small kana for a large one (measured: "アウップロード" at 400 % without the threshold); all three seldom do.
    Grey text needs a higher threshold: at 55 % its thin strokes turn white with the background."""
    session.settled_grey(name=name)
    xwd = session.window_dump()
    readings = []
    for scale in ("300%", "400%", "500%"):
        image = subprocess.run(["convert", "xwd:-", "-colorspace", "Gray", "-negate", "-resize", scale,
                                "-threshold", threshold, "png:-"], input=xwd, capture_output=True, check=True).stdout
        readings.append(subprocess.run(["tesseract", "stdin", "stdout", "-l", languages, "--psm", "6"], input=image,
                                       capture_output=True, check=True).stdout.decode(errors="replace"))
    # Tesseract puts spaces between the characters of Japanese and Korean words now and then.
    return "\n".join(readings).replace(" ", "")


def case_no_japanese_font(options):
    session = Session(options, wine_fonts=[])
    try:
        session.start_app()
        text = ocr(session, "jpn", "no-japanese-font")
        for label in ("アップロード", "ファイル一覧"):
            check(label in text, "OCR of the window reads %s (it read: %r)" % (label, text[:300]))
        session.close_window()
    finally:
        session.close()


def case_korean_name(options):
    session = Session(options, wine_fonts=[KOREAN_FONT])
    try:
        session.start_app()
        dropped = drop_and_wait_for_url(session, session.write_file("한국어 메모.txt", 1200), None)
        check(True, "the file with a Korean name was uploaded (%s)" % dropped)
        text = ocr(session, "kor", "korean-name")
        check("한국어" in text, "OCR of the window reads the Korean name (it read: %r)" % text[:300])
        session.close_window()
    finally:
        session.close()


def red_share(image):
    """The share of the window's pixels that are the failure's red (255, 0, 0): its mark and its message."""
    samples = list(image.samples())
    return sum(1 for r, g, b in samples if r >= 200 and g <= 60 and b <= 60) / len(samples)


def case_cause_line(options):
    if not enter_private_network():
        raise Skipped("no network of its own for this session (making one needs root)")
    domain = "zanfer-window.invalid"
    try:
        socket.getaddrinfo(domain, 443)
        resolved = True
    except socket.gaierror:
        resolved = False
    check(not resolved, "in the session's own network %s does not resolve" % domain)
    session = Session(options, domain=domain)
    try:
        if options.wine_run:
            # A Wine server that ran before belongs to another network, where its sockets would be made.
            subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=session.wine_prefix()),
                           capture_output=True)
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        drag, lines = session.start_drag(session.write_file("原因.txt", 1500))
        session.finish_drag(drag, lines, "drop")
        session.wait_for_screen(lambda image: red_share(image) > 0.0001, "the dropped file's row fails in red",
                                name="cause-line")
        check(True, "the upload to https://%s failed in its row" % domain)
        # The cause line is grey (160, 160, 160) on the dark background.
        text = ocr(session, "jpn", "cause-line-settled", threshold="85%")
        for part in ("ドメイン名が見つかりません", "設定のドメインを確認してください"):
            check(part in text, "OCR of the window reads %s under the failure (it read: %r)" % (part, text[:400]))
        check(not session.requests(), "nothing reached the test service")
        session.close_window()
    finally:
        session.close()


# Where the status line's text is, inside the window at 96 dpi.
def status_box(session):
    return (8, session.box[3] - 24, 600, 18)


CLIPBOARD_NAME = re.compile(r"^clipboard-\d{8}-\d{6}\.png$")


def new_url(session, previous):
    """The next URL of an upload on the clipboard, other than `previous`."""
    url_start = "https://%s/f/" % session.domain
    return wait_until(lambda: (lambda pasted: pasted if pasted.startswith(url_start) and pasted != previous
                                               else None)(session.clipboard()),
                      STEP_TIMEOUT, "a new upload's URL is on the clipboard")


def png_bytes(size):
    """A PNG's signature and incompressible bytes: what the window uploads is compared, not decoded."""
    return b"\x89PNG\r\n\x1a\n" + random.Random(size).randbytes(size - 8)


def case_paste(options):
    if options.wine_run:
        return case_paste_wine(options)
    key = "paste-key-0123456789"
    session = Session(options, service_args=["--account", key + ":paste:1024:100"], api_key=key)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        first = session.write_file("a b.txt", 1000)
        second = session.write_file("日本語 メモ.txt", 2000)
        session.offer_files_with_xclip(first, second)
        session.press_paste()
        sizes = sorted(int(session.expect_request("POST", "/upload/raw")[-1]) for _ in range(2))
        check(sizes == [1000, 2000], "Ctrl+V uploaded both copied files whole (%s bytes)" % sizes)
        url = new_url(session, None)
        check(True, "an uploaded file's URL is on the clipboard (%s)" % url)
        names = session.listed_names()
        check(sorted(names) == sorted(["a b.txt", "日本語 メモ.txt"]), "they are named as copied: %s" % names)

        image = png_bytes(3 * 1024 * 1024)
        path = os.path.join(session.dir, "shot.png")
        with open(path, "wb") as out:
            out.write(image)
        session.offer_clipboard("--chunk", "65536", "image/png=" + path)
        session.press_paste()
        size = int(session.expect_request("POST", "/upload/raw")[-1])
        check(size == len(image), "Ctrl+V uploaded the image offered through INCR (%d bytes)" % size)
        url = new_url(session, url)
        stored = session.stored(url)
        check(hashlib.sha256(stored).hexdigest() == hashlib.sha256(image).hexdigest(),
              "the service holds the image byte for byte (SHA-256 %s)" % hashlib.sha256(stored).hexdigest()[:16])
        pasted = [name for name in session.listed_names() if CLIPBOARD_NAME.match(name)]
        check(len(pasted) == 1, "the image is named clipboard-YYYYMMDD-HHMMSS.png (%s)" % pasted)
        session.settled_grey(name="pasted")
        session.close_window()
    finally:
        session.close()


def script_session(options):
    """A session for names of other scripts: on Linux the system's fonts (fontconfig), under Wine a prefix whose
    fonts are Wine's own and SCRIPT_FONTS."""
    return Session(options, wine_fonts=SCRIPT_FONTS if options.wine_run else None)


def case_hebrew_name(options):
    session = script_session(options)
    try:
        session.start_app()
        previous = drop_and_wait_for_url(session, session.write_file("مرحبا بالعالم.txt", 900), None)
        dropped = drop_and_wait_for_url(session, session.write_file("שלום עולם.txt", 1100), previous)
        check(True, "the files with an Arabic and a Hebrew name were uploaded (%s)" % dropped)
        text = ocr(session, "heb", "hebrew-name")
        # Tesseract gives right-to-left text in its stored order: a name drawn reversed reads "םלוע םולש".
        check("שלום" in text and "עולם" in text, "OCR of the window reads the Hebrew name (it read: %r)" % text[:300])
        session.close_window()
    finally:
        session.close()


def built_in_domain(options):
    """The domain the executable was built with, from its build's CMake cache beside it."""
    cache = os.path.join(os.path.dirname(os.path.abspath(options.uploader)), "CMakeCache.txt")
    with open(cache, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("ZANFER_DEFAULT_DOMAIN:"):
                return line.split("=", 1)[1].strip()
    return None


def case_first_start(options, settings_text=None):
    """settings_text: a settings file there already that names no domain, which leaves the placeholder in effect
    as having none does."""
    session = Session(options, settings_file=settings_text or False)
    try:
        session.start_app()
        placeholder = built_in_domain(options) == "zanfer.example"
        session.wait_for_screen(drawn, "the first frame is drawn")
        # Settled: the settings window, sized to its content, shows from the second frame on.
        opened = session.settled_grey(name="first-start")[::7]
        if not placeholder:
            if options.request:
                session.expect_request("GET", "/upload_limit")
            check(True, "a build with a real domain built in asks for the upload limit at once, as ever")
            session.close_window()
            return

        # The status line and the settings window say what to do; a drop sends nothing.
        drag, lines = session.start_drag(session.write_file("refused.txt", 1500))
        session.finish_drag(drag, lines, "drop")
        time.sleep(2.0)
        check(session.requests() == [], "nothing reached the service: no limit asked for, the drop not sent")
        if settings_text is None:
            check(not os.path.exists(session.settings_path), "no settings file yet")
        else:
            with open(session.settings_path, encoding="utf-8") as kept:
                check(kept.read() == settings_text, "the settings file naming no domain is as it was")

        def closed():
            # The settings window over the middle has gone (a few percent of the window changed again).
            grey = session.window_grey()[::7]
            return sum(1 for a, b in zip(opened, grey) if a != b) >= len(opened) // 100

        # The drop's helper took the keyboard focus for the drag: a click on the domain field (the settings
        # window sits at the centre, its domain field 20 points above it, 34 on Windows, where the Send-to box
        # below the fields makes the window taller) gives it back, as a person would.
        above = 34 if options.wine_run else 20
        session.click(session.box[2] // 2 + 60, session.box[3] // 2 - above)
        session.type_text(session.app_domain)
        # Enter once the domain has been taken (Wine's window takes keys a moment after they are sent).
        session.settled_grey(name="first-start-typed")
        session.keys("Return")
        wait_until(closed, STEP_TIMEOUT, "the settings window closes", interval=0.1)
        session.settled_grey(name="first-start-saved")
        if options.request:
            session.expect_request("GET", "/upload_limit")
            check(True, "the saved domain is asked for the upload limit")
        with open(session.settings_path, encoding="utf-8") as saved:
            text = saved.read()
        check(text == "DOMAIN=%s\nAPI_KEY=\n" % session.app_domain, "saved beside the program: %r" % text)
        if options.request:
            dropped = drop_and_wait_for_url(session, session.write_file("accepted.txt", 1500), None)
            check(True, "the next drop is uploaded (%s)" % dropped)
        session.close_window()
    finally:
        session.close()


def case_first_start_no_domain(options):
    case_first_start(options, settings_text="API_KEY=\n")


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
        # the two fields.
        session.click(session.box[2] - 30, 16)
        unchecked = session.wait_for_screen(changed, "the settings window opens")
        box = (session.box[2] // 2 - 137, session.box[3] // 2 + 24)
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


def windows_path(path):
    """A file of this machine as a Windows program under Wine names it (the Z: drive is the Unix root)."""
    return "Z:" + path.replace("/", "\\")


def case_paste_wine(options):
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        first = session.write_file("a b.txt", 1000)
        second = session.write_file("日本語 メモ.txt", 2000)
        probe = session.run_probe("files", windows_path(first), windows_path(second))
        session.press_paste()
        sizes = sorted(int(session.expect_request("POST", "/upload/raw")[-1]) for _ in range(2))
        check(sizes == [1000, 2000], "Ctrl+V uploaded both files of CF_HDROP whole (%s bytes)" % sizes)
        url = new_url(session, None)
        check(True, "an uploaded file's URL is on the clipboard (%s)" % url)
        probe.stdin.close()
        probe.wait(timeout=WINE_START_TIMEOUT)

        probe = session.run_probe("image")
        session.press_paste()
        session.expect_request("POST", "/upload/raw")
        url = new_url(session, url)
        decoded = subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=session.stored(url),
                                 capture_output=True, check=True).stdout
        expected = bytes([255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 32, 255, 255, 255, 64])
        check(decoded == expected, "the uploaded PNG holds the CF_DIBV5's pixels and alpha (%s)" % decoded.hex())
        probe.stdin.close()
        probe.wait(timeout=WINE_START_TIMEOUT)
        session.settled_grey(name="wine-pasted")
        session.close_window()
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


def case_account_change(options):
    first_key, second_key = "first-key-0123456789", "second-key-0123456789"
    session = Session(options, service_args=["--account", first_key + ":demo:1024:100", "--sample-files", first_key,
                                             "--account", second_key + ":other:1024:100"], api_key=first_key)
    try:
        session.start_app()
        before = list(session.wait_for_screen(drawn, "the first frame is drawn").samples())

        def table_shown(image):
            return sum(1 for a, b in zip(before, image.samples()) if a != b) >= len(before) // 20

        session.click(300, 15)
        session.expect_request("GET", "/myfiles")
        session.wait_for_screen(table_shown, "the first account's files are listed")
        listed = list(session.settled_grey(name="account-first"))
        session.click(session.box[2] - 30, 16)
        time.sleep(1.0)
        session.settled_grey(name="account-settings")
        # The domain field has the keyboard: Tab goes on to the key.
        session.keys("Tab", "ctrl+a")
        session.type_text(second_key)
        # Enter once the key has been taken (Wine's window takes keys a moment after they are sent).
        session.settled_grey(name="account-typed")
        session.keys("Return")
        session.expect_request("GET", "/myfiles")
        check(True, "the files are loaded again after the save")
        replaced = list(session.settled_grey(name="account-second"))
        # Below the table's header (a sixth of the way down) the first account's rows filled the next sixth; the
        # second account has none.
        width, height = session.box[2], session.box[3]
        rows = slice(width * int(height * 0.17), width * int(height * 0.33))
        changed = sum(1 for a, b in zip(listed[rows], replaced[rows]) if abs(a - b) > 32)
        check(changed >= (rows.stop - rows.start) // 200, "the first account's rows are gone (%d pixels changed)" %
              changed)
        check(len(set(replaced[rows])) <= 3, "the table below its header is empty (%d grey levels)" %
              len(set(replaced[rows])))
        session.close_window()
    finally:
        session.close()


def case_thai_name(options):
    session = script_session(options)
    try:
        session.start_app()
        dropped = drop_and_wait_for_url(session, session.write_file("ภาษาไทย.txt", 1300), None)
        check(True, "the file with a Thai name was uploaded (%s)" % dropped)
        text = ocr(session, "tha", "thai-name")
        check("ภาษาไทย" in text, "OCR of the window reads the Thai name (it read: %r)" % text[:300])
        session.close_window()
    finally:
        session.close()


def find_word(session, word):
    """Where Tesseract reads `word` in the window: the centre of its box in window coordinates, or None."""
    return find_text(session, lambda read: read == word)


def find_text(session, matches):
    """Where Tesseract reads a word that `matches` (a test of the word's text) in the window: the centre of the
    first such word's box in window coordinates, or None."""
    xwd = session.window_dump()
    image = subprocess.run(["convert", "xwd:-", "-colorspace", "Gray", "-negate", "-resize", "300%", "-threshold",
                            "55%", "png:-"], input=xwd, capture_output=True, check=True).stdout
    tsv = subprocess.run(["tesseract", "stdin", "stdout", "-l", "eng", "--psm", "11", "tsv"], input=image,
                         capture_output=True, check=True).stdout.decode(errors="replace")
    for line in tsv.splitlines()[1:]:
        columns = line.split("\t")
        if len(columns) == 12 and columns[11].strip() and matches(columns[11].strip()):
            left, top, width, height = (int(value) for value in columns[6:10])
            return (left + width // 2) // 3, (top + height // 2) // 3
    return None


def decoded_qr(session, name):
    """What zbarimg reads in the window's screenshot, one code a line."""
    xwd = session.window_dump()
    png = subprocess.run(["convert", "xwd:-", "png:-"], input=xwd, capture_output=True, check=True).stdout
    if session.options.shots:
        os.makedirs(session.options.shots, exist_ok=True)
        with open(os.path.join(session.options.shots, name + ".png"), "wb") as out:
            out.write(png)
    return subprocess.run(["zbarimg", "--raw", "-q", "-"], input=png, capture_output=True).stdout.decode(
        errors="replace").strip()


def qr_of_upload(session, scale, name):
    """Uploads a file, opens its row's QR code and checks that the code reads as the URL."""
    session.start_app(inner_size=(scale * INNER_SIZE[0], scale * INNER_SIZE[1]))
    url = drop_and_wait_for_url(session, session.write_file("qr-%d.txt" % scale, 700 + scale), None)
    session.settled_grey()
    button = wait_until(lambda: find_word(session, "QR"), STEP_TIMEOUT, "the row's QR button is read")
    session.click(*button)
    decoded = wait_until(lambda: decoded_qr(session, name) or None, STEP_TIMEOUT, "a QR code shows in the window")
    check(decoded == url, "at scale %d the QR code reads as the uploaded file's URL %s (read: %r)" %
          (scale, url, decoded))
    session.close_window()


def case_qr_code(options):
    session = Session(options, screen=LARGE_SCREEN)
    try:
        session._x(["xdotool", "mousemove", "0", "0"])
        qr_of_upload(session, 1, "qr-code")
        if not options.wine_run:
            session.set_resources("Xft.dpi:\t192\n")
            qr_of_upload(session, 2, "qr-code-200")
    finally:
        session.close()


def case_cancel_retry(options):
    session = Session(options, service_args=["--slow-uploads", "1"])
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        path = session.write_file("遅いアップロード.bin", SLOW_FILE_SIZE)
        drag, lines = session.start_drag(path)
        session.finish_drag(drag, lines, "drop")
        time.sleep(CANCEL_AFTER)
        session.screenshot("sending")
        session.click(*ROW_ACTION)
        request = session.expect_request("POST", "/upload/raw")
        check(request[-1] == "incomplete" and int(request[-2]) < SLOW_FILE_SIZE,
              "the click on キャンセル stopped the upload: the service has %s of %d bytes (%s)" %
              (request[-2], SLOW_FILE_SIZE, request[-1]))
        # The row reads "キャンセルしました" with "再試行" where "キャンセル" stood.
        time.sleep(1.0)
        session.screenshot("cancelled")
        session.click(*ROW_ACTION)
        request = session.expect_request("POST", "/upload/raw")
        check(request[-1] == str(SLOW_FILE_SIZE), "the click on 再試行 sent the file whole (%s bytes)" % request[-1])
        url_start = "https://%s/f/" % session.domain
        pasted = wait_until(lambda: session.clipboard().startswith(url_start) and session.clipboard(), STEP_TIMEOUT,
                            "the retried file's URL is on the clipboard")
        check(True, "the retried file's URL is on the clipboard (%s)" % pasted)
        session._x(["xdotool", "mousemove", "0", "0"])
        time.sleep(0.5)
        session.screenshot("retried")
        session.close_window()
    finally:
        session.close()


def case_paste_silent(options):
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        before = session.regions(window=(0, 0) + session.box[2:])["window"].mean_luminance()
        dropped = session.write_file("meanwhile.txt", 1200)
        path = os.path.join(session.dir, "shot.png")
        with open(path, "wb") as out:
            out.write(png_bytes(4096))
        session.offer_clipboard("--silent", "image/png=" + path)
        # Files are dragged over the window, Ctrl+V is typed, and the drag leaves while the paste waits for the
        # owner: the window takes the drag's end and draws itself without the overlay, nothing in the status line.
        drag, lines = session.start_drag(dropped)
        wait_until(lambda: session.regions(window=(0, 0) + session.box[2:])["window"].mean_luminance() <= before * 0.8,
                   STEP_TIMEOUT, "the overlay darkens the window")
        session.press_paste()
        session.finish_drag(drag, lines, "leave")
        regions = wait_until(lambda: (lambda shot: shot if shot["window"].mean_luminance() >= before * 0.95 else None)(
            session.regions(window=(0, 0) + session.box[2:], status=status_box(session))),
            STEP_TIMEOUT, "the overlay goes when the drag leaves")
        reading = list(regions["status"].samples(step=2))
        check(regions["status"].distinct_colours() > 1,
              "the window drew the drag's end while the paste still waited for the owner, its status line saying "
              "the clipboard is read")
        session.screenshot("paste-reading")
        wait_until(lambda: list(session.regions(status=status_box(session))["status"].samples(step=2)) != reading,
                   STEP_TIMEOUT, "the status line reports the paste that found nothing")
        check(True, "the status line reports the paste once the owner's time is up")
        session.screenshot("paste-silent")
        uploads = [r for r in session.requests() if r.startswith("request POST /upload/raw")]
        check(uploads == [], "nothing was uploaded")
        session.close_window()
    finally:
        session.close()


def case_paste_own(options):
    session = Session(options)
    try:
        session.start_app()
        url = drop_and_wait_for_url(session, session.write_file("first.txt", 1500), None)
        check(True, "after an upload the window owns the clipboard with its URL (%s)" % url)
        session.settled_grey()
        before = list(session.regions(status=status_box(session))["status"].samples(step=2))
        session.press_paste()
        wait_until(lambda: list(session.regions(status=status_box(session))["status"].samples(step=2)) != before,
                   STEP_TIMEOUT, "the status line reports the paste")
        check(True, "Ctrl+V read the window's own clipboard and the status line says it held no file or image")
        session.screenshot("paste-own")
        check(session.clipboard() == url, "the URL is still on the clipboard")
        uploads = [r for r in session.requests() if r.startswith("request POST /upload/raw")]
        check(len(uploads) == 1, "the paste uploaded nothing")
        # Requestors that are gone before the window answers them (a clipboard manager that quit) end nothing.
        session.vanishing_requests(10)
        time.sleep(1.0)
        check(session.app.poll() is None, "ten requestors gone before their answers left the window running")
        second = drop_and_wait_for_url(session, session.write_file("second.txt", 2500), url)
        check(True, "the next drop still uploads (%s)" % second)
        session.close_window()
    finally:
        session.close()


def clipboard_face_command(session):
    """The command line and environment of zanfer-uploader --clipboard; its temporary files go to a folder of the
    session's, which is returned too."""
    temporary = os.path.join(session.dir, "tmp")
    os.makedirs(temporary, exist_ok=True)
    if session.options.wine_run:
        command, env = [session.options.wine_run, session.executable, "--clipboard"], session._wine_env()
    else:
        command, env = [session.executable, "--clipboard"], dict(session.env, SSL_CERT_FILE=session.ca)
    env["TMPDIR"] = temporary
    return command, env, temporary


def run_clipboard_face(session, timeout=None):
    """zanfer-uploader --clipboard with its output on a pipe."""
    command, env, temporary = clipboard_face_command(session)
    if timeout is None:
        timeout = WINE_START_TIMEOUT if session.options.wine_run else STEP_TIMEOUT
    # Into a file: the clipboard helper the run hands its last URL to may stay behind, holding what it inherited.
    with tempfile.TemporaryFile(dir=session.dir) as output:
        status = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.DEVNULL,
                                timeout=timeout).returncode
        output.seek(0)
        text = output.read().decode(errors="replace")
    return status, text, os.listdir(temporary)


def case_console_clipboard(options):
    session = Session(options)
    try:
        status, output, _ = run_clipboard_face(session)
        check(status == 1, "with nothing on the clipboard --clipboard ends with status 1 (was %d)" % status)
        check(output == "No files or image on the clipboard\n", "and says so: %r" % output)
        image = png_bytes(300 * 1024)
        path = os.path.join(session.dir, "shot.png")
        with open(path, "wb") as out:
            out.write(image)
        session.offer_clipboard("image/png=" + path)
        status, output, left = run_clipboard_face(session)
        check(status == 0, "with an image on the clipboard it ends with status 0 (was %d):\n%s" % (status, output))
        named = re.search(r"^\[1/1\] (clipboard-\d{8}-\d{6}\.png)  \(300\.0 KB\)$", output, re.M)
        check(named is not None, "the console shows the image by its clipboard name and size:\n%s" % output)
        ok = re.search(r"^      \[OK\] (https://\S+)$", output, re.M)
        check(ok is not None, "and the URL of its upload")
        stored = session.stored(ok.group(1))
        check(stored == image, "the service holds the image byte for byte")
        check(left == [], "no temporary file is left behind (%s)" % left)
    finally:
        session.close()


# What --clipboard says when it refuses files that plain text names, and when the clipboard's owner is too slow.
FILES_IN_TEXT_LINE = "The clipboard holds text naming files; copy them in a file manager to upload them\n"
TOO_SLOW_LINE = "Reading the clipboard took too long; its owner sends too slowly or without end\n"
# The whole read's deadline; a run that is given up at it ends well within this.
CLIPBOARD_READ_DEADLINE = 30.0


def nautilus_text(*paths):
    """The plain-text form of copied files, which some file managers write and any program can."""
    return "x-special/nautilus-clipboard\ncopy\n" + "".join(
        "file://%s\n" % urllib.parse.quote(os.path.abspath(path)) for path in paths)


def stand_in_key(session):
    """A file where a private key would be, with a key's first line."""
    folder = os.path.join(session.dir, "home", ".ssh")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "id_rsa")
    with open(path, "w") as out:
        out.write("-----BEGIN OPENSSH PRIVATE KEY-----\nstand-in\n-----END OPENSSH PRIVATE KEY-----\n")
    return path


def uploads_sent(session):
    return [r for r in session.requests() if r.startswith("request POST /upload/raw")]


def case_console_clipboard_refused(options):
    session = Session(options)
    try:
        key = stand_in_key(session)
        session.offer_clipboard("UTF8_STRING:=" + nautilus_text(key))
        status, output, left = run_clipboard_face(session)
        check(status == 1, "files named by the clipboard's text: --clipboard ends with status 1 (was %d)" % status)
        check(output == FILES_IN_TEXT_LINE, "and says why: %r" % output)

        path = os.path.join(session.dir, "shot.png")
        with open(path, "wb") as out:
            out.write(png_bytes(300 * 1024))
        for what, arguments in [("16 bytes every 4 s", ["--chunk", "16", "--piece-every", "4000"]),
                                # Some 1.3 MB a second, twenty times the least rate, for ever.
                                ("64 KiB every 50 ms without end", ["--chunk", "65536", "--piece-every", "50",
                                                                    "--endless"])]:
            session.offer_clipboard(*arguments, "image/png=" + path)
            started = time.monotonic()
            status, output, left = run_clipboard_face(session, timeout=CLIPBOARD_READ_DEADLINE + STEP_TIMEOUT)
            check(status == 1, "an owner that sends %s: status 1 after %.1f s (was %d)" %
                  (what, time.monotonic() - started, status))
            check(output == TOO_SLOW_LINE, "and the run says why: %r" % output)
            check(left == [], "no temporary file is left behind (%s)" % left)
        check(uploads_sent(session) == [], "nothing was uploaded")
    finally:
        session.close()


def temporary_image(folder):
    """The size of the image a run is writing in its temporary folder, once it holds some bytes."""
    for entry in os.listdir(folder):
        inner = os.path.join(folder, entry)
        for name in os.listdir(inner) if os.path.isdir(inner) else []:
            size = os.path.getsize(os.path.join(inner, name))
            if CLIPBOARD_NAME.match(name) and size > 0:
                return size
    return None


def default_signals():
    """In the child: the ending signals as a terminal's program gets them, also where this script was started with
    some of them ignored (a background job of a shell without job control)."""
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(number, signal.SIG_DFL)


def case_console_clipboard_signals(options):
    if options.wine_run:
        return case_console_clipboard_signals_wine(options)
    session = Session(options, service_args=["--stall-uploads"])
    try:
        path = os.path.join(session.dir, "shot.png")
        with open(path, "wb") as out:
            out.write(png_bytes(300 * 1024))
        # While it reads: an owner that sends for ever, slowly enough to be well within the deadline; while it
        # uploads: the service holds the upload's answer.
        for number, phase in [(signal.SIGINT, "read"), (signal.SIGTERM, "read"), (signal.SIGHUP, "read"),
                              (signal.SIGINT, "upload")]:
            name = signal.Signals(number).name
            if phase == "read":
                session.offer_clipboard("--chunk", "65536", "--piece-every", "20", "--endless", "image/png=" + path)
            else:
                session.offer_clipboard("image/png=" + path)
            command, env, temporary = clipboard_face_command(session)
            run = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, preexec_fn=default_signals)
            try:
                if phase == "read":
                    size = wait_until(lambda: temporary_image(temporary), STEP_TIMEOUT, "the image is being written")
                    what = "while %d bytes of the image were written" % size
                else:
                    session.expect_request("POST", "/upload/raw")
                    what = "while the service held its upload"
                run.send_signal(number)
                status = run.wait(timeout=STEP_TIMEOUT)
            finally:
                if run.poll() is None:
                    run.kill()
                    run.wait()
            check(status == -number, "%s %s ended the run by that signal (status %d)" % (name, what, status))
            left = os.listdir(temporary)
            check(left == [], "and left no temporary file (%s)" % left)
    finally:
        session.close()


def case_console_clipboard_signals_wine(options):
    session = Session(options, service_args=["--stall-uploads"])
    try:
        session._prepare_wine()
        folders = glob.glob(os.path.join(session.wine_prefix(), "drive_c", "users", "*", "Temp"))
        check(len(folders) == 1, "the prefix has one folder for temporary files (%s)" % folders)
        before = set(os.listdir(folders[0]))
        probe = session.run_probe("image")
        command, env, _ = clipboard_face_command(session)
        # A process group of its own, as a terminal gives its program: Ctrl+C there reaches the whole group.
        run = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            session.expect_request("POST", "/upload/raw", timeout=WINE_START_TIMEOUT)
            made = [entry for entry in os.listdir(folders[0]) if entry not in before]
            check(len(made) == 1 and os.listdir(os.path.join(folders[0], made[0])),
                  "the image waits in a temporary folder while the service holds its upload (%s)" % made)
            os.killpg(run.pid, signal.SIGINT)
            run.wait(timeout=WINE_START_TIMEOUT)
        finally:
            if run.poll() is None:
                os.killpg(run.pid, signal.SIGKILL)
                run.wait()
        left = [entry for entry in os.listdir(folders[0]) if entry not in before]
        check(left == [], "Ctrl+C ended the run and left nothing of it in the folder (%s)" % left)
        probe.stdin.close()
        probe.wait(timeout=WINE_START_TIMEOUT)
    finally:
        session.close()


def dialog_box(before, after, width, bottom):
    """The rectangle (x, y, width, height) of the pixels that differ between two grey pictures of the window, above
    `bottom`: a dialog that opened between them."""
    rows = [y for y in range(bottom) if before[y * width:(y + 1) * width] != after[y * width:(y + 1) * width]]
    if not rows:
        return None
    columns = [x for x in range(width) if any(before[y * width + x] != after[y * width + x] for y in rows[::2])]
    return columns[0], rows[0], columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1


def case_paste_text(options):
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        key = stand_in_key(session)
        notes = [session.write_file("notes-%d.txt" % i, 1000 + i) for i in range(1, 7)]
        session.offer_clipboard("UTF8_STRING:=" + nautilus_text(key, *notes))
        width = session.box[2]
        # The status line at the bottom changes with the paste; the dialog opens above it.
        bottom = status_box(session)[1] - 8
        before = session.settled_grey()
        session.press_paste()
        wait_until(lambda: dialog_box(before, session.window_grey(), width, bottom), STEP_TIMEOUT,
                   "a dialog opens over the window")
        after = session.settled_grey(name="paste-text")
        box = dialog_box(before, after, width, bottom)
        check(box[2] > 200 and box[3] > 80, "Ctrl+V opened the question about the seven files (%s)" % (box,))
        time.sleep(1.0)
        check(uploads_sent(session) == [], "nothing was uploaded before the answer")
        # "アップロード" is the first button of the dialog's last row.
        session.click(box[0] + 30, box[1] + box[3] - 18)
        sizes = sorted(int(session.expect_request("POST", "/upload/raw")[-1]) for _ in range(7))
        expected = sorted([os.path.getsize(key)] + [1000 + i for i in range(1, 7)])
        check(sizes == expected, "its \"アップロード\" uploaded the seven files (%s bytes)" % sizes)
        session.close_window()
    finally:
        session.close()


def folder_tree(session, name):
    """A folder of a few files in a tree of its own, Japanese names among them; its path and its members as an
    archive of it holds them."""
    root = os.path.join(session.dir, name)
    os.makedirs(os.path.join(root, "中身", "空のフォルダ"))
    with open(os.path.join(root, "a.txt"), "w", encoding="utf-8") as out:
        out.write("alpha\n")
    with open(os.path.join(root, "中身", "写真.bin"), "wb") as out:
        out.write(bytes(range(256)) * 300)
    return root, [name + "/", name + "/a.txt", name + "/中身/", name + "/中身/写真.bin", name + "/中身/空のフォルダ/"]


def case_folder_dialog(options):
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        root, members = folder_tree(session, "アルバム")
        drag, lines = session.start_drag(root)
        session.finish_drag(drag, lines, "drop")
        # The question waits for its answer: nothing goes out meanwhile.
        time.sleep(1.5)
        session.screenshot("folder-dialog")
        uploads = [r for r in session.requests() if r.startswith("request POST /upload/raw")]
        check(uploads == [], "a dropped folder waits for the dialog's answer")
        # Enter gives the default answer, one archive.
        session.keys("Return")
        url = new_url(session, None)
        stored = session.stored(url)
        archive = zipfile.ZipFile(io.BytesIO(stored))
        check(archive.testzip() is None, "the stored archive reads back whole, every CRC right")
        names = [info.filename for info in archive.infolist()]
        check(sorted(names) == sorted(members), "the archive holds the folder's tree: %s" % names)
        check(archive.read("アルバム/中身/写真.bin") == bytes(range(256)) * 300, "its files byte for byte")
        session._x(["xdotool", "mousemove", "0", "0"])
        time.sleep(0.5)
        session.screenshot("folder-archived")
        session.close_window()
    finally:
        session.close()


def case_link_menu(options):
    session = Session(options)
    try:
        session.start_app()
        # Characters that each format escapes, all of them allowed in a Windows file name.
        url = drop_and_wait_for_url(session, session.write_file("menu [1] & co.png", 1500), None)
        session.settled_grey()
        qr = wait_until(lambda: find_word(session, "QR"), STEP_TIMEOUT, "the row's QR button is read")
        # The URL starts at the row's left, on the line of its buttons.
        at_url = (40, qr[1])
        expected = {"Markdown": "![menu \\[1\\] & co.png](%s)" % url,
                    "HTML": '<img src="%s" alt="menu [1] &amp; co.png">' % url,
                    "BBCode": "[img]%s[/img]" % url}
        for word, text in expected.items():
            session._x(["xdotool", "mousemove", "--window", session.window, str(at_url[0]), str(at_url[1])])
            time.sleep(0.5)
            session._x(["xdotool", "click", "3"])
            item = wait_until(lambda: find_text(session, lambda read: read.startswith(word)), STEP_TIMEOUT,
                              "the link menu shows its %s item" % word)
            if word == "Markdown":
                session.screenshot("link-menu")
            session.click(*item)
            copied = wait_until(lambda: session.clipboard() == text and text, STEP_TIMEOUT,
                                "the %s link is on the clipboard" % word)
            check(copied == text, "the menu's %s item put %r on the clipboard" % (word, text))
        session.close_window()
    finally:
        session.close()


# The speed of a slow upload beside its bar: a number with one decimal, then "KB/s" or "MB/s"; and where it stands,
# between the bar and the row's "キャンセル" in the 1100 x 640 window, on the line of ROW_ACTION.
SPEED_TEXT = re.compile(r"\d+[.,]\d ?(KB|MB)/s")
SPEED_BOX = (820, ROW_ACTION[1] - 14, 220, 28)


def case_speed_label(options):
    session = Session(options, service_args=["--slow-uploads", "1"])
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        path = session.write_file("slow-speed.bin", SLOW_FILE_SIZE)
        drag, lines = session.start_drag(path)
        session.finish_drag(drag, lines, "drop")
        session._x(["xdotool", "mousemove", "0", "0"])
        time.sleep(CANCEL_AFTER)
        session.screenshot("speed-sending")
        # Read alone, grey on the row's background and enlarged: the whole window's OCR loses the small grey text.
        def read_speed():
            xwd = session.window_dump()
            box = "%dx%d+%d+%d" % (SPEED_BOX[2], SPEED_BOX[3], SPEED_BOX[0], SPEED_BOX[1])
            image = subprocess.run(["convert", "xwd:-", "-crop", box, "-colorspace", "Gray", "-negate", "-resize",
                                    "400%", "png:-"], input=xwd, capture_output=True, check=True).stdout
            text = subprocess.run(["tesseract", "stdin", "stdout", "-l", "eng", "--psm", "7"], input=image,
                                  capture_output=True, check=True).stdout.decode(errors="replace")
            found = SPEED_TEXT.search(text)
            return found.group(0) if found else None
        speed = wait_until(read_speed, STEP_TIMEOUT, "the sending row shows its speed", interval=0.5)
        check(True, "the sending row shows its speed (%s)" % speed)
        session.screenshot("speed-label")
        session.click(*ROW_ACTION)
        session.close_window()
    finally:
        session.close()


CASES = {"opens": case_opens, "file-list": case_file_list, "drag": case_drag, "close-stalled": case_close_stalled,
         "click": case_click, "close-soon": case_close_soon, "close-any-moment": case_close_any_moment,
         "uploads-drawn": case_uploads_drawn, "scaled": case_scaled, "no-japanese-font": case_no_japanese_font,
         "korean-name": case_korean_name, "cause-line": case_cause_line, "send-to": case_send_to,
         "planted-d3d11": case_planted_d3d11, "first-start": case_first_start,
         "first-start-no-domain": case_first_start_no_domain, "account-change": case_account_change,
         "hebrew-name": case_hebrew_name, "thai-name": case_thai_name, "qr-code": case_qr_code,
         "cancel-retry": case_cancel_retry,
         "paste": case_paste, "paste-silent": case_paste_silent, "paste-own": case_paste_own,
         "console-clipboard": case_console_clipboard, "console-clipboard-refused": case_console_clipboard_refused,
         "console-clipboard-signals": case_console_clipboard_signals, "paste-text": case_paste_text,
         "folder-dialog": case_folder_dialog, "link-menu": case_link_menu, "speed-label": case_speed_label}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--uploader", required=True)
    # As the program shows it: the first two parts of the project's version.
    parser.add_argument("--version", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--drag", required=True)
    parser.add_argument("--owner")
    parser.add_argument("--clipboard-probe")
    parser.add_argument("--wine-run")
    parser.add_argument("--trust")
    parser.add_argument("--no-request", dest="request", action="store_false")
    parser.add_argument("--planted-d3d11")
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--shots")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--busy", type=int, default=0)
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args(argv)
    # Screenshots for a person to look at, kept only when asked for.
    if not options.shots and os.environ.get("ZANFER_WINDOW_SHOTS"):
        options.shots = os.path.join(os.environ["ZANFER_WINDOW_SHOTS"],
                                     ("wine-" if options.wine_run else "") + options.case)
    if options.wine_run:
        options.wine_prefix = os.environ.get("ZANFER_WINE_WINDOW_PREFIX") or os.path.join(
            os.path.dirname(os.path.abspath(options.uploader)), "wine-prefix-window")
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(options.busy)]
    try:
        CASES[options.case](options)
    except CheckFailed as failure:
        print("FAILED:", failure, flush=True)
        return 1
    except Skipped as reason:
        print("SKIPPED:", reason, flush=True)
        return 77
    finally:
        for process in busy:
            process.kill()
            process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
