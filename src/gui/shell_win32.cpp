// The Windows window shell. Placeholder until the Win32 window with its OpenGL context exists: no window can be
// opened yet.
#include "gui/shell.h"

namespace zanfer::gui {

std::unique_ptr<Shell> create_shell(const WindowOptions& /*options*/, std::string& error) {
    error = "the Windows window is not available in this build";
    return nullptr;
}

}  // namespace zanfer::gui
