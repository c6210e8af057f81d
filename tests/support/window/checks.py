"""What every window case stands on: the limits on its waits, the checks that print what held and stop the case at
the first that does not, and the lines of a helper's output awaited with a time limit."""
import queue
import shutil
import subprocess
import threading
import time


# Generous for a sanitizer build or Wine on a loaded machine; every wait returns as soon as its condition holds,
# so only a failing case takes this long. (Under Wine on a busy machine the first request once had not arrived
# 10 s after the window showed.)
START_TIMEOUT = 30.0
STEP_TIMEOUT = 30.0
EXIT_LIMIT = 1.0


# Wine starts its own services beside the program and ends them after it.
WINE_START_TIMEOUT = 90.0
WINE_EXIT_LIMIT = 5.0
# A sanitizer build's steps take several times as long, its exit included.
SANITIZED_EXIT_FACTOR = 2.0
# A prefix made from scratch (wineboot and the set-up steps) on a loaded machine.
WINE_PREFIX_TIMEOUT = 600.0


class CheckFailed(Exception):
    pass


class Skipped(Exception):
    pass


STARTED = time.monotonic()


def check(condition, what):
    if not condition:
        raise CheckFailed(what)
    print("ok [%5.2f s]: %s" % (time.monotonic() - STARTED, what), flush=True)


def exit_limit(options, native):
    """The most a close may take to end the process: `native` for a plain build on Linux."""
    if options.wine_run:
        return WINE_EXIT_LIMIT
    return native * SANITIZED_EXIT_FACTOR if options.sanitized else native


def thread_stacks(pid):
    """Where each thread of a process that should have ended waits, when gdb is there to tell."""
    if shutil.which("gdb") is None:
        return ""
    try:
        stacks = subprocess.run(["gdb", "-p", str(pid), "-batch", "-nx", "-ex", "thread apply all bt 30"],
                                capture_output=True, text=True, timeout=120).stdout
    except subprocess.TimeoutExpired:
        return ""
    return ":\n" + "\n".join(line for line in stacks.splitlines() if line.startswith(("Thread", "#")))


def wait_until(predicate, timeout, what, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise CheckFailed("timed out waiting until " + what)
        time.sleep(interval)


class Lines:
    """The lines a child process writes on a pipe, gathered by a thread so they can be awaited with a time limit."""

    def __init__(self, stream):
        self._queue = queue.Queue()
        self.seen = []
        thread = threading.Thread(target=self._read, args=(stream,), daemon=True)
        thread.start()

    def _read(self, stream):
        for line in stream:
            self._queue.put(line.rstrip("\n"))
        self._queue.put(None)

    def expect(self, predicate, timeout, what):
        """The first line from now on that satisfies `predicate`; earlier lines are kept in `seen`."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                line = self._queue.get(timeout=max(deadline - time.monotonic(), 0.001))
            except queue.Empty:
                raise CheckFailed("timed out waiting for " + what) from None
            if line is None:
                raise CheckFailed("the stream ended before " + what)
            self.seen.append(line)
            if predicate(line):
                return line

    def drain(self):
        while True:
            try:
                line = self._queue.get_nowait()
            except queue.Empty:
                return self.seen
            if line is not None:
                self.seen.append(line)
