#!/usr/bin/env python3
"""Checks that every #include in src/ points to the file's own layer or one below it.

Layers, lowest first: platform, core, api, then the two faces console and gui, and app on top, the only one that
may know both faces. Inside gui the same holds for its rooms, lowest first: shell (the window, its input and the
repaint handle), fonts (with points, the unit sizes are given in), state, views, and the root files (the frame,
the display scale and gui::run), where the rooms meet. The platform's folders are one library: they include each
other freely, but win32/ and posix/ hold the layer's own helpers, which nothing outside src/platform includes; the
API layer's folders (http, json, text, zip) are one library too.
Prints each include that points upward or sideways, or into those private folders, and exits 1 when there is one.

usage: include_layers.py SRC_DIR
"""
import os
import re
import sys

# What each layer may include, itself included.
ALLOWED = {
    "platform": {"platform"},
    "core": {"platform", "core"},
    "api": {"platform", "core", "api"},
    "console": {"platform", "core", "api", "console"},
    "gui": {"platform", "core", "api", "gui"},
    "app": {"platform", "core", "api", "console", "gui", "app"},
}
# The rooms of gui and what each may include of gui, itself included; "" is the root of gui.
GUI_ROOMS = {
    "shell": {"shell"},
    "fonts": {"shell", "fonts"},
    "state": {"shell", "fonts", "state"},
    "views": {"shell", "fonts", "state", "views"},
    "": {"shell", "fonts", "state", "views", ""},
}
# The platform's folders, "" its root; and those of them private to the layer.
PLATFORM_ROOMS = {"clipboard", "console", "desktop", "files", "net", "process", "text", "win32", "posix", ""}
PLATFORM_PRIVATE = {"win32", "posix"}
# The API layer's folders, "" its root (the requests).
API_ROOMS = {"http", "json", "text", "zip", ""}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/([^"]*)"')


def first_folder(path_below_layer):
    """The room of a path below a layer's folder (or of an include's path below the layer's name): its first
    folder, or "" at the root."""
    parts = path_below_layer.split("/")
    return parts[0] if len(parts) > 1 else ""


def fault_of(layer, room, included_layer, included_rest):
    if included_layer not in ALLOWED:
        return None
    if included_layer not in ALLOWED[layer]:
        return "%s includes" % layer
    if included_layer == "platform":
        included_room = first_folder(included_rest)
        if included_room not in PLATFORM_ROOMS:
            return "%s includes a platform folder that is no known one:" % layer
        if included_room in PLATFORM_PRIVATE and layer != "platform":
            return "%s includes a helper private to the platform:" % layer
    if included_layer == "api" and first_folder(included_rest) not in API_ROOMS:
        return "%s includes an API folder that is no known one:" % layer
    if layer == "gui" and included_layer == "gui":
        included_room = first_folder(included_rest)
        if included_room not in GUI_ROOMS:
            return "gui/%s includes a room that is no known room:" % room
        if included_room not in GUI_ROOMS[room]:
            return "gui/%s includes" % (room or "(root)")
    return None


def main(argv):
    src = argv[0]
    faults = []
    for layer in sorted(os.listdir(src)):
        if layer not in ALLOWED:
            if os.path.isdir(os.path.join(src, layer)):
                faults.append("%s: a folder that is no known layer" % layer)
            continue
        for folder, _, names in os.walk(os.path.join(src, layer)):
            room = None
            known = {"platform": PLATFORM_ROOMS, "api": API_ROOMS}.get(layer)
            if known is not None:
                layer_room = first_folder(os.path.relpath(os.path.join(folder, "x"), os.path.join(src, layer)))
                if layer_room not in known:
                    faults.append("%s/%s: a folder that is no known one" % (layer, layer_room))
                    continue
            if layer == "gui":
                room = first_folder(os.path.relpath(os.path.join(folder, "x"), os.path.join(src, "gui")))
                if room not in GUI_ROOMS:
                    faults.append("gui/%s: a folder that is no known room" % room)
                    continue
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        fault = fault_of(layer, room, match.group(1), match.group(2))
                        if fault:
                            faults.append("%s:%d: %s %s" % (os.path.relpath(path, src), number, fault, line.strip()))
    for fault in faults:
        print(fault)
    if not faults:
        print("every include points to its own layer or room, or one below it")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
