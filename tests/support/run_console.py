#!/usr/bin/env python3
"""Runs a program with its standard output on a pseudo-terminal or a pipe and copies that output, byte for byte,
to our own standard output. Exits with the program's exit status.

usage: run_console.py (--pty | --pipe) [--cwd DIR] [--env NAME=VALUE]... -- PROGRAM [ARG]...

The program starts with an environment holding only the --env entries. The terminal is put in raw mode first so
the line discipline does not turn LF into CR LF: what arrives is what the program wrote.
"""
import errno
import os
import subprocess
import sys
import tty


def main(argv):
    mode = None
    cwd = None
    env = {}
    i = 0
    while i < len(argv) and argv[i] != "--":
        option = argv[i]
        if option in ("--pty", "--pipe"):
            mode = option[2:]
        elif option == "--cwd":
            i += 1
            cwd = argv[i]
        elif option == "--env":
            i += 1
            name, _, value = argv[i].partition("=")
            env[name] = value
        else:
            sys.exit("run_console.py: unknown option " + option)
        i += 1
    command = argv[i + 1:]
    if mode is None or not command:
        sys.exit(__doc__)

    if mode == "pipe":
        finished = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env, cwd=cwd)
        sys.stdout.buffer.write(finished.stdout)
        return finished.returncode

    master, slave = os.openpty()
    tty.setraw(slave)
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=slave, env=env, cwd=cwd,
                             start_new_session=True)
    os.close(slave)
    output = bytearray()
    while True:
        try:
            data = os.read(master, 65536)
        except OSError as error:
            if error.errno == errno.EIO:  # every slave descriptor is closed: the program is done writing
                break
            raise
        if not data:
            break
        output += data
    os.close(master)
    status = child.wait()
    sys.stdout.buffer.write(bytes(output))
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
