"""The installed desktop files of the program, as the install test and the package test check them: the main desktop
entry, which names no MIME type (a double click on a file must never open, and so upload, it), and the file
managers' "upload these files" entries, a Dolphin service menu and a Nemo action, each with a Japanese and an
English name, uploading the selected files through the console face.

check_desktop_files(prefix, check) takes the installation's prefix (the folder holding share/) and the caller's
check(condition, what) function.
"""
import configparser
import os
import shlex
import shutil
import subprocess
import tempfile

DESKTOP = "share/applications/zanfer-uploader.desktop"
DOLPHIN = "share/kio/servicemenus/zanfer-uploader-dolphin.desktop"
NEMO = "share/nemo/actions/zanfer-uploader.nemo_action"
PATHS = (DESKTOP, DOLPHIN, NEMO)
EXEC = "zanfer-uploader %F"


def read_groups(path):
    entry = configparser.RawConfigParser(strict=True, interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    return entry


def validate(path):
    """desktop-file-validate's complaints about a desktop entry; empty when it accepts it."""
    result = subprocess.run(["desktop-file-validate", path], capture_output=True, text=True)
    return (result.stdout + result.stderr).strip() if result.returncode != 0 or result.stdout.strip() else ""


def japanese_and_english(group, key, check, what):
    english, japanese = group.get(key, ""), group.get(key + "[ja]", "")
    check(english.isascii() and "Upload" in english, f"{what} has an English {key}: {english}")
    check(any(ord(c) > 0x3000 for c in japanese) and japanese != english,
          f"{what} has a Japanese {key}[ja]: {japanese}")


def check_main_entry(path, check):
    fields = read_groups(path)["Desktop Entry"]
    check("MimeType" not in fields,
          "the desktop entry names no MimeType: the program is no file's default handler")
    check(fields.get("NoDisplay") != "true", "the desktop entry shows in the menu")


def check_dolphin(path, check):
    # desktop-file-validate knows only the freedesktop types; KDE's Type=Service is its own. The rest of the file
    # (the action group, localized names, Exec's field code) is validated read as an application entry.
    groups = read_groups(path)
    main = groups["Desktop Entry"]
    check(main.get("Type") == "Service", "the Dolphin service menu is a KDE service")
    check(main.get("X-KDE-ServiceTypes") == "KonqPopupMenu/Plugin", "it plugs into the context menu")
    check(main.get("MimeType") == "application/octet-stream;", "it is offered for files of every type, not folders")
    check(main.get("Actions") == "upload;", "it has one action, upload")
    action = groups["Desktop Action upload"]
    japanese_and_english(action, "Name", check, "the Dolphin action")
    check(action.get("Exec") == EXEC, "the Dolphin action uploads the selected files: " + action.get("Exec", ""))
    check(action.get("Icon") == "zanfer-uploader", "the Dolphin action shows the program's icon")
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "as-application.desktop")
        with open(path, encoding="utf-8") as original, open(copy, "w", encoding="utf-8") as out:
            for line in original:
                if line.strip() == "Type=Service":
                    line = "Type=Application\nName=Zanfer Uploader\n"
                out.write(line)
        complaints = validate(copy)
        check(not complaints, "desktop-file-validate accepts the service menu read as an application entry" +
              (": " + complaints if complaints else ""))


# Names a selection may hold that a shell, or a quote put around them, would take apart.
AWKWARD_NAMES = ("/home/user/it's \"a\" file.txt", "/home/user/two  blanks.png", "/home/user/$HOME `id` \\ ; & |.pdf",
                 "/home/user/'single'.txt", '/home/user/"double".txt', "/home/user/写真 (1).jpg")


def nemo_arguments(exec_line, quote, paths):
    """The arguments Nemo runs for an action's Exec line with `paths` selected, as its action files document it
    (sample.nemo_action): %F stands for the selection's paths, a blank between two; with Quote set each path is
    enclosed in that quote character; without, "paths with spaces, as well as other special shell characters, will
    now be passed on correctly no matter what". The line is then split into arguments as a POSIX shell splits a
    command line (GLib's g_shell_parse_argv)."""
    quotes = {"single": "'", "double": '"', "backtick": "`"}
    if quote:
        inserted = " ".join(quotes[quote] + path + quotes[quote] for path in paths)
    else:
        inserted = " ".join(shlex.quote(path) for path in paths)
    return shlex.split(exec_line.replace("%F", inserted))


def check_nemo(path, check):
    action = read_groups(path)["Nemo Action"]
    check(action.get("Active") == "true", "the Nemo action is active")
    japanese_and_english(action, "Name", check, "the Nemo action")
    japanese_and_english(action, "Comment", check, "the Nemo action")
    check(action.get("Exec") == EXEC, "the Nemo action uploads the selected files: " + action.get("Exec", ""))
    check(action.get("Selection") == "notnone", "the Nemo action is offered for one or more selected files")
    check(action.get("Extensions") == "nodirs;", "the Nemo action is offered for files, not folders")
    arguments = nemo_arguments(action.get("Exec", ""), action.get("Quote"), AWKWARD_NAMES)
    check(arguments == ["zanfer-uploader", *AWKWARD_NAMES],
          "Nemo passes names with quotes, apostrophes, blanks and the shell's characters whole: %r" % arguments)
    check(action.get("Icon-Name") == "zanfer-uploader", "the Nemo action shows the program's icon")
    check(action.get("Dependencies") == "zanfer-uploader;", "Nemo offers it only while the program is installed")


def check_desktop_files(prefix, check):
    for path in PATHS:
        check(os.path.isfile(os.path.join(prefix, path)), path + " is installed")
    if shutil.which("desktop-file-validate"):
        complaints = validate(os.path.join(prefix, DESKTOP))
        check(not complaints, "desktop-file-validate accepts the desktop entry" +
              (": " + complaints if complaints else ""))
    check_main_entry(os.path.join(prefix, DESKTOP), check)
    check_dolphin(os.path.join(prefix, DOLPHIN), check)
    check_nemo(os.path.join(prefix, NEMO), check)
