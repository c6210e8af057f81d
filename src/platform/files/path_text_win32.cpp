#include "platform/files/path_text.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {

// Not path::string(), which throws on a name that NTFS allows but UTF-8 cannot hold.
std::string path_text(const std::filesystem::path& path) { return utf16_to_utf8(path.native()); }

}  // namespace zanfer::platform
