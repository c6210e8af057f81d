// ImGui's OpenGL 3 backend on Windows. opengl32.dll exports only OpenGL 1.1; every later function has to be asked
// of the current context with wglGetProcAddress. ImGui 1.86's bundled loader does that, but it fills one function
// pointer more than its table holds (54 names, 53 slots) and writes past the table on every start, so the backend
// calls through the table below instead, filled once the shell's context is current.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include "gui/shell/gl_loader.h"

#define ZANFER_GL_FUNCTIONS(X)                                         \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                               \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                     \
    X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                         \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate)         \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                 \
    X(PFNGLBUFFERDATAPROC, glBufferData)                               \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                         \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                         \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                         \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                         \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                           \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)               \
    X(PFNGLDETACHSHADERPROC, glDetachShader)                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)     \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                               \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                     \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation)                 \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                 \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                             \
    X(PFNGLGETSTRINGIPROC, glGetStringi)                               \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)               \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                             \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                           \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                 \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

// Functions of OpenGL 3.2 and 3.3, which the backend calls only when the context's version has them: a 3.0 or 3.1
// driver lacks them and still draws.
#define ZANFER_GL_LATER_FUNCTIONS(X)                                   \
    X(PFNGLBINDSAMPLERPROC, glBindSampler)                             \
    X(PFNGLDRAWELEMENTSBASEVERTEXPROC, glDrawElementsBaseVertex)

namespace {

struct GlFunctions {
#define ZANFER_GL_FIELD(type, name) type name = nullptr;
    ZANFER_GL_FUNCTIONS(ZANFER_GL_FIELD)
    ZANFER_GL_LATER_FUNCTIONS(ZANFER_GL_FIELD)
#undef ZANFER_GL_FIELD
};

GlFunctions gl_functions;

using AnyFunction = void (*)();

// wglGetProcAddress answers some drivers' unknown names with small sentinel values instead of null.
AnyFunction context_function(const char* name) {
    const PROC found = wglGetProcAddress(name);
    const auto value = reinterpret_cast<INT_PTR>(found);  // NOLINT(*-reinterpret-cast)
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        return nullptr;
    }
    // Any function pointer converts to void (*)() and back; the table's types are the functions' own.
    return reinterpret_cast<AnyFunction>(found);  // NOLINT(*-reinterpret-cast)
}

}  // namespace

namespace zanfer::gui {

bool load_gl_functions() {
    bool complete = true;
#define ZANFER_GL_LOAD(type, name)                                                                  \
    gl_functions.name = reinterpret_cast<type>(context_function(#name)); /* NOLINT(*-reinterpret-cast) */ \
    complete = complete && gl_functions.name != nullptr;
    ZANFER_GL_FUNCTIONS(ZANFER_GL_LOAD)
#undef ZANFER_GL_LOAD
#define ZANFER_GL_LOAD_LATER(type, name) \
    gl_functions.name = reinterpret_cast<type>(context_function(#name)); /* NOLINT(*-reinterpret-cast) */
    ZANFER_GL_LATER_FUNCTIONS(ZANFER_GL_LOAD_LATER)
#undef ZANFER_GL_LOAD_LATER
    return complete;
}

}  // namespace zanfer::gui

// From here on the backend's calls of these names go through the table.
#define glActiveTexture gl_functions.glActiveTexture
#define glAttachShader gl_functions.glAttachShader
#define glBindBuffer gl_functions.glBindBuffer
#define glBindSampler gl_functions.glBindSampler
#define glBindVertexArray gl_functions.glBindVertexArray
#define glBlendEquation gl_functions.glBlendEquation
#define glBlendEquationSeparate gl_functions.glBlendEquationSeparate
#define glBlendFuncSeparate gl_functions.glBlendFuncSeparate
#define glBufferData gl_functions.glBufferData
#define glBufferSubData gl_functions.glBufferSubData
#define glCompileShader gl_functions.glCompileShader
#define glCreateProgram gl_functions.glCreateProgram
#define glCreateShader gl_functions.glCreateShader
#define glDeleteBuffers gl_functions.glDeleteBuffers
#define glDeleteProgram gl_functions.glDeleteProgram
#define glDeleteShader gl_functions.glDeleteShader
#define glDeleteVertexArrays gl_functions.glDeleteVertexArrays
#define glDetachShader gl_functions.glDetachShader
#define glDrawElementsBaseVertex gl_functions.glDrawElementsBaseVertex
#define glEnableVertexAttribArray gl_functions.glEnableVertexAttribArray
#define glGenBuffers gl_functions.glGenBuffers
#define glGenVertexArrays gl_functions.glGenVertexArrays
#define glGetAttribLocation gl_functions.glGetAttribLocation
#define glGetProgramInfoLog gl_functions.glGetProgramInfoLog
#define glGetProgramiv gl_functions.glGetProgramiv
#define glGetShaderInfoLog gl_functions.glGetShaderInfoLog
#define glGetShaderiv gl_functions.glGetShaderiv
#define glGetStringi gl_functions.glGetStringi
#define glGetUniformLocation gl_functions.glGetUniformLocation
#define glLinkProgram gl_functions.glLinkProgram
#define glShaderSource gl_functions.glShaderSource
#define glUniform1i gl_functions.glUniform1i
#define glUniformMatrix4fv gl_functions.glUniformMatrix4fv
#define glUseProgram gl_functions.glUseProgram
#define glVertexAttribPointer gl_functions.glVertexAttribPointer

#define IMGUI_IMPL_OPENGL_LOADER_CUSTOM
#include "imgui_impl_opengl3.cpp"
