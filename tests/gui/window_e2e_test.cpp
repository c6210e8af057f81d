// The real window end to end: the built executable on a virtual X display of its own, against the loopback test
// service, dragged onto and closed from outside. Each case runs tests/support/window_session.py, which prints
// what it checked; a failing case shows that output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/command_output.h"

namespace zanfer {
namespace {

CommandOutput run_case(const std::string& name) {
    std::string command = std::string("python3 '") + ZANFER_WINDOW_SESSION_SCRIPT + "' --uploader '" +
                          ZANFER_UPLOADER_PATH + "' --service '" + ZANFER_TEST_SERVICE_PATH + "' --drag '" +
                          ZANFER_XDND_DRAG_PATH + "'";
    // Screenshots for a person to look at, kept only when asked for.
    if (const char* shots = std::getenv("ZANFER_WINDOW_SHOTS")) {
        command += std::string(" --shots '") + shots + "/" + name + "'";
    }
    command += " " + name + " 2>&1";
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
INSTANTIATE_TEST_SUITE_P(Cases, WindowE2e, ::testing::Values("opens", "drag", "close-stalled", "click"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name;
                             for (const char* c = param.param; *c != '\0'; ++c) {
                                 name += *c == '-' ? '_' : *c;
                             }
                             return name;
                         });

}  // namespace
}  // namespace zanfer
