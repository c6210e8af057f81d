#!/usr/bin/env python3
"""Checks that src/gui/fonts/ui_characters.txt lists every non-ASCII character of the window's string literals.

The window's fonts start with those characters, and the Japanese font built into the executable holds only them:
a label with a character missing from the list draws a fallback glyph on a system without a Japanese font.
Prints each missing character with a file that uses it and exits 1 when there is one.

usage: ui_characters.py SRC_DIR
"""
import os
import re
import sys

# A string literal, with any encoding prefix; comments are taken out first, so their quotes do not count.
LITERAL = re.compile(r'(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)


def listed(path):
    with open(path, encoding="utf-8") as text:
        return {c for line in text if not line.startswith("#") for c in line.strip()}


def main(argv):
    src = argv[1]
    gui = os.path.join(src, "gui")
    characters = listed(os.path.join(gui, "fonts", "ui_characters.txt"))
    missing = {}
    for folder, _, files in os.walk(gui):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as source:
                code = COMMENT.sub("", source.read())
            for literal in LITERAL.findall(code):
                for character in literal:
                    if ord(character) > 0x7E and character not in characters:
                        missing.setdefault(character, os.path.relpath(path, src))
    for character, path in sorted(missing.items()):
        print("U+%04X %s (in %s) is not in ui_characters.txt" % (ord(character), character, path))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
