"""What the window shows, read from outside: its pictures as xwd dumps them (whole, in parts, as grey levels,
once they settle), its icon, the text Tesseract reads in it, the QR codes zbarimg decodes, and boxes that changed."""
import os
import struct
import subprocess
import time

from .checks import STEP_TIMEOUT, CheckFailed, wait_until


# The repository's root is three folders up, above tests/support/window.
ICON_PNG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "src", "gui", "shell",
                        "assets", "window_icon.png")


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


class WindowPictures:
    """The window's pictures, for a session that holds its display's environment (`env`), the window (`window`, its
    place and size in `box`), the program (`app`) and the options (`options.shots`: where named pictures go)."""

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

    def regions(self, **boxes):
        """Parts of one picture of the window, each given as (x, y, width, height) inside it."""
        # The window's own picture: where the window manager put it on the screen does not matter.
        xwd = self.window_dump()
        return {name: Image(xwd, *box) for name, box in boxes.items()}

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


def red_share(image):
    """The share of the window's pixels that are the failure's red (255, 0, 0): its mark and its message."""
    samples = list(image.samples())
    return sum(1 for r, g, b in samples if r >= 200 and g <= 60 and b <= 60) / len(samples)


# Where the status line's text is, inside the window at 96 dpi.
def status_box(session):
    return (8, session.box[3] - 24, 600, 18)


def dialog_box(before, after, width, bottom):
    """The rectangle (x, y, width, height) of the pixels that differ between two grey pictures of the window, above
    `bottom`: a dialog that opened between them."""
    rows = [y for y in range(bottom) if before[y * width:(y + 1) * width] != after[y * width:(y + 1) * width]]
    if not rows:
        return None
    columns = [x for x in range(width) if any(before[y * width + x] != after[y * width + x] for y in rows[::2])]
    return columns[0], rows[0], columns[-1] - columns[0] + 1, rows[-1] - rows[0] + 1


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


def find_words(session, language, word, psm="6"):
    """The boxes (x, y, width, height in window coordinates) of every place where Tesseract reads `word` in the
    window, in `language`. Tesseract splits Japanese into pieces of a character or two: the pieces of each line it
    reads are put together, and a word is found across them."""
    xwd = session.window_dump()
    image = subprocess.run(["convert", "xwd:-", "-colorspace", "Gray", "-negate", "-resize", "300%", "-threshold",
                            "55%", "png:-"], input=xwd, capture_output=True, check=True).stdout
    tsv = subprocess.run(["tesseract", "stdin", "stdout", "-l", language, "--psm", psm, "tsv"], input=image,
                         capture_output=True, check=True).stdout.decode(errors="replace")
    lines = {}
    for row in tsv.splitlines()[1:]:
        columns = row.split("\t")
        if len(columns) == 12 and columns[11].strip():
            box = tuple(int(value) // 3 for value in columns[6:10])
            lines.setdefault(tuple(columns[2:5]), []).append((columns[11].replace(" ", ""), box))
    found = []
    for pieces in lines.values():
        text = "".join(piece for piece, _ in pieces)
        owner = [index for index, (piece, _) in enumerate(pieces) for _ in piece]
        at = text.find(word)
        while at >= 0:
            boxes = [pieces[index][1] for index in sorted(set(owner[at:at + len(word)]))]
            left, top = min(b[0] for b in boxes), min(b[1] for b in boxes)
            right, bottom = max(b[0] + b[2] for b in boxes), max(b[1] + b[3] for b in boxes)
            found.append((left, top, right - left, bottom - top))
            at = text.find(word, at + len(word))
    return found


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
