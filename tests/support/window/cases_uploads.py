"""Uploads by drops and by the file picker: the overlay of a drag, every finished upload drawn, the window drawing
while the picker is open, a slow one cancelled, retried and showing its speed, and a failed one naming its cause in
a network that holds only loopback."""
import ctypes
import fcntl
import os
import re
import socket
import struct
import subprocess
import time

from .checks import STEP_TIMEOUT, Skipped, check, wait_until
from .session import Session
from .steps import drop_and_wait_for_url
from .window_image import drawn, find_words, ocr, red_share


# cancel-retry: a file the service would take half a minute to take in (a mebibyte a second), cancelled a few
# seconds after the drop, far from its end even with the sockets' buffers full; the row's action button,
# right-aligned at the end of the list's only row, in the 1100 x 640 window.
SLOW_FILE_SIZE = 32 << 20
CANCEL_AFTER = 3.0
ROW_ACTION = (1062, 298)


# The speed of a slow upload beside its bar: a number with one decimal, then "KB/s" or "MB/s"; and where it stands,
# between the bar and the row's "キャンセル" in the 1100 x 640 window, on the line of ROW_ACTION.
SPEED_TEXT = re.compile(r"\d+[.,]\d ?(KB|MB)/s")
SPEED_BOX = (820, ROW_ACTION[1] - 14, 220, 28)


# "📁 ファイルを選択" in the upload tab of the 1100 x 640 window.
PICK_BUTTON = (420, 151)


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


def stand_in_picker(session, answer):
    """A zenity first on the program's PATH that holds its FIFO "gate" open, marks that it runs, and answers `answer`
    once a line comes through the gate: the picker stays open as long as the case wants. Returns release(), which
    lets it answer (and does nothing when it does not run)."""
    folder = os.path.join(session.dir, "picker")
    os.makedirs(folder)
    gate = os.path.join(folder, "gate")
    os.mkfifo(gate)
    zenity = os.path.join(folder, "zenity")
    with open(zenity, "w") as out:
        # Opened for reading and writing, the FIFO never waits for a writer, and what is written to it once the
        # mark is there cannot be lost.
        out.write("#!/bin/sh\nexec 3<> '%s'\n: > '%s/running'\nread line <&3\nprintf '%%s\\n' '%s'\n" %
                  (gate, folder, answer))
    os.chmod(zenity, 0o755)
    session.env["PATH"] = folder + os.pathsep + session.env.get("PATH", "")

    def release():
        try:
            descriptor = os.open(gate, os.O_WRONLY | os.O_NONBLOCK)
        except OSError:
            return  # no picker holds the gate
        os.write(descriptor, b"\n")
        os.close(descriptor)

    return os.path.join(folder, "running"), release


def case_picker(options):
    session = Session(options)
    release = None
    try:
        picked = session.write_file("選んだ ファイル.txt", 2500)
        running, release = stand_in_picker(session, picked)
        session.start_app()
        before = session.wait_for_screen(drawn, "the first frame is drawn").mean_luminance()
        session.click(*PICK_BUTTON)
        wait_until(lambda: os.path.exists(running), STEP_TIMEOUT, "the picker opens")
        # While the picker is open the window goes on: a drag over it darkens it, and its end takes that away.
        drag, lines = session.start_drag(session.write_file("meanwhile.txt", 10))
        session.wait_for_screen(lambda image: image.mean_luminance() <= before * 0.8,
                                "the overlay darkens the window while the picker is open", name="picker-open")
        session.finish_drag(drag, lines, "leave")
        session.wait_for_screen(lambda image: image.mean_luminance() >= before * 0.95,
                                "the overlay goes while the picker is open")
        check(True, "the window drew a drag's coming and going while the picker was open")
        check(not [r for r in session.requests() if r.startswith("request POST /upload/raw")],
              "nothing was uploaded before the picker answered")
        release()
        request = session.expect_request("POST", "/upload/raw")
        check(request[-1] == "2500", "the file the picker chose was uploaded whole (%s bytes)" % request[-1])
        url_start = "https://%s/f/" % session.domain
        pasted = wait_until(lambda: session.clipboard().startswith(url_start) and session.clipboard(), STEP_TIMEOUT,
                            "the picked file's URL is on the clipboard")
        check(True, "the picked file's URL is on the clipboard without any input (%s)" % pasted)
        session.close_window()
    finally:
        if release:
            release()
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


# double-click: six files that the service takes in slowly (a mebibyte a second) fill the upload slots for a few
# seconds; a seventh, dropped with them and so on top, waits.
SLOT_FILE_SIZE = 8 << 20
WAITING_FILE_SIZE = 3000


def button_centre(session, word, what):
    """Where OCR reads the button `word` in the window: its box's centre."""
    x, y, width, height = wait_until(lambda: next(iter(find_words(session, "jpn", word)), None),
                                     STEP_TIMEOUT, what)
    return x + width // 2, y + height // 2


def case_double_click(options):
    session = Session(options, service_args=["--slow-uploads", "6"])
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        paths = [session.write_file("slot-%d.bin" % n, SLOT_FILE_SIZE) for n in range(6)]
        paths.append(session.write_file("待っている.bin", WAITING_FILE_SIZE))
        drag, lines = session.start_drag(*paths)
        session.finish_drag(drag, lines, "drop")
        session._x(["xdotool", "mousemove", "0", "0"])
        # The first "キャンセル" read from the top is the waiting row's: the last file dropped stands on top.
        cancel = button_centre(session, "キャンセル", "the waiting row's キャンセル is read")
        session._x(["xdotool", "mousemove", "--window", session.window, str(cancel[0]), str(cancel[1])])
        time.sleep(0.3)
        session.screenshot("double-click-waiting")
        # Two clicks as a double click: the first cancels the waiting row at once, and "再試行" takes the place of
        # its "キャンセル"; the second lands on it well within the double-click time.
        session._x(["xdotool", "click", "--repeat", "2", "--delay", "120", "1"])
        time.sleep(0.5)
        session.screenshot("double-click-cancelled")
        for _ in range(6):
            session.expect_request("POST", "/upload/raw")
        # The slots are free now: a retry that the second click had started would be sent at once.
        time.sleep(2.0)
        sent = [r for r in session.requests() if r.startswith("request POST /upload/raw")]
        check(len(sent) == 6, "the second click of the double click sent nothing more (%s)" % sent)
        session._x(["xdotool", "mousemove", "0", "0"])
        session.settled_grey(name="double-click-settled")
        # The button it met is there, and takes a click of its own.
        session.click(*button_centre(session, "再試行", "the cancelled row's 再試行 is read"))
        request = session.expect_request("POST", "/upload/raw")
        check(request[-1] == str(WAITING_FILE_SIZE), "a click on 再試行 sent the waiting file (%s bytes)" %
              request[-1])
        session.close_window()
    finally:
        session.close()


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
