"""Names in other scripts and fonts: Japanese labels without a Japanese font, Korean, Hebrew beside Arabic, Thai
names and a name that a direction override would disguise, read back by OCR from the rows they were dropped into."""
from .checks import check
from .session import Session
from .steps import drop_and_wait_for_url
from .window_image import ocr


# The system's Korean font in the korean-name case: Noto Sans CJK, whose second face is the Korean one.
KOREAN_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# The fonts the Wine prefix of the right-to-left and Thai cases sees beside Wine's own, found through DirectWrite's
# fallback as a Windows finds its Hebrew, Arabic and Thai fonts: Wine's fallback names these families for the
# scripts (Windows' names Segoe UI, Leelawadee UI and the like).
SCRIPT_FONTS = ["/usr/share/fonts/truetype/noto/NotoSans%s-Regular.ttf" % script
                for script in ("Hebrew", "Arabic", "Thai")]


def script_session(options):
    """A session for names of other scripts: on Linux the system's fonts (fontconfig), under Wine a prefix whose
    fonts are Wine's own and SCRIPT_FONTS."""
    return Session(options, wine_fonts=SCRIPT_FONTS if options.wine_run else None)


def case_no_japanese_font(options):
    session = Session(options, wine_fonts=[])
    try:
        session.start_app()
        text = ocr(session, "jpn", "no-japanese-font")
        for label in ("アップロード", "ファイル一覧"):
            check(label in text, "OCR of the window reads %s (it read: %r)" % (label, text[:300]))
        session.close_window()
    finally:
        session.close()


def case_korean_name(options):
    session = Session(options, wine_fonts=[KOREAN_FONT])
    try:
        session.start_app()
        dropped = drop_and_wait_for_url(session, session.write_file("한국어 메모.txt", 1200), None)
        check(True, "the file with a Korean name was uploaded (%s)" % dropped)
        text = ocr(session, "kor", "korean-name")
        check("한국어" in text, "OCR of the window reads the Korean name (it read: %r)" % text[:300])
        session.close_window()
    finally:
        session.close()


def case_hebrew_name(options):
    session = script_session(options)
    try:
        session.start_app()
        previous = drop_and_wait_for_url(session, session.write_file("مرحبا بالعالم.txt", 900), None)
        dropped = drop_and_wait_for_url(session, session.write_file("שלום עולם.txt", 1100), previous)
        check(True, "the files with an Arabic and a Hebrew name were uploaded (%s)" % dropped)
        text = ocr(session, "heb", "hebrew-name")
        # Tesseract gives right-to-left text in its stored order: a name drawn reversed reads "םלוע םולש".
        check("שלום" in text and "עולם" in text, "OCR of the window reads the Hebrew name (it read: %r)" % text[:300])
        session.close_window()
    finally:
        session.close()


def case_disguised_name(options):
    """A name with a right-to-left override (U+202E) before "gnp.exe" is drawn as stored, "invoice gnp.exe", and
    not as the "invoice exe.png" the override would make of it. Latin letters only: any prefix's fonts draw them."""
    session = Session(options)
    try:
        session.start_app()
        dropped = drop_and_wait_for_url(session, session.write_file("invoice \u202egnp.exe", 1000), None)
        check(True, "the file with an override in its name was uploaded (%s)" % dropped)
        text = ocr(session, "eng", "disguised-name")
        check("gnp.exe" in text and "exe.png" not in text and "gnp.png" not in text,
              "OCR of the window reads the name as stored, invoice gnp.exe (it read: %r)" % text[:300])
        session.close_window()
    finally:
        session.close()


def case_thai_name(options):
    session = script_session(options)
    try:
        session.start_app()
        dropped = drop_and_wait_for_url(session, session.write_file("ภาษาไทย.txt", 1300), None)
        check(True, "the file with a Thai name was uploaded (%s)" % dropped)
        text = ocr(session, "tha", "thai-name")
        check("ภาษาไทย" in text, "OCR of the window reads the Thai name (it read: %r)" % text[:300])
        session.close_window()
    finally:
        session.close()
