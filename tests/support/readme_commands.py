#!/usr/bin/env python3
"""Every command the README shows in its shell code blocks is run by scripts/test, or scripts/test says why not.

usage: readme_commands.py [README [TEST_SCRIPT]]      (default: README.md and scripts/test of the repository)

A README line is split at "&&", "||", ";" and "|" into commands; "sudo" and optional parts in brackets
("[FILE...]", "[--domain HOST]") are left out, and so is a comment after " #". A command is run when it stands,
word for word, in a line of the script that is neither a comment nor an echo, outside quotes (but for a
command substituted in double quotes): "ctest --preset debug" in "ctest --preset debug -j 2", "scripts/run" in
"env -u DISPLAY scripts/run README.md", "scripts/package" in "deb=\"$(scripts/package)\"". A command the script cannot
run as written is named in a comment line of the script, "#   not run: COMMAND -- WHY", the reason going on in
comment lines indented further. Prints one line per
command; exits 1 when a command is neither run nor explained, or an explanation names no command of the README.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHELL_BLOCK = re.compile(r"^```(sh|bash|shell)\s*$")
NOT_RUN = re.compile(r"^#\s+not run: (.+?) -- (.+)$")


def normalised(command):
    command = re.sub(r"\[[^\]]*\]", " ", command)
    words = command.split()
    if words[:1] == ["sudo"]:
        words = words[1:]
    return " ".join(words)


def readme_commands(text):
    """The commands of the shell code blocks, in order, each once."""
    commands = []
    inside = False
    for line in text.splitlines():
        if line.startswith("```"):
            inside = not inside and bool(SHELL_BLOCK.match(line))
            continue
        if not inside:
            continue
        line = re.sub(r"(^|\s)#.*$", "", line)
        for part in re.split(r"&&|\|\||;|\|", line):
            command = normalised(part)
            if command and command not in commands:
                commands.append(command)
    return commands


def script_lines(text):
    """The script's lines that run something: continuation lines joined, comments and echoes left out."""
    lines = []
    for line in text.replace("\\\n", " ").splitlines():
        line = line.strip()
        if not line or line.startswith("#") or re.match(r"(echo|printf)\b", line):
            continue
        line = re.sub(r"'[^']*'", "''", line)
        # Of a double-quoted word only the commands it substitutes: "$(scripts/package)".
        line = re.sub(r'"[^"]*"', lambda word: "".join(" ; %s ; " % command for command in re.findall(r"\$\(([^)]*)\)", word.group(0))), line)
        lines.append(re.sub(r"\s+#.*$", "", " ".join(line.split())))
    return lines


def runs(command, lines):
    pattern = re.compile(r"(^|[\s(`;|&])" + re.escape(command) + r"($|[\s)`;|&<>])")
    return any(pattern.search(line) for line in lines)


def main(argv):
    readme = argv[1] if len(argv) > 1 else os.path.join(ROOT, "README.md")
    script = argv[2] if len(argv) > 2 else os.path.join(ROOT, "scripts", "test")
    with open(readme, encoding="utf-8") as f:
        commands = readme_commands(f.read())
    with open(script, encoding="utf-8") as f:
        script_text = f.read()
    lines = script_lines(script_text)
    reasons = {}
    last = None
    for line in script_text.splitlines():
        found = NOT_RUN.match(line.strip())
        if found:
            last = normalised(found.group(1))
            reasons[last] = found.group(2).strip()
        elif last and re.match(r"#\s{5,}\S", line):
            reasons[last] += " " + line[1:].strip()
        else:
            last = None

    failed = False
    for command in commands:
        if runs(command, lines):
            print("run:", command)
        elif command in reasons:
            print("not run:", command, "--", reasons[command])
        else:
            print("MISSING:", command, "-- the README shows it; %s neither runs it nor says why" % os.path.relpath(script, ROOT))
            failed = True
    for command in reasons:
        if command not in commands:
            print("STALE:", command, "-- %s explains it, but the README no longer shows it" % os.path.relpath(script, ROOT))
            failed = True
    if not commands:
        print("MISSING: no shell code block in", readme)
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
