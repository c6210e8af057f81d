// ImGui's OpenGL 3 backend, built against the system's OpenGL library instead of the loader it ships with: the
// loader of ImGui 1.86 fills one function pointer more than its table holds (54 names, 53 slots), writing past
// the table on every start. libOpenGL (GLVND) exports every core function and dispatches to the current context,
// so the backend calls them directly.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#define IMGUI_IMPL_OPENGL_LOADER_CUSTOM
#include "imgui_impl_opengl3.cpp"
