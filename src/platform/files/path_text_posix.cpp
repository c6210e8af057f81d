/*
 * Copies a path's native string out unconverted, so no encoding check happens.
 */
#include "platform/files/path_text.h"

namespace zanfer::platform {

std::string path_text(const std::filesystem::path& path) { return path.native(); }

}  // namespace zanfer::platform
