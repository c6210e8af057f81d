// The window face's start: icon, window options, the app creator and the frame loop.
#pragma once

#include "core/runtime.h"
#include "core/settings.h"

namespace zanfer::gui {

// Opens the window and runs it until the user closes it. Returns the exit status: 0 when the window was
// closed, non-zero after a fatal start-up failure, whose diagnostic is already on standard error.
int run(RuntimeHandle runtime, Settings settings);

}  // namespace zanfer::gui
