// The tests' way into UploaderApp's private state: a state set up directly (a list loaded, a dialog open, a limit
// known) without the jobs and clicks that lead to it, and the app's own end of its channel.
#pragma once

#include "gui/state/jobs.h"
#include "gui/state/uploader_app.h"
#include "gui/state/uploader_state.h"

namespace zanfer::gui {

struct StateSetup {
    static UploaderState& state(UploaderApp& app) { return app.state_; }
    static const EventSender& sender(const UploaderApp& app) { return app.tx_; }
};

// The state to set up, written as the app's own functions would.
inline UploaderState& set_up(UploaderApp& app) { return StateSetup::state(app); }

}  // namespace zanfer::gui
