#!/usr/bin/env python3
"""Runs a program with its standard output on a pseudo-terminal or a pipe and copies that output, byte for byte,
to our own standard output. Exits with the program's exit status.

usage: run_console.py (--pty | --pipe) [--cwd DIR] [--env NAME=VALUE]... [--key TEXT] -- PROGRAM [ARG]...

The program starts with an environment holding only the --env entries. The terminal is put in raw mode first so
the line discipline does not turn LF into CR LF: what arrives is what the program wrote.

With --key (pty only) the terminal stays in its ordinary echoing mode and becomes the program's controlling
terminal; once the program has switched echo off, TEXT is typed. If the program leaves echo off, the exit
status is 99.
"""
import errno
import fcntl
import os
import subprocess
import sys
import termios
import time
import tty


def main(argv):
    mode = None
    cwd = None
    env = {}
    key = None
    i = 0
    while i < len(argv) and argv[i] != "--":
        option = argv[i]
        if option in ("--pty", "--pipe"):
            mode = option[2:]
        elif option == "--cwd":
            i += 1
            cwd = argv[i]
        elif option == "--key":
            i += 1
            key = argv[i].encode()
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
    if key is None:
        tty.setraw(slave)
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=slave, env=env, cwd=cwd,
                                 start_new_session=True)
    else:
        def take_terminal():
            os.setsid()
            fcntl.ioctl(1, termios.TIOCSCTTY, 0)

        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=slave, env=env, cwd=cwd,
                                 preexec_fn=take_terminal)
        # Typed only once echo is off, or the line discipline would echo it before the program asked for a key.
        while termios.tcgetattr(slave)[3] & termios.ECHO:
            if child.poll() is not None:
                break
            time.sleep(0.01)
        os.write(master, key)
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
    status = child.wait()
    echo_back = termios.tcgetattr(master)[3] & termios.ECHO  # the master reports the terminal's own modes
    os.close(master)
    sys.stdout.buffer.write(bytes(output))
    if key is not None and not echo_back:
        return 99
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
