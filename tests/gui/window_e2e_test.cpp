// The real window end to end: the built executable on a virtual X display of its own, against the loopback test
// service, dragged onto and closed from outside. Each case runs tests/support/window_session.py, which prints
// what it checked; a failing case shows that output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/command_output.h"

namespace zanfer {
namespace {

// `entry` is a case's name, then its options ("close-soon --repeat 9").
CommandOutput run_case(const std::string& entry) {
    const std::string name = entry.substr(0, entry.find(' '));
    const std::string options = name.size() < entry.size() ? entry.substr(name.size()) : "";
    std::string command = std::string("python3 '") + ZANFER_WINDOW_SESSION_SCRIPT + "' --uploader '" +
                          ZANFER_UPLOADER_PATH + "' --service '" + ZANFER_TEST_SERVICE_PATH + "' --drag '" +
                          ZANFER_XDND_DRAG_PATH + "' --owner '" + ZANFER_CLIPBOARD_OWNER_PATH + "'";
#ifdef ZANFER_SANITIZED
    command += " --sanitized";
#endif
    // Screenshots for a person to look at, kept only when asked for.
    if (const char* shots = std::getenv("ZANFER_WINDOW_SHOTS")) {
        command += std::string(" --shots '") + shots + "/" + name + "'";
    }
    command += options + " " + name + " 2>&1";
    return run_command(command);
}

class WindowE2e : public ::testing::TestWithParam<const char*> {};

TEST_P(WindowE2e, Holds) {
    const CommandOutput run = run_case(GetParam());
    EXPECT_EQ(run.status, 0) << run.output;
}

// opens: title, inner size, a drawn first frame, the upload-limit request, status 0 on close.
// drag: the overlay while files hover, gone when the drag leaves or drops; the dropped file uploaded once.
// close-stalled: closing while the service holds an upload ends the process within a second, status 0.
// click: a press and release that come at once still click a button.
// close-soon: closes at the start-up request, at random moments of the first seconds and right after an upload
// each end the process within 1.5 s, 3 s under AddressSanitizer (no close is left unseen while frames are drawn).
// uploads-drawn: every finished upload is drawn as done without any input (no repaint request is lost).
// file-list: with a key, a click on the files tab lists the account's files.
// scaled: on a display whose Xft.dpi is 192 the window opens at 2200 × 1280 and shows the 96-dpi window, twice as
// large.
// paste: Ctrl+V uploads files copied as a uri-list (xclip), then a 3 MiB PNG through INCR, byte for byte.
// paste-silent: an owner that never answers leaves the window drawing; the paste then reports nothing found.
// paste-own: a paste while the window itself owns the clipboard answers, finds text only, and breaks nothing.
// console-clipboard: --clipboard with nothing (status 1 and its line) and with an image (uploaded, nothing left).
INSTANTIATE_TEST_SUITE_P(Cases, WindowE2e,
                         ::testing::Values("opens", "drag", "close-stalled", "click", "file-list",
                                           "close-soon --repeat 9", "uploads-drawn --repeat 20", "scaled", "paste",
                                           "paste-silent", "paste-own", "console-clipboard"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name;
                             for (const char* c = param.param; *c != '\0' && *c != ' '; ++c) {
                                 name += *c == '-' ? '_' : *c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace zanfer
