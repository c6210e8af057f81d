#include "platform/desktop/notification.h"

namespace zanfer::platform {

// Every Windows run that nobody would see opens its console, so there is nothing to notify.
std::optional<std::uint32_t> notify_desktop(std::string_view /*title*/, std::string_view /*body*/,
                                            std::optional<std::uint32_t> /*replaces*/) {
    return std::nullopt;
}

}  // namespace zanfer::platform
