// A desktop notification from the program, for a console run that nobody watches: its summary still reaches the
// user.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zanfer::platform {

// Shows `body` (plain text) under `title`, in place of the notification `replaces` when it is given (an id an
// earlier call returned), and returns once it has been handed to the desktop: the id the desktop gave it, where it
// tells one. Silent, and nothing, when there is no way to show it (free desktops: notify-send, when there is one,
// which tells the id from libnotify 0.7.10 on; Windows runs always have a console, so there it does nothing).
std::optional<std::uint32_t> notify_desktop(std::string_view title, std::string_view body,
                                            std::optional<std::uint32_t> replaces = std::nullopt);

}  // namespace zanfer::platform
