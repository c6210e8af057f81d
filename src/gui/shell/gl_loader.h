// The OpenGL functions above version 1.1 that the renderer needs, where the system's OpenGL library does not export
// them and each must be asked of the current context.
#pragma once

namespace zanfer::gui {

// Fills the function table from the context current on this thread. False when the context lacks any of those
// of OpenGL 3.0; the later ones the renderer uses only where the context has them.
bool load_gl_functions();

}  // namespace zanfer::gui
