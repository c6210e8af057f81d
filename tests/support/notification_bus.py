#!/usr/bin/env python3
"""Runs a command on a private D-Bus session bus where python3-dbusmock's notification_daemon template serves
org.freedesktop.Notifications, and writes down every notification it was sent.

usage: notification_bus.py LOG -- COMMAND [ARG]...

The command gets DBUS_SESSION_BUS_ADDRESS naming the private bus. LOG gets one line per Notify call, in the order
they came: the replaced notification's id (0 for none), a blank, and the body, its line ends written as "\\n". The
mock answers each call with the id it replaced, or else with the next of 1, 2, ... Exits with the command's status,
or 77 (skipped) when dbus-daemon or dbusmock is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# dbusmock is Debian's python3-dbusmock, for the system's Python.
SYSTEM_PYTHON = "/usr/bin/python3"
# As the mock logs a call: time, method, then the arguments, strings in double quotes as they came.
NOTIFY = re.compile(r'^[0-9.]+ Notify "[^"]*" (\d+) "[^"]*" "[^"]*" "(.*?)" \[', re.MULTILINE | re.DOTALL)


def wait_for_name(env, deadline):
    while time.monotonic() < deadline:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                                "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.Notifications"],
                               env=env, capture_output=True, text=True)
        if "boolean true" in reply.stdout:
            return True
        time.sleep(0.05)
    return False


def main(argv):
    if len(argv) < 3 or argv[1] != "--":
        sys.exit(__doc__)
    log, command = argv[0], argv[2:]
    if not shutil.which("dbus-daemon") or subprocess.run([SYSTEM_PYTHON, "-c", "import dbusmock"],
                                                          capture_output=True).returncode != 0:
        print("skipped: dbus-daemon or python3-dbusmock is missing")
        return 77
    work = tempfile.mkdtemp(prefix="zanfer-notification-bus-")
    address = "unix:path=" + os.path.join(work, "bus")
    env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address)
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    raw_log = os.path.join(work, "calls")
    mock = None
    try:
        while not os.path.exists(os.path.join(work, "bus")) and daemon.poll() is None:
            time.sleep(0.02)
        mock = subprocess.Popen([SYSTEM_PYTHON, "-m", "dbusmock", "--template", "notification_daemon", "-l",
                                 raw_log], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for_name(env, time.monotonic() + 30):
            print("FAILED: the mock notification daemon did not take its name on the bus")
            return 1
        status = subprocess.run(command, env=env).returncode
        with open(raw_log, encoding="utf-8") as calls, open(log, "w", encoding="utf-8") as out:
            for replaced, body in NOTIFY.findall(calls.read()):
                out.write("%s %s\n" % (replaced, body.replace("\n", "\\n")))
        return status
    finally:
        for process in (mock, daemon):
            if process is not None:
                process.terminate()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
