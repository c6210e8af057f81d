// The system's font matching (fontconfig) made ready once per process, for the files that call it: the window's
// font lookup (font_lookup_fontconfig.cpp) and the screenshot overlay's text, which Xft matches through it.
#pragma once

namespace zanfer::platform {

// False when fontconfig cannot start. Its configuration is handed back when the process ends: fontconfig keeps it
// through encoded offsets that leak checkers cannot follow, so their reports stay to real leaks.
bool font_matching_ready();

}  // namespace zanfer::platform
