// The window face's start: icon, window options, the app creator and the frame loop.
#pragma once

#include <memory>

#include "core/runtime.h"
#include "core/settings.h"
#include "platform/process/window_claim.h"

namespace zanfer::gui {

// Opens the window and runs it until the user closes it, bringing it forward whenever `raise_requests` (this run's
// claim of the window, when it holds one) passes on a later start's request. Returns the exit status: 0 when the
// window was closed, non-zero after a fatal start-up failure, whose diagnostic is already on standard error.
int run(RuntimeHandle runtime, Settings settings,
        const std::shared_ptr<platform::RaiseRequests>& raise_requests = nullptr);

}  // namespace zanfer::gui
