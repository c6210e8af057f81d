// bare_window: the platform's own cost of a window, for bench/window to set ours against. SDL2 with an OpenGL 3
// context, a window of the program's size (1100 x 640 points at scale 1), one frame cleared to one colour and
// presented, then nothing but waiting for events until it is closed.
//
//   bare_window TITLE
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>

namespace {

constexpr int WIDTH = 1100;
constexpr int HEIGHT = 640;
// bench/window's poller waits for this colour (rgb 0f 2f 4f) in the whole window.
constexpr float CLEAR_RED = 15.0F / 255.0F;
constexpr float CLEAR_GREEN = 47.0F / 255.0F;
constexpr float CLEAR_BLUE = 79.0F / 255.0F;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bare_window TITLE\n", stderr);
        return 2;
    }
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
    SDL_Window* window =
        SDL_CreateWindow(argv[1], SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WIDTH, HEIGHT, flags);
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
    SDL_Event event;
    for (;;) {
        if (!drawn) {
            int width = 0;
            int height = 0;
            SDL_GL_GetDrawableSize(window, &width, &height);
            glViewport(0, 0, width, height);
            glClearColor(CLEAR_RED, CLEAR_GREEN, CLEAR_BLUE, 1.0F);
            glClear(GL_COLOR_BUFFER_BIT);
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
