#include "platform/clipboard.h"

namespace zanfer::platform {

bool copy_to_clipboard(std::string_view /*text*/) { return false; }

}  // namespace zanfer::platform
