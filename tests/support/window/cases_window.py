"""The window's own life: it opens drawn with its title and icon, a tap clicks, every close ends the process in
time whatever it is doing, a display at 200 % shows it twice as large, and a first start asks for the domain."""
import os
import random
import signal
import subprocess
import time

from .checks import STEP_TIMEOUT, CheckFailed, check, exit_limit, wait_until
from .session import INNER_SIZE, LARGE_SCREEN, SCREEN, Session
from .steps import drop_and_wait_for_url
from .window_image import drawn, embedded_icon_colour, far_apart_share, grey_difference, shown_icon_colour


# close-soon: closes sent at a random moment of the first seconds after the window shows, while it still draws
# its first frames and its start-up requests are answered.
CLOSE_SOON_WITHIN = 2.0
CLOSE_SOON_EXIT_LIMIT = 1.5
# close-any-moment: the most a close at any moment of the first seconds may take to end the process, start-up
# that the close interrupts included, on a machine busy with other work.
CLOSE_ANY_MOMENT_EXIT_LIMIT = 2.0
# second-start: the screen the other program's window covers.
SCREEN_SIZE = SCREEN.split("x")[:2]
# scaled: the most that the halved 192-dpi picture may differ from the 96-dpi one, in grey levels a pixel on
# average and as the share of pixels far apart. (Measured: 0.5 and 0.2 %; a picture 10 pixels off, 4.6 and 1.9 %.)
SCALED_MEAN_LIMIT = 1.5
SCALED_FAR_APART_LIMIT = 0.01
# fits-screen: how much smaller than the screen leaves the window may be under Wine, whose measures of the frame
# Windows draws at 200 % (the program fits that one) differ from the window manager's. (Measured: 8 pixels across,
# 20 down.)
WINE_FRAME_SLACK = 32


def case_opens(options):
    session = Session(options)
    try:
        session.start_app()
        if options.request:
            session.expect_request("GET", "/upload_limit")
            check(True, "the upload-limit request reached the service")
        session.wait_for_screen(drawn, "the first frame is drawn", name="opens")
        check(True, "the window shows a drawn frame")
        icon = session.window_icon()
        check(icon is not None, "the window has an icon")
        shown, embedded = shown_icon_colour(icon), embedded_icon_colour(icon[0], icon[1], len(icon[2]))
        check(shown is not None and all(abs(a - b) <= 16 for a, b in zip(shown, embedded)),
              "the window's icon (%d x %d) is the embedded image: mean colour %s, the image's %s" %
              (icon[0], icon[1], shown and tuple(round(c) for c in shown), tuple(round(c) for c in embedded)))
        session.close_window()
    finally:
        session.close()


def case_click(options):
    session = Session(options)
    try:
        session.start_app()
        before = list(session.wait_for_screen(drawn, "the first frame is drawn").samples())

        def changed(image):
            # The settings window opens over the middle of the window (a few percent of it, its title bar and
            # fields standing out from the dark background).
            return sum(1 for a, b in zip(before, image.samples()) if a != b) >= len(before) // 100

        # "⚙ 設定" sits at the right end of the top bar.
        session.click(session.box[2] - 30, 16)
        session.wait_for_screen(changed, "the settings window opens", name="clicked")
        check(True, "the click opened the settings window")
        session.close_window()
    finally:
        session.close()


def case_close_stalled(options):
    session = Session(options, service_args=["--stall-uploads"])
    try:
        session.start_app()
        drag, lines = session.start_drag(session.write_file("stalled.bin", 200000))
        session.finish_drag(drag, lines, "drop")
        session.expect_request("POST", "/upload/raw")
        check(True, "the upload reached the service, which holds its answer")
        # The drop's helper took the keyboard for the drag: a click on the status line, where nothing answers a
        # click, gives it back.
        session.click(100, session.box[3] - 12)
        width = session.box[2]
        # The row's bar shimmers while its upload runs: its lines are left out of every comparison.
        time.sleep(1.0)
        shots = [session.window_grey() for _ in range(6)]
        session.screenshot("close-under-way")
        under_way = shots[0]
        still = [y for y in range(len(under_way) // width)
                 if all(shot[y * width:(y + 1) * width] == under_way[y * width:(y + 1) * width] for shot in shots)]

        def changed_share():
            grey = session.window_grey()
            changed = sum(1 for y in still for x in range(0, width, 2)
                          if grey[y * width + x] != under_way[y * width + x])
            return changed / (len(still) * width / 2)

        # The close asks: the question opens over the window, which stays as long as it is not answered.
        session.request_close()
        wait_until(lambda: changed_share() > 0.01, STEP_TIMEOUT, "the close asks first")
        session.screenshot("close-question")
        time.sleep(1.0)
        check(session.app.poll() is None, "the program still runs while its question waits")
        # Escape answers "キャンセル": the question goes, the upload stays under way.
        session.keys("Escape")
        wait_until(lambda: changed_share() == 0, STEP_TIMEOUT, "Escape takes the question away")
        check(session.app.poll() is None, "the program still runs after Escape, the upload under way")
        # Asked again, Enter answers "終了する": the program ends at once.
        session.request_close()
        wait_until(lambda: changed_share() > 0.01, STEP_TIMEOUT, "the second close asks again")
        session.keys("Return")
        session.wait_for_end("Enter")
        if not options.wine_run:
            # A terminate signal (the session ending) is no close of the window: it ends the program at once, an
            # upload under way or not.
            session.start_app()
            drag, lines = session.start_drag(session.write_file("stalled-too.bin", 200000))
            session.finish_drag(drag, lines, "drop")
            session.expect_request("POST", "/upload/raw")
            session.app.send_signal(signal.SIGTERM)
            session.wait_for_end("SIGTERM with an upload under way")
    finally:
        session.close()


def case_close_soon(options):
    session = Session(options)
    try:
        pace = random.Random(options.seed)
        dropped = session.write_file("closing.bin", 2000)
        for attempt in range(1, options.repeat + 1):
            session.start_app()
            # The close comes as the window asks for the upload limit (while it draws its first frames), at a
            # random moment of its first seconds, or right after an upload has ended and been drawn.
            when = attempt % 3
            if when == 0 and options.request:
                session.expect_request("GET", "/upload_limit")
            elif when == 1:
                time.sleep(pace.uniform(0, CLOSE_SOON_WITHIN))
            else:
                drop_and_wait_for_url(session, dropped, None)
            session.close_window(limit=exit_limit(options, CLOSE_SOON_EXIT_LIMIT))
            print("close %d of %d held" % (attempt, options.repeat), flush=True)
    finally:
        session.close()


def case_close_any_moment(options):
    session = Session(options)
    try:
        # The moments differ from run to run unless --seed is given; the seed is printed to replay a failed run.
        seed = options.seed if options.seed is not None else random.randrange(1 << 30)
        print("seed %d" % seed, flush=True)
        pace = random.Random(seed)
        limit = exit_limit(options, CLOSE_ANY_MOMENT_EXIT_LIMIT)
        failures = []
        for attempt in range(1, options.repeat + 1):
            session.start_app()
            delay = pace.uniform(0, CLOSE_SOON_WITHIN)
            time.sleep(delay)
            try:
                session.close_window(limit=limit)
                print("close %d of %d, %.2f s after the window showed, held" % (attempt, options.repeat, delay),
                      flush=True)
            except CheckFailed as failure:
                failures.append(attempt)
                print("close %d of %d, %.2f s after the window showed, FAILED: %s" %
                      (attempt, options.repeat, delay, failure), flush=True)
                if session.app.poll() is None:
                    session.app.kill()
                    session.app.wait()
        check(not failures, "%d of %d closes ended the process within %.1f s with status 0%s" %
              (options.repeat - len(failures), options.repeat, limit,
               "" if not failures else " (failed: %s)" % ", ".join(map(str, failures))))
    finally:
        session.close()


def case_second_start(options):
    """A second start without files, while the window is behind another program's and then while it is minimised,
    brings it forward with the keyboard and ends with status 0, opening no window of its own. (Under Wine the
    window is shown again, but the keyboard stays where it was: Wine 8 does not pass SetForegroundWindow on.)"""
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        # Another program's window over the whole screen, which takes the keyboard.
        session._spawn(["xlogo", "-geometry", "%sx%s+0+0" % tuple(SCREEN_SIZE)], env=session.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: session.active_window() not in ("", session.window), STEP_TIMEOUT,
                   "another program's window has the keyboard")
        for where in ("behind another window", "minimised"):
            if where == "minimised":
                session._x(["xdotool", "windowminimize", session.window])
                wait_until(lambda: session.window not in session.windows_titled(), STEP_TIMEOUT,
                           "the window is minimised")
            status, said = session.start_again()
            check(status == 0 and said == "",
                  "with the window %s, a second start ends with status 0 (was %s)%s" %
                  (where, status, "" if not said else "; its standard error:\n" + said))
            if options.wine_run:
                # Wine 8 takes the program's SetForegroundWindow as done and tells the window manager nothing, so
                # another program's window keeps the keyboard; a minimised window is shown again.
                wait_until(lambda: session.windows_titled() == [session.window], STEP_TIMEOUT,
                           "the program's one window shows")
            else:
                wait_until(lambda: session.active_window() == session.window, STEP_TIMEOUT,
                           "the window has the keyboard again")
            check(session.windows_titled() == [session.window], "the program's one window shows (%s)" %
                  ", ".join(session.windows_titled()))
            check(session.app.poll() is None, "the first run goes on")
        session.close_window()
    finally:
        session.close()


def case_scaled(options):
    session = Session(options, screen=LARGE_SCREEN)
    try:
        # The pointer off the window, so that nothing is drawn hovered.
        session._x(["xdotool", "mousemove", "0", "0"])
        session.start_app()
        at_96 = session.settled_grey(name="96dpi")
        session.close_window()

        session.set_resources("Xft.dpi:\t192\n")
        session.start_app(inner_size=(2 * INNER_SIZE[0], 2 * INNER_SIZE[1]))
        halved = session.settled_grey(name="192dpi", halve=True)
        session.close_window()

        if options.shots:
            # The two pictures compared, for a person to look at (PGM: grey levels with a small header).
            for name, grey in (("compared-96dpi", at_96), ("compared-192dpi-halved", halved)):
                with open(os.path.join(options.shots, name + ".pgm"), "wb") as out:
                    out.write(b"P5 %d %d 255\n" % INNER_SIZE + grey)
        # The text is drawn from fonts baked at each size and the thinnest lines stay one pixel wide, so a little
        # difference remains at their edges. The yardstick is the 96-dpi picture moved down by one pixel: a layout
        # whose bars, frames, fields and rows slipped by a pixel or more differs from it at least as much.
        difference = grey_difference(at_96, halved)
        moved = grey_difference(at_96, at_96, shift=INNER_SIZE[0])
        share = far_apart_share(at_96, halved)
        check(difference < SCALED_MEAN_LIMIT,
              "the 192-dpi window halved differs from the 96-dpi one by %.2f grey levels a pixel on average "
              "(limit %.1f)" % (difference, SCALED_MEAN_LIMIT))
        check(difference < moved,
              "that is less than the 96-dpi window differs from itself moved down by one pixel (%.2f)" % moved)
        check(share < SCALED_FAR_APART_LIMIT,
              "%.2f %% of its pixels differ by more than a quarter of the grey range (limit %.1f %%)" %
              (100 * share, 100 * SCALED_FAR_APART_LIMIT))
    finally:
        session.close()


def case_fits_screen(options):
    """On screens too small for the window at its scale (200 % on 1920 x 1080 and 1600 x 900: the X resources'
    Xft.dpi on Linux, a prefix of 192 dpi under Wine) it opens inside the work area: as large as the work area
    leaves, its frame on the screen, its minimum no larger than its size."""
    scale = 2
    for screen_width, screen_height in [(1920, 1080), (1600, 900)]:
        session = Session(options, screen="%dx%dx24" % (screen_width, screen_height),
                          wine_dpi=96 * scale if options.wine_run else None)
        try:
            if not options.wine_run:
                session.set_resources("Xft.dpi:\t%d\n" % (96 * scale))
            session.start_app(inner_size=None)

            # The window manager tells the frame once the window shows; the window then fits itself again.
            def placed():
                frame = session.frame_extents()
                first = session.inner_area()
                time.sleep(0.3)
                return (first, frame) if frame is not None and session.inner_area() == first else None

            (x, y, width, height), (left, right, top, bottom) = wait_until(placed, STEP_TIMEOUT,
                                                                          "the window is placed")
            session.box = session.box[:2] + (width, height)
            session.wait_for_screen(drawn, "the window is drawn", name="fits-%dx%d" % (screen_width, screen_height))
            where = "%d x %d at %d, %d, frame %d %d %d %d" % (width, height, x, y, left, right, top, bottom)
            check(x - left >= 0 and y - top >= 0 and x + width + right <= screen_width and
                  y + height + bottom <= screen_height,
                  "on %d x %d the window and its frame lie on the screen (%s)" % (screen_width, screen_height, where))
            wanted = (min(1100 * scale, screen_width - left - right), min(640 * scale, screen_height - top - bottom))
            if options.wine_run:
                # The program fits the frame Windows would draw, in Wine's measures, which the window manager's
                # frame then takes the place of: a few pixels apart.
                check(all(w - WINE_FRAME_SLACK <= got <= w for got, w in zip((width, height), wanted)),
                      "it is as large as the screen leaves, within %d pixels: %d x %d (%s)" %
                      ((WINE_FRAME_SLACK,) + wanted + (where,)))
            else:
                check((width, height) == wanted,
                      "it is as large as the screen leaves: %d x %d (%s)" % (wanted + (where,)))
            minimum = session.minimum_size()
            if minimum is not None or not options.wine_run:
                wanted_minimum = (min(900 * scale, width), min(480 * scale, height))
                check(minimum == wanted_minimum,
                      "its minimum size is %s (wanted %d x %d)" % ((minimum,) + wanted_minimum))
            session.close_window()
        finally:
            session.close()


def built_in_domain(options):
    """The domain the executable was built with, from its build's CMake cache beside it."""
    cache = os.path.join(os.path.dirname(os.path.abspath(options.uploader)), "CMakeCache.txt")
    with open(cache, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("ZANFER_DEFAULT_DOMAIN:"):
                return line.split("=", 1)[1].strip()
    return None


def case_first_start(options, settings_text=None):
    """settings_text: a settings file there already that names no domain, which leaves the placeholder in effect
    as having none does."""
    session = Session(options, settings_file=settings_text or False)
    try:
        session.start_app()
        placeholder = built_in_domain(options) == "zanfer.example"
        session.wait_for_screen(drawn, "the first frame is drawn")
        # Settled: the settings window, sized to its content, shows from the second frame on.
        opened = session.settled_grey(name="first-start")[::7]
        if not placeholder:
            if options.request:
                session.expect_request("GET", "/upload_limit")
            check(True, "a build with a real domain built in asks for the upload limit at once, as ever")
            session.close_window()
            return

        # The status line and the settings window say what to do; a drop sends nothing.
        drag, lines = session.start_drag(session.write_file("refused.txt", 1500))
        session.finish_drag(drag, lines, "drop")
        time.sleep(2.0)
        check(session.requests() == [], "nothing reached the service: no limit asked for, the drop not sent")
        if settings_text is None:
            check(not os.path.exists(session.settings_path), "no settings file yet")
        else:
            with open(session.settings_path, encoding="utf-8") as kept:
                check(kept.read() == settings_text, "the settings file naming no domain is as it was")

        def closed():
            # The settings window over the middle has gone (a few percent of the window changed again).
            grey = session.window_grey()[::7]
            return sum(1 for a, b in zip(opened, grey) if a != b) >= len(opened) // 100

        # The drop's helper took the keyboard focus for the drag: a click on the domain field (the settings
        # window sits at the centre, its domain field 34 points above it, 48 on Windows, where the Send-to box
        # below the fields makes the window taller) gives it back, as a person would.
        above = 48 if options.wine_run else 34
        session.click(session.box[2] // 2 + 60, session.box[3] // 2 - above)
        # First with a path after it, which is refused: the field keeps the keyboard, and the keys alone mend it.
        session.type_text(session.app_domain + "/x")
        # Enter once the domain has been taken (Wine's window takes keys a moment after they are sent).
        session.settled_grey(name="first-start-typed")
        session.keys("Return")
        session.settled_grey(name="first-start-refused")
        check(not os.path.exists(session.settings_path) or settings_text is not None,
              "the domain with a path is refused: nothing is saved")
        session.keys("End", "BackSpace", "BackSpace")
        session.settled_grey(name="first-start-mended")
        session.keys("Return")
        wait_until(lambda: os.path.exists(session.settings_path) and open(session.settings_path).read() !=
                   (settings_text or ""), STEP_TIMEOUT, "the mended domain is saved", interval=0.1)
        wait_until(closed, STEP_TIMEOUT, "the settings window closes", interval=0.1)
        session.settled_grey(name="first-start-saved")
        if options.request:
            session.expect_request("GET", "/upload_limit")
            check(True, "the saved domain is asked for the upload limit")
        with open(session.settings_path, encoding="utf-8") as saved:
            text = saved.read()
        check(text == "DOMAIN=%s\nAPI_KEY=\n" % session.app_domain, "saved beside the program: %r" % text)
        if options.request:
            dropped = drop_and_wait_for_url(session, session.write_file("accepted.txt", 1500), None)
            check(True, "the next drop is uploaded (%s)" % dropped)
        session.close_window()
    finally:
        session.close()


def case_first_start_no_domain(options):
    case_first_start(options, settings_text="API_KEY=\n")
