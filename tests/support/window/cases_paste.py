"""Ctrl+V in the window: files and an image from the clipboard (X's, or Wine's from a Windows program), an owner
that never answers, the window's own clipboard, and files that only plain text names."""
import hashlib
import os
import subprocess
import time

from .checks import STEP_TIMEOUT, WINE_START_TIMEOUT, check, wait_until
from .session import Session
from .steps import (CLIPBOARD_NAME, drop_and_wait_for_url, nautilus_text, new_url, png_bytes, stand_in_key,
                    uploads_sent, windows_path)
from .window_image import dialog_box, drawn, status_box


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
