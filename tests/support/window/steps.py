"""Steps that cases of several areas take: a drop awaited until its URL is on the clipboard, the next URL, the
clipboard's stand-in images and texts, and the uploads that reached the service."""
import os
import random
import re
import urllib.parse

from .checks import STEP_TIMEOUT, wait_until


def drop_and_wait_for_url(session, path, previous):
    """Drops the file on the window and waits, without any other input, for a new URL on the clipboard: the
    window drew a frame after the upload's job ended."""
    drag, lines = session.start_drag(path)
    session.finish_drag(drag, lines, "drop")
    url_start = "https://%s/f/" % session.domain
    return wait_until(lambda: (lambda pasted: pasted if pasted.startswith(url_start) and pasted != previous
                                               else None)(session.clipboard()),
                      STEP_TIMEOUT, "the upload's URL is on the clipboard without any input")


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


def windows_path(path):
    """A file of this machine as a Windows program under Wine names it (the Z: drive is the Unix root)."""
    return "Z:" + path.replace("/", "\\")
