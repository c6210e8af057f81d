// Opening links on Windows. Placeholder: no opener is started yet.
#include "platform/open_url.h"

namespace zanfer::platform {

bool open_url(std::string_view /*url*/) { return false; }

}  // namespace zanfer::platform
