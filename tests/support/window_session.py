#!/usr/bin/env python3
"""The real window end to end: the built executable on a virtual X display of its own, against the loopback test
service, driven from outside as a person would (drags, the close button) and checked by screenshots.

usage: window_session.py --uploader EXE --service EXE --drag EXE [--owner EXE | --clipboard-probe EXE] [--pattern EXE]
                         [--wine-run SCRIPT [--trust EXE | --no-request] [--planted-d3d11 DLL]] [--sanitized]
                         [--shots DIR] [--repeat N] [--seed N] [--busy N] CASE

CASE is one of:
  opens          the window opens with its title, its icon and a drawn first frame; the upload-limit request
                 reaches the service; closing it ends the process with status 0.
  drag           files dragged over the window darken it until the drag leaves; a dropped file is uploaded.
  close-stalled  while the service holds an upload unanswered, closing the window asks whether to end it: the
                 window stays while the question waits and after Escape; a second close answered with Enter
                 ends the process within a second, with status 0. On Linux, a terminate signal with an upload
                 under way ends it at once.
  click          a click whose press and release come at once (as a touchpad's tap does) opens the settings
                 window.
  file-list      with an API key in the settings, a click on the files tab lists the account's files.
  close-soon     --repeat times: the window is closed as it asks for the upload limit, at a random moment of
                 its first two seconds, or right after an upload has been drawn as done; each close ends the
                 process within 1.5 s with status 0.
  close-any-moment  --repeat times: the window is closed at a random moment of the first two seconds after it
                 shows, by a client that is not the window manager (as a desktop's task bar or a script does);
                 every close ends the process within 2 s with status 0. All tries run; the failures are counted.
  uploads-drawn  --repeat files dropped one after another: each upload's URL reaches the clipboard without any
                 other input (the window drew a frame after each job ended).
  scaled         on a display whose X resources say Xft.dpi: 192 (a desktop set to 200 %), the window opens at
                 2200 x 1280 and shows what it shows at 96 dpi, twice as large: its screenshot halved matches the
                 one taken at 96 dpi on the same display.
  fits-screen    on screens too small for the window at its scale (200 % on 1920 x 1080 and 1600 x 900; under
                 Wine, in a prefix of 192 dpi), the window opens as large as the work area leaves with its frame
                 on the screen, and asks for no minimum larger than that.
  dialog-keys    the settings window by keyboard: Escape closes it; Tab goes through its fields to its buttons,
                 showing where it is, and Enter presses "キャンセル", which saves nothing.
  connection-check  with a key in the settings, "接続を確認" (Tab, Space) asks for the limit and the quota and
                 says it could connect, naming the account (OCR); nothing is saved.
  no-japanese-font  (Wine) in a prefix that has no font but Wine's own, the window's Japanese labels draw: OCR
                 of its screenshot reads "アップロード" and "ファイル一覧".
  korean-name    (Wine) in a prefix whose only font beside Wine's own is a Korean one, outside the window's
                 Japanese candidates, a dropped file's Korean name draws in its row: OCR reads it.
  cause-line     in a network of its own holding only loopback (so no lookup leaves the machine), with a domain
                 under .invalid in the settings, a dropped file's row fails and the line under its message names
                 the cause in Japanese: OCR reads it. Skipped (status 77) where no such network can be made.
  send-to        (Wine) in the settings window, a click on "「送る」メニューに追加" puts a shortcut to the executable in
                 the user's Send-to folder and shows the box checked; a second click takes the shortcut away.
  picker-owner   (Wine) Ctrl+O shows the system's open dialog owned by the window (WM_TRANSIENT_FOR names it), so
                 that it stays above it; Escape closes it and the window closes as ever.
  planted-d3d11  (Wine) a d3d11.dll planted beside the executable (--planted-d3d11, a stand-in that leaves a marker
                 beside itself when loaded), which Wine is told to prefer to its own for the run, is not loaded,
                 and the window opens and draws all the same. A load of the stand-in by its path first shows that
                 the marker does come when it is loaded.
  first-start    with no settings file and the placeholder domain built in, the window opens with its settings
                 window, the domain field taking the keyboard: a drop then sends nothing; the domain typed with
                 a path and Enter are refused, the field keeps the keyboard, and End, two BackSpaces and Enter
                 save the mended domain beside the program, the upload limit is asked for, and the next drop is
                 uploaded.
                 (A build with a real domain built in opens as ever: the case checks that instead.)
  first-start-no-domain  the same with a settings file there already that names no domain, which leaves the
                 placeholder in effect: the file stays as it was until the typed domain is saved.
  account-change with a key, the files tab lists the account's files; the key changed in the settings window
                 (Tab, the new key, Enter) empties the table at once and lists the other account's, which has none.
  hebrew-name    a dropped file's Hebrew name draws right to left in its row (OCR reads the word, which a drawing
                 in stored order would reverse), beside an Arabic name drawn joined; under Wine in a prefix whose
                 fonts beside Wine's own are Noto Sans Hebrew, Arabic and Thai, found through the system's fallback.
  disguised-name a dropped file's name with a right-to-left override before "gnp.exe" draws as stored: OCR reads
                 "invoice gnp.exe", not the "invoice exe.png" the override would make of it.
  thai-name      a dropped file's Thai name draws readably in its row: OCR reads it. (Under Wine it draws in Noto
                 Sans Thai, whose loopless letters Tesseract does not read at this size: not run there.)
  qr-code        a finished upload row's "QR" opens the QR code window, whose screenshot zbarimg decodes to the
                 exact URL on the clipboard; on Linux again on a display whose Xft.dpi is 192 (scale 2).
  cancel-retry   a dropped file that the service takes in slowly is cancelled with a click on its row's
                 "キャンセル": the service records a body that ended short; a click on "再試行", which takes its
                 place, uploads the file whole, and its URL reaches the clipboard.
  folder-dialog  a folder dragged onto the window asks what it is to become and sends nothing meanwhile; Enter,
                 the default answer, uploads it as one ZIP archive, which Python's zipfile reads back whole with the
                 folder's tree.
  link-menu      a right click on a finished row's URL opens its link menu: its Markdown, HTML and BBCode items put
                 the picture's link in that form on the clipboard, the name escaped.
  speed-label    a file that the service takes in slowly shows its speed beside its bar (OCR reads "12.3 KB/s").
  double-click   six slow uploads fill the slots and a seventh waits: a double click on its row's "キャンセル"
                 cancels it, and the second click does not take the "再試行" that appeared in its place (nothing is
                 sent once a slot is free); a click after that does send it.
  long-name      with a key, a file uploaded under a 184-byte Japanese name is listed with every row's "QR", "編集"
                 and "削除" in the window (OCR reads them), the name cut to its column.
  guest-mode     without a key, the upload tab's key row offers neither "表示" nor "コピー", and the files tab says
                 "APIキーを設定するとファイル一覧を表示できます" without asking the service for a list.
  picker         a click on "📁 ファイルを選択" opens the picker (a stand-in zenity first on PATH that answers when
                 the case lets it): while it is open the window draws a drag's overlay and takes it away again;
                 once it answers, the file it chose is uploaded and its URL reaches the clipboard without any input.
  second-start   a second start without files, while the window is behind another program's window and then
                 while it is minimised, brings it forward with the keyboard and ends with status 0; no second
                 window opens and the first run goes on. (Under Wine the minimised window shows again, but Wine
                 8 passes the program's SetForegroundWindow on to no window manager: the keyboard stays put.)
  paste          Ctrl+V (typed with xdotool) uploads the files on the clipboard, a uri-list from xclip with a
                 space and a Japanese name, then a 3 MiB PNG offered through INCR (--owner), stored byte for byte
                 under its clipboard-YYYYMMDD-HHMMSS.png name; each time the new URL reaches the clipboard. Under
                 Wine (--clipboard-probe) CF_HDROP with two files, then a 2 x 2 CF_DIBV5 with alpha, whose stored
                 PNG has the same pixels.
  paste-silent   while an owner that never answers holds the clipboard, Ctrl+V leaves the window drawing (a drag
                 leaving it takes its overlay away while the status line says the clipboard is read), then the
                 status line reports the paste that found nothing.
  paste-text     files that only the clipboard's plain text names (x-special/nautilus-clipboard, as any program
                 can write it) are not uploaded at Ctrl+V: a dialog asks first, and only its "アップロード" sends
                 them.
  paste-own      after an upload the window itself owns the clipboard: Ctrl+V asks it, without a deadlock, finds
                 text only and says so; the URL stays on the clipboard; requestors killed before the window answers
                 them leave it running, and the next drop still uploads.
  capture-region --capture's overlay over the pattern window (--pattern): a drag whose start the arrow keys put
                 right uploads exactly the pattern's pixels; a click on its window uploads the window's frame (its
                 area and _NET_FRAME_EXTENTS), Enter the whole monitor, each compared with xwd's picture; Esc and
                 a right click say "Capture cancelled", end with status 1 and leave nothing.
  capture-screens  two RandR monitors (xrandr --setmonitor) on a server without MIT-SHM, so the screen is read
                 through XGetImage: --capture=all uploads both as one picture, --capture=screen the one under the
                 pointer, --capture=window the active window's frame.
  capture-button the window's "📷 スクリーンショット" hides the window, Enter on the overlay uploads the monitor, in
                 which every pixel is the background's, and the window comes back with its URL on the clipboard.
                 Under Wine too, where a click on the bare desktop stands for Enter (openbox gives the overlay no
                 focus there).
  capture-portal with XDG_SESSION_TYPE=wayland, --capture=screen asks the real xdg-desktop-portal on a private
                 session bus, whose backend (dbusmock) hands back a PNG: the service holds it byte for byte; a
                 backend answering "cancelled", one refusing and no backend at all each give their line and
                 status 1.
  capture-wine   (Wine) a region dragged over a Windows program's pattern window, and --capture=screen, pixels
                 compared.
  console-clipboard  zanfer-uploader --clipboard with nothing on the clipboard says so and ends with status 1;
                 with a PNG on it, uploads it under its clipboard name through the console face, status 0, and
                 leaves no temporary file behind.
  console-clipboard-refused  --clipboard refuses files named by the clipboard's plain text, and gives up an owner
                 that sends 16 bytes every 4 s and one that sends without end: each time a line says why, the
                 status is 1, nothing is uploaded and no temporary file is left.
  console-clipboard-signals  SIGINT, SIGTERM and SIGHUP while --clipboard reads an image, and SIGINT while it
                 uploads one, end the run by that signal and leave no temporary file. Under Wine
                 (--clipboard-probe): Ctrl+C (SIGINT to its process group, which Wine makes the console's Ctrl+C)
                 while it uploads a CF_DIBV5 leaves nothing in the prefix's folder for temporary files.

--owner names zanfer-clipboard-owner, the X clipboard owner of the paste cases; --clipboard-probe the Windows
program that puts files and a bitmap on Wine's clipboard; --pattern the capture cases' window of known pixels
(zanfer-test-pattern, or under Wine the Windows program capture_pattern).

Each run copies the executable into a directory of its own, since the program reads (and its settings view
writes) the settings file beside itself. With --wine-run the executable is the Windows build, run under Wine by
that script in a prefix kept for window sessions, whose own set-up gives it a Japanese font; --trust names the
Windows program that makes the prefix trust the service's CA, and --no-request leaves out the upload-limit request
where the Windows build cannot make one. The cases about fonts run in prefixes of their own, made without the
set-up steps and with Wine seeing no font of this machine but the ones they name. --sanitized says the executable
runs under AddressSanitizer, which makes every step, the end of the process included, several times slower: the
limits on the time from a close to the process's end are doubled then. Screenshots are kept in --shots when given.
--busy N runs N processes that only spin beside the case, as a busy desktop or CI machine has: timing faults (an
event lost in a race) often show only then. Prints one line per check; exits 0 when all held, 1 with the reason
otherwise, 77 when the case cannot be staged.

The session, what is read off the window and the cases by area live in the package window/ beside this file (its
__init__ tells which module holds what); CASES below names each case's function.
"""
import argparse
import os
import subprocess
import sys

# The package beside this file is imported from the source tree, which is left as it was: no __pycache__ in it.
sys.dont_write_bytecode = True

from window.cases_capture import (case_capture_button, case_capture_portal, case_capture_region,  # noqa: E402
                                  case_capture_screens, case_capture_wine)
from window.cases_console import (case_console_clipboard, case_console_clipboard_refused,  # noqa: E402
                                  case_console_clipboard_signals)
from window.cases_files import (case_account_change, case_connection_check, case_dialog_keys,  # noqa: E402
                                case_file_list, case_folder_dialog, case_guest_mode, case_link_menu, case_long_name,
                                case_qr_code)
from window.cases_paste import case_paste, case_paste_own, case_paste_silent, case_paste_text  # noqa: E402
from window.cases_scripts import (case_disguised_name, case_hebrew_name, case_korean_name,  # noqa: E402
                                  case_no_japanese_font, case_thai_name)
from window.cases_uploads import (case_cancel_retry, case_cause_line, case_double_click, case_drag,  # noqa: E402
                                  case_picker, case_speed_label, case_uploads_drawn)
from window.cases_window import (case_click, case_close_any_moment, case_close_soon, case_close_stalled,  # noqa: E402
                                 case_first_start, case_first_start_no_domain, case_fits_screen, case_opens,
                                 case_scaled, case_second_start)
from window.cases_windows import case_picker_owner, case_planted_d3d11, case_send_to  # noqa: E402
from window.checks import CheckFailed, Skipped  # noqa: E402


CASES = {"opens": case_opens, "file-list": case_file_list, "drag": case_drag, "close-stalled": case_close_stalled,
         "click": case_click, "close-soon": case_close_soon, "close-any-moment": case_close_any_moment,
         "uploads-drawn": case_uploads_drawn, "scaled": case_scaled, "fits-screen": case_fits_screen,
         "no-japanese-font": case_no_japanese_font,
         "korean-name": case_korean_name, "cause-line": case_cause_line, "send-to": case_send_to,
         "planted-d3d11": case_planted_d3d11, "first-start": case_first_start,
         "first-start-no-domain": case_first_start_no_domain, "account-change": case_account_change,
         "hebrew-name": case_hebrew_name, "disguised-name": case_disguised_name, "thai-name": case_thai_name,
         "qr-code": case_qr_code, "cancel-retry": case_cancel_retry,
         "paste": case_paste, "paste-silent": case_paste_silent, "paste-own": case_paste_own,
         "console-clipboard": case_console_clipboard, "console-clipboard-refused": case_console_clipboard_refused,
         "console-clipboard-signals": case_console_clipboard_signals, "paste-text": case_paste_text,
         "folder-dialog": case_folder_dialog, "link-menu": case_link_menu, "speed-label": case_speed_label,
         "picker": case_picker, "double-click": case_double_click, "long-name": case_long_name,
         "guest-mode": case_guest_mode, "second-start": case_second_start,
         "capture-region": case_capture_region, "capture-screens": case_capture_screens,
         "capture-button": case_capture_button, "capture-portal": case_capture_portal,
         "capture-wine": case_capture_wine, "dialog-keys": case_dialog_keys, "connection-check": case_connection_check,
         "picker-owner": case_picker_owner}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--uploader", required=True)
    # As the program shows it: the first two parts of the project's version.
    parser.add_argument("--version", required=True)
    parser.add_argument("--service", required=True)
    parser.add_argument("--drag", required=True)
    parser.add_argument("--owner")
    parser.add_argument("--clipboard-probe")
    parser.add_argument("--pattern")
    parser.add_argument("--wine-run")
    parser.add_argument("--trust")
    parser.add_argument("--no-request", dest="request", action="store_false")
    parser.add_argument("--planted-d3d11")
    parser.add_argument("--sanitized", action="store_true")
    parser.add_argument("--shots")
    parser.add_argument("--repeat", type=int, default=1)
    parser.add_argument("--seed", type=int)
    parser.add_argument("--busy", type=int, default=0)
    parser.add_argument("case", choices=sorted(CASES))
    options = parser.parse_args(argv)
    # Screenshots for a person to look at, kept only when asked for.
    if not options.shots and os.environ.get("ZANFER_WINDOW_SHOTS"):
        options.shots = os.path.join(os.environ["ZANFER_WINDOW_SHOTS"],
                                     ("wine-" if options.wine_run else "") + options.case)
    if options.wine_run:
        options.wine_prefix = os.environ.get("ZANFER_WINE_WINDOW_PREFIX") or os.path.join(
            os.path.dirname(os.path.abspath(options.uploader)), "wine-prefix-window")
    busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(options.busy)]
    try:
        CASES[options.case](options)
    except CheckFailed as failure:
        print("FAILED:", failure, flush=True)
        return 1
    except Skipped as reason:
        print("SKIPPED:", reason, flush=True)
        return 77
    finally:
        for process in busy:
            process.kill()
            process.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
