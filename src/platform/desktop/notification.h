// A desktop notification from the program, for a console run that nobody watches: its summary still reaches the
// user.
#pragma once

#include <string_view>

namespace zanfer::platform {

// Shows `body` (plain text) under `title`, and returns once it has been handed to the desktop; silent when there is
// no way to show it (free desktops: notify-send, when there is one; Windows runs always have a console, so there it
// does nothing).
void notify_desktop(std::string_view title, std::string_view body);

}  // namespace zanfer::platform
