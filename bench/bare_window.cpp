// bare_window: the platform's own cost of a window, for bench/window to set ours against. SDL2 with an OpenGL 3
// context, a window of the program's size (1100 x 640 points at scale 1), one frame cleared to one colour and
// presented, then nothing but waiting for events until it is closed.
//
// With --draw, the frame is also drawn the way an immediate-mode toolkit draws one, and nothing more: a shader
// pair like ImGui's compiled, a 1024 x 1024 one-channel texture (the size of the program's font atlas)
// uploaded, and 3,000 textured, blended quads drawn over the whole window. The texture is clear, so the window
// still shows only the clear colour that bench/window waits for.
//
//   bare_window [--draw] TITLE
#define GL_GLEXT_PROTOTYPES
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_opengl_glext.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int WIDTH = 1100;
constexpr int HEIGHT = 640;
// bench/window's poller waits for this colour (rgb 0f 2f 4f) in the whole window.
constexpr float CLEAR_RED = 15.0F / 255.0F;
constexpr float CLEAR_GREEN = 47.0F / 255.0F;
constexpr float CLEAR_BLUE = 79.0F / 255.0F;

constexpr const char* VERTEX_SHADER = R"(#version 130
uniform mat4 ProjMtx;
in vec2 Position;
in vec2 UV;
in vec4 Color;
out vec2 Frag_UV;
out vec4 Frag_Color;
void main() {
    Frag_UV = UV;
    Frag_Color = Color;
    gl_Position = ProjMtx * vec4(Position.xy, 0, 1);
}
)";
constexpr const char* FRAGMENT_SHADER = R"(#version 130
uniform sampler2D Texture;
in vec2 Frag_UV;
in vec4 Frag_Color;
out vec4 Out_Color;
void main() {
    Out_Color = Frag_Color * texture(Texture, Frag_UV.st);
}
)";
constexpr int TEXTURE_SIDE = 1024;
constexpr int QUADS = 3000;

struct Vertex {
    float x, y, u, v;
    unsigned colour;
};

GLuint compiled(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

// Draws what a toolkit's frame asks of the driver: a program, a texture, and quads in one vertex buffer.
void draw_like_a_toolkit(int width, int height) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, compiled(GL_VERTEX_SHADER, VERTEX_SHADER));
    glAttachShader(program, compiled(GL_FRAGMENT_SHADER, FRAGMENT_SHADER));
    glLinkProgram(program);
    glUseProgram(program);
    const float projection[16] = {2.0F / static_cast<float>(width),
                                  0,
                                  0,
                                  0,
                                  0,
                                  -2.0F / static_cast<float>(height),
                                  0,
                                  0,
                                  0,
                                  0,
                                  -1,
                                  0,
                                  -1,
                                  1,
                                  0,
                                  1};
    glUniformMatrix4fv(glGetUniformLocation(program, "ProjMtx"), 1, GL_FALSE, projection);
    glUniform1i(glGetUniformLocation(program, "Texture"), 0);

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<unsigned char> clear(static_cast<std::size_t>(TEXTURE_SIDE) * TEXTURE_SIDE, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, TEXTURE_SIDE, TEXTURE_SIDE, 0, GL_RED, GL_UNSIGNED_BYTE, clear.data());

    // Quads of a line of text's size, row after row over the window.
    std::vector<Vertex> vertices;
    std::vector<unsigned> indices;
    for (int quad = 0; quad < QUADS; ++quad) {
        const float x = static_cast<float>((quad * 13) % width);
        const float y = static_cast<float>((quad * 13) / width * 16 % height);
        const auto first = static_cast<unsigned>(vertices.size());
        vertices.push_back({x, y, 0.0F, 0.0F, 0xFFFFFFFFU});
        vertices.push_back({x + 12, y, 0.01F, 0.0F, 0xFFFFFFFFU});
        vertices.push_back({x + 12, y + 16, 0.01F, 0.01F, 0xFFFFFFFFU});
        vertices.push_back({x, y + 16, 0.0F, 0.01F, 0xFFFFFFFFU});
        for (const unsigned corner : {0U, 1U, 2U, 0U, 2U, 3U}) {
            indices.push_back(first + corner);
        }
    }
    GLuint array = 0;
    GLuint buffers[2] = {};
    glGenVertexArrays(1, &array);
    glBindVertexArray(array);
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned)), indices.data(),
                 GL_STREAM_DRAW);
    const auto attribute = [&](const char* name, GLint size, GLenum type, GLboolean normalised, std::size_t offset) {
        const auto location = static_cast<GLuint>(glGetAttribLocation(program, name));
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, type, normalised, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset));  // NOLINT(performance-no-int-to-ptr)
    };
    attribute("Position", 2, GL_FLOAT, GL_FALSE, 0);
    attribute("UV", 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float));
    attribute("Color", 4, GL_UNSIGNED_BYTE, GL_TRUE, 4 * sizeof(float));

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width, height);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    const bool draw = argc == 3 && std::strcmp(argv[1], "--draw") == 0;
    if (argc != 2 && !draw) {
        std::fputs("usage: bare_window [--draw] TITLE\n", stderr);
        return 2;
    }
    const char* title = argv[argc - 1];
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    // The same context as the program's window asks for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    const auto flags = static_cast<Uint32>(SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, flags);
    if (window == nullptr) {
        std::fprintf(stderr, "bare_window: SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::fprintf(stderr, "bare_window: SDL_GL_CreateContext: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(1);

    bool drawn = false;
    bool toolkit_frame = draw;  // the first frame only: a toolkit's later frames reuse what it made
    SDL_Event event;
    for (;;) {
        if (!drawn) {
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(window, &width, &height);
            glViewport(0, 0, width, height);
            glClearColor(CLEAR_RED, CLEAR_GREEN, CLEAR_BLUE, 1.0F);
            glClear(GL_COLOR_BUFFER_BIT);
            if (std::exchange(toolkit_frame, false)) {
                draw_like_a_toolkit(width, height);
            }
            SDL_GL_SwapWindow(window);
            drawn = true;
        }
        if (SDL_WaitEvent(&event) == 0 || event.type == SDL_QUIT) {
            break;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            drawn = false;  // redrawn as any window would be
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
