#!/usr/bin/env python3
"""Checks that every #include in src/ points to the file's own layer or one below it.

Layers, lowest first: platform, core, api, then the two faces console and gui, and app on top, the only one that
may know both faces. Prints each include that points upward or sideways and exits 1 when there is one.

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
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/')


def main(argv):
    src = argv[0]
    faults = []
    for layer in sorted(os.listdir(src)):
        if layer not in ALLOWED:
            if os.path.isdir(os.path.join(src, layer)):
                faults.append("%s: a folder that is no known layer" % layer)
            continue
        for folder, _, names in os.walk(os.path.join(src, layer)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if match and match.group(1) in ALLOWED and match.group(1) not in ALLOWED[layer]:
                            faults.append("%s:%d: %s includes %s" % (os.path.relpath(path, src), number, layer,
                                                                     line.strip()))
    for fault in faults:
        print(fault)
    if not faults:
        print("every include points to its own layer or one below it")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
