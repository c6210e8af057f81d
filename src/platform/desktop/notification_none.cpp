#include "platform/desktop/notification.h"

namespace zanfer::platform {

// Every Windows run that nobody would see opens its console, so there is nothing to notify.
void notify_desktop(std::string_view /*title*/, std::string_view /*body*/) {}

}  // namespace zanfer::platform
