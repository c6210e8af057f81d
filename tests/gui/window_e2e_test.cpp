// The real window end to end: the built executable on a virtual X display of its own, against the loopback test
// service, dragged onto and closed from outside. Each case runs tests/support/window_session.py, which prints
// what it checked; a failing case shows that output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/command_output.h"

namespace zanfer {
namespace {

// `entry` is a case's name, then its options ("close-soon --repeat 9"); `uploader` the executable it runs.
CommandOutput run_case(const std::string& entry, const std::string& uploader, bool sanitized) {
    const std::string name = entry.substr(0, entry.find(' '));
    const std::string options = name.size() < entry.size() ? entry.substr(name.size()) : "";
    std::string command = std::string("python3 ") + shell_quoted(ZANFER_WINDOW_SESSION_SCRIPT) + " --uploader " +
                          shell_quoted(uploader) + " --service " + shell_quoted(ZANFER_TEST_SERVICE_PATH) + " --drag " +
                          shell_quoted(ZANFER_XDND_DRAG_PATH) + " --owner " +
                          shell_quoted(ZANFER_CLIPBOARD_OWNER_PATH) + " --pattern " +
                          shell_quoted(ZANFER_TEST_PATTERN_PATH) + " --version " + ZANFER_SHOWN_VERSION;
    if (sanitized) {
        command += " --sanitized";
    }
    // Screenshots for a person to look at, kept only when asked for.
    if (const char* shots = std::getenv("ZANFER_WINDOW_SHOTS")) {
        command += std::string(" --shots '") + shots + "/" + name + "'";
    }
    command += options + " " + name + " 2>&1";
    return run_command(command);
}

#ifdef ZANFER_SANITIZED
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif

// A case run against this build's own executable.
CommandOutput run_case(const std::string& entry) { return run_case(entry, ZANFER_UPLOADER_PATH, SANITIZED); }

class WindowE2e : public ::testing::TestWithParam<const char*> {};

// A case that cannot be staged on this machine exits with 77 (as pclose reports it, in the upper byte).
constexpr int SKIPPED = 77 << 8;

TEST_P(WindowE2e, Holds) {
    const CommandOutput run = run_case(GetParam());
    if (run.status == SKIPPED) {
        GTEST_SKIP() << run.output;
    }
    EXPECT_EQ(run.status, 0) << run.output;
}

// opens: title, inner size, a drawn first frame, the upload-limit request, status 0 on close.
// drag: the overlay while files hover, gone when the drag leaves or drops; the dropped file uploaded once.
// close-stalled: closing while the service holds an upload asks first; Escape keeps the window, and Enter on a
// second close ends the process within a second, status 0.
// click: a press and release that come at once still click a button.
// close-soon: closes at the start-up request, at random moments of the first seconds and right after an upload
// each end the process within 1.5 s, 3 s under AddressSanitizer (no close is left unseen while frames are drawn).
// uploads-drawn: every finished upload is drawn as done without any input (no repaint request is lost).
// file-list: with a key, a click on the files tab lists the account's files.
// scaled: on a display whose Xft.dpi is 192 the window opens at 2200 × 1280 and shows the 96-dpi window, twice as
// large.
// cause-line: in a network of its own, with a domain under .invalid, a dropped file's failed row says under its
// message that the domain's name is not found, in Japanese.
// first-start: without a settings file and with the placeholder domain, the settings window asks for the domain;
// drops send nothing until it is typed and saved with Enter; one typed with a path is refused, and the keys alone
// mend it. first-start-no-domain: the same with a settings file that names no domain.
// account-change: a new key saved in the settings window replaces the listed account's files and quota.
// hebrew-name, thai-name: OCR reads a Hebrew name drawn right to left (an Arabic one beside it, joined) and a Thai
// name, in fonts fontconfig found. disguised-name: OCR reads a name with a right-to-left override before "gnp.exe"
// as stored, never as "exe.png".
// cancel-retry: a click on a slow upload's "キャンセル" leaves the service a body that ended short; a click on
// "再試行" uploads the file whole.
// paste: Ctrl+V uploads files copied as a uri-list (xclip), then a 3 MiB PNG through INCR, byte for byte.
// paste-silent: an owner that never answers leaves the window drawing; the paste then reports nothing found.
// paste-own: a paste while the window itself owns the clipboard answers, finds text only, and breaks nothing.
// paste-text: files named by the clipboard's plain text are asked about in a dialog, uploaded only at its
// "アップロード". console-clipboard: --clipboard with nothing (status 1 and its line) and with an image (uploaded,
// nothing left). console-clipboard-refused: --clipboard refuses files named by text, and gives up an owner that sends
// slowly or without end: status 1, its line, nothing uploaded, nothing left. console-clipboard-signals: SIGINT, SIGTERM
// and SIGHUP while it reads an image, SIGINT while it uploads one: ended by the signal, nothing left. qr-code: zbarimg
// reads a finished row's QR code window as the row's URL, at scale 1 and 2. folder-dialog: a dropped folder waits for
// its answer; Enter sends it as one ZIP archive that reads back whole. link-menu: a right click on a row's URL copies
// its Markdown, HTML and BBCode links, the name escaped. speed-label: a slow upload shows its speed beside its bar.
// picker: the window draws while the file picker is open; the file it then chose is uploaded. double-click: the
// second click of a double click on a waiting row's "キャンセル" does not take the "再試行" that appeared in its
// place. long-name: a 184-byte Japanese name leaves every row's actions in view. guest-mode: without a key the key
// row offers no "表示" or "コピー", and the files tab says a key shows the list, asking the service for none.
// second-start: a second start without files brings the window forward from behind another and from minimised,
// and ends; no second window opens.
// fits-screen: at 200 % on 1920 × 1080 and 1600 × 900 the window, its frame and its minimum fit the screen.
// dialog-keys: Escape closes the settings window; Tab shows its way to the buttons, Enter presses the one it is on.
// connection-check: "接続を確認" asks for the limit and the quota and says it could connect, naming the account.
INSTANTIATE_TEST_SUITE_P(Cases, WindowE2e,
                         ::testing::Values("opens", "drag", "close-stalled", "click", "file-list",
                                           "close-soon --repeat 9", "uploads-drawn --repeat 20", "scaled", "cause-line",
                                           "first-start", "first-start-no-domain", "account-change", "hebrew-name",
                                           "disguised-name", "thai-name", "qr-code", "cancel-retry", "paste",
                                           "paste-silent", "paste-own", "paste-text", "console-clipboard",
                                           "console-clipboard-refused", "console-clipboard-signals", "folder-dialog",
                                           "link-menu", "speed-label", "picker", "double-click", "long-name",
                                           "guest-mode", "second-start", "fits-screen", "dialog-keys",
                                           "connection-check"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name;
                             for (const char* c = param.param; *c != '\0' && *c != ' '; ++c) {
                                 name += *c == '-' ? '_' : *c;
                             }
                             return name;
                         });

// capture-region: --capture's overlay over the pattern window: a drag (its start put right by the arrow keys)
// uploads exactly the pattern, a click its window's frame, Enter the whole monitor; Esc and a right click nothing.
// capture-screens: two RandR monitors: --capture=all both, --capture=screen the one under the pointer,
// --capture=window the active window's frame.
// capture-button: the window's button takes a picture without the window in it, and the window comes back with its
// row.
// capture-portal: a Wayland session's picture through the real xdg-desktop-portal: the backend's PNG byte for byte,
// its "cancelled", its refusal and its absence each said.
INSTANTIATE_TEST_SUITE_P(Capture, WindowE2e,
                         ::testing::Values("capture-region", "capture-screens", "capture-button", "capture-portal"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The release build named by the environment (ZANFER_RELEASE_BUILD: a build directory holding zanfer-uploader;
// scripts/test names the package's build once it is made), closed 50 times, each at a random moment of the first
// two seconds after its window shows, by a client that is not the window manager, with two processes spinning
// beside it: every close ends the process within 2 s with status 0. Its timing is not the debug build's, and a
// close the loop slept through showed only there.
TEST(WindowE2eRelease, EveryCloseInTheFirstSecondsEndsTheProcessUnderLoad) {
    const char* build = std::getenv("ZANFER_RELEASE_BUILD");  // NOLINT(concurrency-mt-unsafe): read-only
    if (build == nullptr || *build == '\0') {
        GTEST_SKIP() << "ZANFER_RELEASE_BUILD names no release build";
    }
    const CommandOutput run =
        run_case("close-any-moment --repeat 50 --busy 2", std::string(build) + "/zanfer-uploader", false);
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace zanfer
