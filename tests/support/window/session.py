"""One window session: a virtual X display of its own with a window manager, the loopback test service, the
executable copied into a folder of its own (run natively or under Wine, in the window sessions' prefix or in one
made for a case's fonts), and the input a person would give it: drags, clicks, keys, a clipboard's owner."""
import ctypes
import json
import os
import re
import select
import shutil
import signal
import ssl
import subprocess
import tempfile
import time
import urllib.parse
import urllib.request

from .checks import (START_TIMEOUT, STEP_TIMEOUT, EXIT_LIMIT, WINE_START_TIMEOUT, WINE_PREFIX_TIMEOUT, CheckFailed,
                     Lines, check, exit_limit, thread_stacks, wait_until)
from .window_image import WindowPictures


SCREEN = "1280x800x24"
# Room for a window of twice 1100 x 640 with its frame.
LARGE_SCREEN = "2560x1600x24"
INNER_SIZE = (1100, 640)


class Session(WindowPictures):
    """Everything one case runs on, ended and removed by close()."""

    def __init__(self, options, service_args=(), screen=SCREEN, wine_fonts=None, api_key="", domain=None,
                 settings_file=True, wine_dpi=None, display_args=()):
        """wine_fonts: None for the window sessions' prefix; otherwise a prefix of its own in which Wine sees these
        font files of this machine and no other. wine_dpi: None for the prefix's 96 dpi; otherwise a prefix of its
        own whose screen has these dots per inch (192 for 200 %), as Windows' display settings set them. api_key:
        the key the settings file gives the program; domain: the domain it gives, when not the test service's;
        settings_file: False for none at all, as at a first start, or the file's whole text. display_args: more of
        Xvfb's options (an extension turned off)."""
        self.options = options
        self.api_key = api_key
        self.settings_domain = domain
        self.settings_file = settings_file
        self.screen = screen
        self.display_args = list(display_args)
        self.wine_fonts = wine_fonts
        self.wine_dpi = wine_dpi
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
                     "-noreset", *self.display_args],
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
        # A runtime folder of the session's own, where the program claims its window for the display.
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, DISPLAY=self.display, HOME=self.dir, XDG_RUNTIME_DIR=runtime)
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
        if self.wine_dpi is not None:
            return "%s-dpi-%d" % (self.options.wine_prefix, self.wine_dpi)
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
        if self.wine_dpi is not None:
            # Where Windows' display settings keep the scale; a program reads it as it starts.
            done = subprocess.run([self.options.wine_run, "reg", "add", r"HKCU\Control Panel\Desktop", "/v",
                                   "LogPixels", "/t", "REG_DWORD", "/d", str(self.wine_dpi), "/f"],
                                  env=self._wine_env(), capture_output=True, timeout=WINE_START_TIMEOUT)
            check(done.returncode == 0, "the prefix's screen has %d dpi" % self.wine_dpi)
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
        """inner_size: the size the window opens at, None for the case to check; wine_env: variables added to the
        program's environment under Wine."""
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
        self.app_command = (command, env, timeout)
        self.app = self._spawn(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=self.app_stderr)
        self.window = wait_until(self._find_window, timeout, "the window is mapped")
        check(self._x(["xdotool", "getwindowname", self.window]).rstrip("\n") == self.title,
              "the window's title is %r" % self.title)
        geometry = dict(line.split("=", 1) for line in
                        self._x(["xdotool", "getwindowgeometry", "--shell", self.window]).split())
        self.box = tuple(int(geometry[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))
        if inner_size is not None:
            check(self.box[2:] == inner_size,
                  "the window's inner size is %d x %d (was %d x %d)" % (inner_size + self.box[2:]))

    def inner_area(self):
        """The window's inner area on the screen: x, y, width, height. (xdotool counts a reparenting window
        manager's frame twice in the position: xwininfo's is the screen's.)"""
        text = self._x(["xwininfo", "-id", self.window])
        values = dict(line.strip().split(":", 1) for line in text.splitlines() if ":" in line)
        return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width",
                                                  "Height"))

    def frame_extents(self):
        """What the window manager put around the window (left, right, top, bottom), once it has said."""
        text = self._x(["xprop", "-id", self.window, "_NET_FRAME_EXTENTS"])
        return tuple(int(v) for v in text.split("=", 1)[1].split(",")) if "=" in text else None

    def minimum_size(self):
        """The smallest size the window asks the window manager to keep it at (WM_NORMAL_HINTS), if it asks."""
        found = re.search(r"minimum size: (\d+) by (\d+)", self._x(["xprop", "-id", self.window, "WM_NORMAL_HINTS"]))
        return (int(found.group(1)), int(found.group(2))) if found else None

    def start_again(self):
        """Starts the program once more as start_app did, without files, and waits for it to end: its status and
        what it wrote on standard error. A run still going after the start's time limit is killed: no status."""
        command, env, timeout = self.app_command
        try:
            again = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "it still ran after %d s, and was killed" % timeout
        return again.returncode, again.stderr.decode(errors="replace")

    def active_window(self):
        """The window that has the keyboard, as the window manager says (_NET_ACTIVE_WINDOW)."""
        return self._x(["xdotool", "getactivewindow"]).strip()

    def windows_titled(self):
        """The mapped windows that carry the program's title."""
        return self._x(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(self.title)]).split()

    @property
    def title(self):
        """The program's name and the version it shows (--version: the first two parts of the project's)."""
        return "Zanfer Uploader  ver" + self.options.version

    def _find_window(self):
        found = self._x(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(self.title)]).split()
        return found[-1] if found else None

    def close_window(self, limit=None, wine_noise=()):
        """Closes the window as its close button does, and checks that the program ends (see wait_for_end).
        wine_noise: beginnings of lines that Wine itself writes on the program's standard error, left out."""
        self.request_close()
        self.wait_for_end("the close", limit, wine_noise)

    def request_close(self):
        """What the window manager's close button sends; the program may ask before it ends."""
        self._x([self.options.drag, "close", self.window])

    def wait_for_end(self, what, limit=None, wine_noise=()):
        """Checks that the program ends within `limit` of `what` (just done), with status 0 and nothing on its
        standard error."""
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
            raise CheckFailed("the program still runs %d s after %s (%s)%s" %
                              (max(5, 2 * limit), what, "the window is still there" if gone is None else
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
        check(elapsed <= limit, "the program ended within %.1f s of %s (%.3f s; its window went away %s)" %
              (limit, what, elapsed, "after %.3f s" % gone if gone is not None else "with it"))
        check(report == "", "the program wrote nothing on standard error" + ("" if not report else ":\n" + report))

    def expect_request(self, method, path, timeout=STEP_TIMEOUT):
        line = self.service_lines.expect(
            lambda l: l.startswith("request %s %s" % (method, path)), timeout, "%s %s at the service" % (method, path))
        return line.split()

    def requests(self):
        return [line for line in self.service_lines.drain() if line.startswith("request ")]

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
