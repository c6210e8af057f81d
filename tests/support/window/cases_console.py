"""The console face's --clipboard, run on the session's display and clipboard: nothing there, an image uploaded,
files named by text refused, owners too slow given up, and ending signals that leave no temporary file."""
import glob
import os
import re
import signal
import subprocess
import tempfile
import time

from .checks import STEP_TIMEOUT, WINE_START_TIMEOUT, check, wait_until
from .session import Session
from .steps import CLIPBOARD_NAME, nautilus_text, png_bytes, stand_in_key, uploads_sent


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


# What --clipboard says when it refuses files that plain text names, and when the clipboard's owner is too slow.
FILES_IN_TEXT_LINE = "The clipboard holds text naming files; copy them in a file manager to upload them\n"
TOO_SLOW_LINE = "Reading the clipboard took too long; its owner sends too slowly or without end\n"
# The whole read's deadline; a run that is given up at it ends well within this.
CLIPBOARD_READ_DEADLINE = 30.0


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
