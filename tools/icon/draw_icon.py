#!/usr/bin/env python3
"""Draws the window icon: a rounded square with a diagonal blue gradient and a white upward arrow over a tray.

usage: draw_icon.py OUTPUT.png [SIZE]
       draw_icon.py --ico OUTPUT.ico SIZE

The picture is drawn for 458 x 458 pixels, the window icon's size; with SIZE it is drawn at SIZE x SIZE instead,
edges still anti-aliased over one pixel. --ico wraps the PNG in a Windows icon file (one PNG-compressed image),
the executable's application icon.

Python's standard library only, so anyone can redraw the icon: every shape is a signed distance field whose
edge is anti-aliased over one pixel, and the PNG is written by hand (8-bit RGBA, colour type 6).
"""
import math
import struct
import sys
import zlib

SIZE = 458

# Rounded square of the background.
BOX_MIN, BOX_MAX, BOX_RADIUS = 20.0, 438.0, 92.0
# Gradient from the top-left corner to the bottom-right one.
TOP_LEFT = (64, 178, 246)
BOTTOM_RIGHT = (40, 76, 214)
# The arrow, clockwise from its tip, and its corner rounding.
ARROW = [(229, 98), (336, 210), (268, 210), (268, 314), (190, 314), (190, 210), (122, 210)]
ARROW_ROUNDING = 8.0
# The tray under the arrow.
TRAY_MIN, TRAY_MAX, TRAY_RADIUS = (126.0, 344.0), (332.0, 374.0), 15.0
SHADOW_OFFSET, SHADOW_SOFTNESS, SHADOW_ALPHA = 7.0, 10.0, 0.22


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle: negative inside."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def polygon(x, y, points):
    """Signed distance to a simple polygon: negative inside (even-odd rule)."""
    distance = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        distance = min(distance, segment_distance(x, y, ax, ay, bx, by))
        if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return -distance if inside else distance


def inset(points, amount):
    """Moves a convex-cornered outline inwards so that rounding it by `amount` gives back its size."""
    cx = sum(p[0] for p in points) / len(points)
    cy = sum(p[1] for p in points) / len(points)
    out = []
    for x, y in points:
        length = math.hypot(x - cx, y - cy)
        out.append((x - (x - cx) / length * amount, y - (y - cy) / length * amount))
    return out


ARROW_CORE = inset(ARROW, ARROW_ROUNDING)


def symbol(x, y):
    arrow = polygon(x, y, ARROW_CORE) - ARROW_ROUNDING
    tray = rounded_box(x, y, TRAY_MIN[0], TRAY_MIN[1], TRAY_MAX[0], TRAY_MAX[1], TRAY_RADIUS)
    return min(arrow, tray)


def coverage(distance, softness=1.0):
    return min(max(0.5 - distance / softness, 0.0), 1.0)


def pixel(px, py, scale=1.0):
    """One pixel of the picture drawn at SIZE / scale pixels; an edge spans `scale` units of the drawing."""
    x, y = (px + 0.5) * scale, (py + 0.5) * scale
    alpha = coverage(rounded_box(x, y, BOX_MIN, BOX_MIN, BOX_MAX, BOX_MAX, BOX_RADIUS), scale)
    if alpha == 0.0:
        return (0, 0, 0, 0)
    t = min(max(((x - BOX_MIN) + (y - BOX_MIN)) / (2 * (BOX_MAX - BOX_MIN)), 0.0), 1.0)
    colour = [a + (b - a) * t for a, b in zip(TOP_LEFT, BOTTOM_RIGHT)]
    shadow = coverage(symbol(x, y - SHADOW_OFFSET) - SHADOW_SOFTNESS / 2, SHADOW_SOFTNESS) * SHADOW_ALPHA
    colour = [c * (1 - shadow) for c in colour]
    white = coverage(symbol(x, y), scale)
    colour = [c + (255 - c) * white for c in colour]
    return tuple(int(round(c)) for c in colour) + (int(round(alpha * 255)),)


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 (none) on every row
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def ico(image, size):
    """An icon file holding one PNG image; a size of 256 is written as 0 in the directory entry."""
    entry_size = 0 if size >= 256 else size
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", entry_size, entry_size, 0, 0, 1, 32, len(image), 6 + 16)
    return header + entry + image


def main(argv):
    as_ico = len(argv) > 1 and argv[1] == "--ico"
    if as_ico:
        argv = argv[1:]
    if len(argv) not in (2, 3) or (as_ico and len(argv) != 3):
        sys.exit(__doc__)
    size = int(argv[2]) if len(argv) == 3 else SIZE
    scale = SIZE / size
    rows = []
    for py in range(size):
        rows.append(bytes(channel for px in range(size) for channel in pixel(px, py, scale)))
    image = png(size, size, rows)
    with open(argv[1], "wb") as out:
        out.write(ico(image, size) if as_ico else image)


if __name__ == "__main__":
    main(sys.argv)
