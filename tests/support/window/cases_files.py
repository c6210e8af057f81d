"""The file list and the windows over it: the account's files listed and replaced when the key changes, a dropped
folder's question, a row's QR code window and its link menu."""
import io
import os
import subprocess
import time
import zipfile

from .checks import STEP_TIMEOUT, check, wait_until
from .session import INNER_SIZE, LARGE_SCREEN, Session
from .steps import drop_and_wait_for_url, new_url
from .window_image import decoded_qr, drawn, find_text, find_word, find_words, ocr


def case_file_list(options):
    key = "list-key-0123456789"
    session = Session(options, service_args=["--account", key + ":demo:1024:100", "--sample-files", key],
                      api_key=key)
    try:
        session.start_app()
        before = list(session.wait_for_screen(drawn, "the first frame is drawn").samples())

        def table_shown(image):
            # The quota bar and the rows of the sample files fill much of the window's upper half.
            return sum(1 for a, b in zip(before, image.samples()) if a != b) >= len(before) // 20

        # "📄 ファイル一覧" is the top bar's second tab.
        session.click(300, 15)
        session.expect_request("GET", "/myfiles")
        session.wait_for_screen(table_shown, "the file list is drawn", name="file-list")
        check(True, "the files tab shows the account's files")
        session.close_window()
    finally:
        session.close()


def case_account_change(options):
    first_key, second_key = "first-key-0123456789", "second-key-0123456789"
    session = Session(options, service_args=["--account", first_key + ":demo:1024:100", "--sample-files", first_key,
                                             "--account", second_key + ":other:1024:100"], api_key=first_key)
    try:
        session.start_app()
        before = list(session.wait_for_screen(drawn, "the first frame is drawn").samples())

        def table_shown(image):
            return sum(1 for a, b in zip(before, image.samples()) if a != b) >= len(before) // 20

        session.click(300, 15)
        session.expect_request("GET", "/myfiles")
        session.wait_for_screen(table_shown, "the first account's files are listed")
        listed = list(session.settled_grey(name="account-first"))
        session.click(session.box[2] - 30, 16)
        time.sleep(1.0)
        session.settled_grey(name="account-settings")
        # The domain field has the keyboard: Tab goes on to the key.
        session.keys("Tab", "ctrl+a")
        session.type_text(second_key)
        # Enter once the key has been taken (Wine's window takes keys a moment after they are sent).
        session.settled_grey(name="account-typed")
        session.keys("Return")
        session.expect_request("GET", "/myfiles")
        check(True, "the files are loaded again after the save")
        replaced = list(session.settled_grey(name="account-second"))
        # Below the table's header (a sixth of the way down) the first account's rows filled the next sixth; the
        # second account has none.
        width, height = session.box[2], session.box[3]
        rows = slice(width * int(height * 0.17), width * int(height * 0.33))
        changed = sum(1 for a, b in zip(listed[rows], replaced[rows]) if abs(a - b) > 32)
        check(changed >= (rows.stop - rows.start) // 200, "the first account's rows are gone (%d pixels changed)" %
              changed)
        check(len(set(replaced[rows])) <= 3, "the table below its header is empty (%d grey levels)" %
              len(set(replaced[rows])))
        session.close_window()
    finally:
        session.close()


def folder_tree(session, name):
    """A folder of a few files in a tree of its own, Japanese names among them; its path and its members as an
    archive of it holds them."""
    root = os.path.join(session.dir, name)
    os.makedirs(os.path.join(root, "中身", "空のフォルダ"))
    with open(os.path.join(root, "a.txt"), "w", encoding="utf-8") as out:
        out.write("alpha\n")
    with open(os.path.join(root, "中身", "写真.bin"), "wb") as out:
        out.write(bytes(range(256)) * 300)
    return root, [name + "/", name + "/a.txt", name + "/中身/", name + "/中身/写真.bin", name + "/中身/空のフォルダ/"]


def case_folder_dialog(options):
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        root, members = folder_tree(session, "アルバム")
        drag, lines = session.start_drag(root)
        session.finish_drag(drag, lines, "drop")
        # The question waits for its answer: nothing goes out meanwhile.
        time.sleep(1.5)
        session.screenshot("folder-dialog")
        uploads = [r for r in session.requests() if r.startswith("request POST /upload/raw")]
        check(uploads == [], "a dropped folder waits for the dialog's answer")
        # Enter gives the default answer, one archive.
        session.keys("Return")
        url = new_url(session, None)
        stored = session.stored(url)
        archive = zipfile.ZipFile(io.BytesIO(stored))
        check(archive.testzip() is None, "the stored archive reads back whole, every CRC right")
        names = [info.filename for info in archive.infolist()]
        check(sorted(names) == sorted(members), "the archive holds the folder's tree: %s" % names)
        check(archive.read("アルバム/中身/写真.bin") == bytes(range(256)) * 300, "its files byte for byte")
        session._x(["xdotool", "mousemove", "0", "0"])
        time.sleep(0.5)
        session.screenshot("folder-archived")
        session.close_window()
    finally:
        session.close()


def qr_of_upload(session, scale, name):
    """Uploads a file, opens its row's QR code and checks that the code reads as the URL."""
    session.start_app(inner_size=(scale * INNER_SIZE[0], scale * INNER_SIZE[1]))
    url = drop_and_wait_for_url(session, session.write_file("qr-%d.txt" % scale, 700 + scale), None)
    session.settled_grey()
    button = wait_until(lambda: find_word(session, "QR"), STEP_TIMEOUT, "the row's QR button is read")
    session.click(*button)
    decoded = wait_until(lambda: decoded_qr(session, name) or None, STEP_TIMEOUT, "a QR code shows in the window")
    check(decoded == url, "at scale %d the QR code reads as the uploaded file's URL %s (read: %r)" %
          (scale, url, decoded))
    session.close_window()


def case_qr_code(options):
    session = Session(options, screen=LARGE_SCREEN)
    try:
        session._x(["xdotool", "mousemove", "0", "0"])
        qr_of_upload(session, 1, "qr-code")
        if not options.wine_run:
            session.set_resources("Xft.dpi:\t192\n")
            qr_of_upload(session, 2, "qr-code-200")
    finally:
        session.close()


def case_link_menu(options):
    session = Session(options)
    try:
        session.start_app()
        # Characters that each format escapes, all of them allowed in a Windows file name.
        url = drop_and_wait_for_url(session, session.write_file("menu [1] & co.png", 1500), None)
        session.settled_grey()
        qr = wait_until(lambda: find_word(session, "QR"), STEP_TIMEOUT, "the row's QR button is read")
        # The URL starts at the row's left, on the line of its buttons.
        at_url = (40, qr[1])
        expected = {"Markdown": "![menu \\[1\\] & co.png](%s)" % url,
                    "HTML": '<img src="%s" alt="menu [1] &amp; co.png">' % url,
                    "BBCode": "[img]%s[/img]" % url}
        for word, text in expected.items():
            session._x(["xdotool", "mousemove", "--window", session.window, str(at_url[0]), str(at_url[1])])
            time.sleep(0.5)
            session._x(["xdotool", "click", "3"])
            item = wait_until(lambda: find_text(session, lambda read: read.startswith(word)), STEP_TIMEOUT,
                              "the link menu shows its %s item" % word)
            if word == "Markdown":
                session.screenshot("link-menu")
            session.click(*item)
            copied = wait_until(lambda: session.clipboard() == text and text, STEP_TIMEOUT,
                                "the %s link is on the clipboard" % word)
            check(copied == text, "the menu's %s item put %r on the clipboard" % (word, text))
        session.close_window()
    finally:
        session.close()


def long_japanese_name():
    """A file name of 184 bytes in UTF-8: Japanese, three bytes a character, then ".pdf"."""
    name = ("長いファイル名の資料" * 10)[:60] + ".pdf"
    assert len(name.encode("utf-8")) == 184
    return name


def read_red_and_white(session, box):
    """The readings Tesseract makes of a part of the window, in its red channel (where white text and the red "削除"
    alike stand out from the buttons' blue and the dark background), at three, four and five times its size: at any
    one size it now and then misreads a kanji of a button."""
    x, y, width, height = box
    xwd = session.window_dump()
    readings = []
    for scale in ("300%", "400%", "500%"):
        image = subprocess.run(["convert", "xwd:-", "-crop", "%dx%d+%d+%d" % (width, height, x, y), "-channel", "R",
                                "-separate", "+channel", "-negate", "-resize", scale, "-threshold", "50%", "png:-"],
                               input=xwd, capture_output=True, check=True).stdout
        text = subprocess.run(["tesseract", "stdin", "stdout", "-l", "jpn", "--psm", "6"], input=image,
                              capture_output=True, check=True).stdout.decode(errors="replace")
        readings.append(text.replace(" ", ""))
    return readings


def case_long_name(options):
    key = "long-key-0123456789"
    session = Session(options, service_args=["--account", key + ":demo:1024:100", "--sample-files", key],
                      api_key=key)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        drop_and_wait_for_url(session, session.write_file(long_japanese_name(), 2000), None)
        # "📄 ファイル一覧" is the top bar's second tab; the upload reloaded the list already.
        session.click(300, 15)
        session._x(["xdotool", "mousemove", "0", "0"])
        session.expect_request("GET", "/myfiles")
        session.settled_grey(name="long-name")
        # Six rows, the five sample files and the new one, each with its "QR" and, right of it, "編集" and "削除".
        qr = wait_until(lambda: (lambda found: found if len(found) >= 6 else None)(
            find_words(session, "eng", "QR")), STEP_TIMEOUT, "six rows' QR buttons are read")
        check(all(x + width <= session.box[2] for x, _, width, _ in qr), "every QR button is inside the window")
        left = min(x + width for x, _, width, _ in qr)
        top = min(y for _, y, _, _ in qr) - 6
        bottom = max(y + height for _, y, _, height in qr) + 6
        actions = read_red_and_white(session, (left, top, session.box[2] - left, bottom - top))
        for word in ("編集", "削除"):
            check(max(reading.count(word) for reading in actions) >= len(qr),
                  "every row shows %s in the window (read: %r)" % (word, actions[0]))
        names = "".join(read_red_and_white(session, (0, top, left // 2, bottom - top)))
        check("長いファイル名" in names and "…" in names, "the long name shows, cut with … (read: %r)" % names[:300])
        session.close_window()
    finally:
        session.close()


def case_guest_mode(options):
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        text = ocr(session, "jpn", "guest-key-row")
        check("ゲストモード" in text, "the key row says it is a guest's")
        for word in ("表示", "コピー"):
            check(word not in text, "the key row offers no %s (OCR read: %r)" % (word, text[:200]))
        session.click(300, 15)
        text = ocr(session, "jpn", "guest-file-list")
        check("APIキーを設定するとファイル一覧を表示できます" in text,
              "the files tab says a key shows the list (OCR read: %r)" % text[:300])
        asked = [r for r in session.requests() if "/myfiles" in r or "/quota" in r]
        check(not asked, "the service was asked for no list (%s)" % asked)
        session.close_window()
    finally:
        session.close()


def case_dialog_keys(options):
    """The settings window by keyboard: Escape closes it as its close button does; Tab goes from field to field
    and on to its buttons, showing where it is, and Enter presses the button it is on ("キャンセル" here), which
    saves nothing."""
    session = Session(options)
    try:
        session.start_app()
        session.wait_for_screen(drawn, "the first frame is drawn")
        before = session.settled_grey()[::7]
        width = session.box[2]

        def changed_share():
            grey = session.window_grey()[::7]
            return sum(1 for a, b in zip(before, grey) if a != b) / len(before)

        # The window opens over a few percent of the main window. Closed, it leaves at most the focus on the
        # button that opened it, where a desktop puts it back.
        def opens(what):
            wait_until(lambda: changed_share() >= 0.01, STEP_TIMEOUT, what, interval=0.1)

        def closes(what):
            wait_until(lambda: changed_share() < 0.002, STEP_TIMEOUT, what, interval=0.1)

        # "⚙ 設定" sits at the right end of the top bar.
        session.click(width - 30, 16)
        opens("the settings window opens")
        session.keys("Escape")
        closes("Escape closes it")
        check(True, "Escape closed the settings window")

        session.click(width - 30, 16)
        opens("the settings window opens again")
        # The domain field has the keyboard; Tab selects the key's field, where typing replaces its text.
        session.keys("Tab")
        session.type_text("zf_typed")
        session.keys("Tab")
        # Windows has the Send-to box between the key and the buttons.
        if options.wine_run:
            session.keys("Tab")
        session.settled_grey(name="settings-tab-on-check")
        session.keys("Tab", "Tab")
        session.settled_grey(name="settings-tab-on-cancel")
        session.keys("Return")
        closes("Enter on キャンセル closes it")
        session.settled_grey(name="settings-closed")
        with open(session.settings_path, encoding="utf-8") as kept:
            text = kept.read()
        check(text == "DOMAIN=%s\nAPI_KEY=\n" % session.app_domain,
              "Enter pressed キャンセル: nothing was saved (%r)" % text)
        session.close_window()
    finally:
        session.close()


def case_connection_check(options):
    """With a key in the settings, "接続を確認" (reached with Tab, pressed with Space) asks the service for the
    upload limit and the key's quota, and says that it could connect, naming the account; nothing is saved."""
    key = "check-key-0123456789"
    session = Session(options, service_args=["--account", key + ":demo:1024:100"], api_key=key)
    try:
        session.start_app()
        session.expect_request("GET", "/upload_limit")
        session.wait_for_screen(drawn, "the first frame is drawn")
        before = session.settled_grey()[::7]
        # "⚙ 設定" sits at the right end of the top bar; its window opens with the domain field taking the keys.
        session.click(session.box[2] - 30, 16)
        wait_until(lambda: sum(1 for a, b in zip(before, session.window_grey()[::7]) if a != b) >= len(before) // 100,
                   STEP_TIMEOUT, "the settings window opens", interval=0.1)
        # From the domain past the key (and on Windows the Send-to box) to the button.
        session.keys(*["Tab"] * (3 if options.wine_run else 2))
        session.keys("space")
        session.expect_request("GET", "/upload_limit")
        line = session.expect_request("GET", "/quota")
        check(True, "the check asked for the limit and the quota (%s)" % " ".join(line))

        def said():
            text = ocr(session, "jpn", "connection-checked")
            return text if "接続できました" in text else None

        text = wait_until(said, STEP_TIMEOUT, "the window says it could connect")
        line = next(read for read in text.splitlines() if "接続できました" in read)
        check("demo" in line, "it says it could connect, naming the account: %r" % line)
        with open(session.settings_path, encoding="utf-8") as kept:
            check(kept.read() == "DOMAIN=%s\nAPI_KEY=%s\n" % (session.app_domain, key), "nothing was saved")
        session.close_window()
    finally:
        session.close()
