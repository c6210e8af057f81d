#!/usr/bin/env python3
"""Runs a program with its standard output on a pseudo-terminal or a pipe and copies that output, byte for byte,
to our own standard output. Exits with the program's exit status.

usage: run_console.py (--pty | --pipe | --socket) [--cwd DIR] [--env NAME=VALUE]... [--key TEXT [--prompt PROMPT]
                      [--window WINDOW]] [--clipboard FILE] -- PROGRAM [ARG]...

The program starts with an environment holding only the --env entries. With --socket its standard output is a
connected stream socket, as a service's is when the journal keeps it. The terminal is put in raw mode first so
the line discipline does not turn LF into CR LF: what arrives is what the program wrote.

With --key and --pty the terminal stays in its ordinary echoing mode and becomes the program's controlling
terminal; once the program has switched echo off, TEXT is typed. If the program leaves echo off, the exit
status is 99.

With --key and --pipe the program runs on a virtual X display of its own (Xvfb), where Wine shows the console
window a Windows program opens for itself: once the program has written PROMPT (--prompt) and is still running a
second later, the key named TEXT (an xdotool key name) is typed into the window whose title holds WINDOW
(--window). If the program ends before, without waiting for the key, the exit status is 98; if no such window
shows, 97.

With --clipboard and --pipe the program runs on a virtual X display of its own, in a session and process group of
its own. Once it has ended and its output pipe is closed, the group is sent SIGHUP, as when the terminal it ran in
closes, and what `xclip -o -selection clipboard` then reads is written to FILE. If the pipe stays open (something
the program started still holds it) ten seconds after the program ended, the exit status is 96.
"""
import errno
import fcntl
import os
import select
import signal
import socket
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
    clipboard = None
    prompt = b""
    window = ""
    i = 0
    while i < len(argv) and argv[i] != "--":
        option = argv[i]
        if option in ("--pty", "--pipe", "--socket"):
            mode = option[2:]
        elif option == "--cwd":
            i += 1
            cwd = argv[i]
        elif option == "--key":
            i += 1
            key = argv[i].encode()
        elif option == "--clipboard":
            i += 1
            clipboard = argv[i]
        elif option == "--window":
            i += 1
            window = argv[i]
        elif option == "--prompt":
            i += 1
            prompt = argv[i].encode()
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

    if mode == "pipe" and clipboard is not None:
        return run_then_hang_up(command, env, cwd, clipboard)
    if mode == "pipe" and key is not None:
        return run_with_key_in_window(command, env, cwd, key.decode(), prompt, window)
    if mode == "pipe":
        finished = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env, cwd=cwd)
        sys.stdout.buffer.write(finished.stdout)
        return finished.returncode
    if mode == "socket":
        ours, theirs = socket.socketpair()
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=theirs, env=env, cwd=cwd)
        theirs.close()
        output = bytearray()
        while True:
            data = ours.recv(65536)
            if not data:
                break
            output += data
        status = child.wait()
        sys.stdout.buffer.write(bytes(output))
        return status if status >= 0 else 128 - status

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


def start_display():
    """A virtual X display of our own: its process and its name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        data = os.read(read_end, 16)
        if not data:
            break
        number += data
    os.close(read_end)
    return server, ":" + number.decode().strip()


def group_alive(group):
    """True while a process of the group runs (zombies do not count)."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/" + entry + "/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            return True
    return False


def run_then_hang_up(command, env, cwd, clipboard):
    server, display = start_display()
    env = dict(env, DISPLAY=display)
    try:
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env, cwd=cwd,
                                 start_new_session=True)
        output = bytearray()
        closed = False
        ended_at = None
        while not closed:
            if ended_at is None and child.poll() is not None:
                ended_at = time.monotonic()
            if ended_at is not None and time.monotonic() - ended_at > 10:
                break
            ready, _, _ = select.select([child.stdout], [], [], 0.1)
            if ready:
                data = os.read(child.stdout.fileno(), 65536)
                closed = not data
                output += data
        status = child.wait()
        try:
            os.killpg(child.pid, signal.SIGHUP)
        except ProcessLookupError:  # nothing is left in the group
            pass
        # What the hang-up ends must be gone before the clipboard is read, or its text would still be served.
        deadline = time.monotonic() + 10
        while group_alive(child.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        copied = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                env=dict(os.environ, DISPLAY=display)).stdout
        with open(clipboard, "wb") as record:
            record.write(copied)
    finally:
        server.terminate()
        server.wait()
    sys.stdout.buffer.write(bytes(output))
    if not closed:
        return 96
    return status if status >= 0 else 128 - status


def run_with_key_in_window(command, env, cwd, key, prompt, window):
    server, display = start_display()
    env = dict(env, DISPLAY=display)
    xdotool_env = dict(os.environ, DISPLAY=display)
    try:
        child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env, cwd=cwd)
        output = bytearray()
        while prompt not in output:
            data = os.read(child.stdout.fileno(), 65536)
            if not data:
                break
            output += data
        time.sleep(1)
        waited = child.poll() is None
        found = []
        if waited:
            found = subprocess.run(["xdotool", "search", "--name", window], capture_output=True, text=True,
                                   env=xdotool_env).stdout.split()
            if found:
                subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=xdotool_env)
                subprocess.run(["xdotool", "key", key], env=xdotool_env)
            else:
                child.kill()
        output += child.stdout.read()
        status = child.wait()
    finally:
        server.terminate()
        server.wait()
    sys.stdout.buffer.write(bytes(output))
    if not waited:
        return 98
    if not found:
        return 97
    return status if status >= 0 else 128 - status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
