// The program's shortcut in the file manager's "Send to" menu, where the system has such a menu: files sent to it
// arrive on the command line, as files dropped on the program's icon do.
#pragma once

#include <optional>
#include <string>

namespace zanfer::platform {

// Whether this system has a Send-to menu the program can put itself in (Windows).
bool send_to_offered();

// Whether the user's Send-to folder holds the program's shortcut, pointing at this very executable: a shortcut
// left by a copy elsewhere, or one that cannot be read, does not count.
bool send_to_shortcut_present();

// Puts the shortcut to the running executable in the user's Send-to folder (replacing one of its name), or takes
// it away. Nothing when done; otherwise the system's message.
std::optional<std::string> set_send_to_shortcut(bool present);

}  // namespace zanfer::platform
