// ImGui's OpenGL 3 backend, built against the system's OpenGL library instead of the loader it ships with: the
// loader of ImGui 1.86 fills one function pointer more than its table holds (54 names, 53 slots), writing past
// the table on every start. libOpenGL (GLVND) exports every core function and dispatches to the current context,
// so the backend calls them directly.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>

// The backend's own font texture upload keeps its code under another name; the one below replaces it.
#define ImGui_ImplOpenGL3_CreateFontsTexture ImGui_ImplOpenGL3_CreateFontsTextureRgba
#define IMGUI_IMPL_OPENGL_LOADER_CUSTOM
#include "imgui_impl_opengl3.cpp"
#undef ImGui_ImplOpenGL3_CreateFontsTexture

namespace {

// Whether textures can be read back with their channels rearranged (OpenGL 3.3, or an extension before it).
bool texture_swizzle_supported() {
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major > 3 || (major == 3 && minor >= 3)) {
        return true;
    }
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr &&
            (std::strcmp(name, "GL_ARB_texture_swizzle") == 0 || std::strcmp(name, "GL_EXT_texture_swizzle") == 0)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The font atlas is white wherever it is not transparent, so only its alpha goes to the graphics side: one byte
// a texel instead of the four of the backend's RGBA upload (12 MB less for a 2048 x 2048 atlas, in the process
// itself with a software renderer), read back as (1, 1, 1, alpha) through the texture's swizzle, which is what
// the backend's shader expects. Drivers that cannot swizzle get the backend's RGBA texture.
bool ImGui_ImplOpenGL3_CreateFontsTexture() {
    if (!texture_swizzle_supported()) {
        return ImGui_ImplOpenGL3_CreateFontsTextureRgba();
    }
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplOpenGL3_Data* bd = ImGui_ImplOpenGL3_GetBackendData();
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);

    GLint last_texture = 0;
    GLint last_alignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &last_alignment);
    glGenTextures(1, &bd->FontTexture);
    glBindTexture(GL_TEXTURE_2D, bd->FontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(bd->FontTexture)));

    glPixelStorei(GL_UNPACK_ALIGNMENT, last_alignment);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
    return true;
}
