// The second line under a failure that names its cause in the window's language: smaller than the failure's own
// text above it and in a muted colour, since that text stays as the operation worded it.
#pragma once

#include "api/failure_cause.h"

namespace zanfer::gui {

// Draws the cause's line; nothing for a cause that is not known.
void cause_line(api::FailureCause cause);

// The height the line takes, in pixels; 0 for a cause that is not known.
float cause_line_height(api::FailureCause cause);

}  // namespace zanfer::gui
