#include "platform/desktop/send_to.h"

namespace zanfer::platform {

// The desktops' file managers take their actions from installed files, not from a folder of the user's shortcuts.
bool send_to_offered() { return false; }

bool send_to_shortcut_present() { return false; }

std::optional<std::string> set_send_to_shortcut(bool /*present*/) { return "no Send-to menu on this system"; }

}  // namespace zanfer::platform
