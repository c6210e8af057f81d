"""The real window's sessions, driven from outside by tests/support/window_session.py.

checks         the limits on every wait, the checks that print what held, a helper's lines awaited
session        the display, its window manager, the test service, the program (or Wine and its prefix), the input
window_image   what the window shows: xwd pictures, grey frames that settled, OCR, QR codes, boxes that changed
steps          steps that cases of several areas take: a drop awaited to its URL, clipboard texts and files
cases_*        the cases by area: the window's life, uploads, the file list and dialogs, pasting, scripts and
               fonts, Windows only, the console face on the session's clipboard
"""
