// The Linux window shell: an SDL2 window with an OpenGL 3 context and ImGui's SDL and OpenGL 3 backends. The
// loop sleeps in the event wait until input, a repaint request or an animation frame is due; the hover state of a
// file drag comes from the X11 drag-and-drop messages, since SDL2 reports only the drop itself.
//
// Implemented features:
//  [X] Platform: X11 first, Wayland where there is no X server (SDL_VIDEODRIVER wins); the compositor and the
//      screen saver left alone.
//  [X] Platform: window title, icon and sizes in points, at the desktop's scale read once at start (GDK_SCALE,
//      QT_SCALE_FACTOR, the X resources' Xft.dpi, the screen's DPI: desktop_scale.h), fitted to the first display's
//      work area (window_fit.h): before the window exists without its frame, which the window manager tells only
//      once it is shown, and again with it then.
//  [X] Platform: a close (SDL_WINDOWEVENT_CLOSE) asked of the frame, the loop ending when the app says; an
//      interrupt or a terminate signal (SDL_QUIT) ends it at once.
//  [X] Platform: an event wait that sleeps until input, a repaint request or an animation frame is due, with no
//      timer at rest.
//  [X] Platform: repaint requests from any thread: an SDL user event, one queued however many come, none after
//      the window is gone.
//  [X] Platform: files dropped on the window, a bracketed drop's files together; text dropped is not a file.
//  [X] Platform: whether a file drag is over the window, from X11's XdndEnter/Position/Leave/Drop messages.
//  [X] Platform: text put on the clipboard (SDL); text fields paste through ImGui's SDL backend.
//  [X] Platform: a key pressed and released in one batch is seen down for a frame, with the modifiers it came with
//      (IMGUI_186).
//  [X] Platform: an X error about a window already gone does not end the process.
//  [X] Platform: brought forward when a later start asks: restored, raised and activated as a pager asks
//      (_NET_ACTIVE_WINDOW, source 2).
//  [X] Platform: the window hidden while a screenshot is taken, no frame swapped meanwhile (a driver may wait on
//      an unmapped window's swap).
//  [X] Renderer: OpenGL 3 through ImGui's backend, which calls the system's OpenGL library and uploads the font
//      atlas as alpha alone where the driver can swizzle (cmake/patches/imgui); the atlas uploaded again between
//      frames.
// Missing features:
//  [ ] Platform: the input method is never switched off for a secret (SDL2 can only stop text input as a whole).
//  [ ] Platform: a new scale while open, when the window moves to a monitor of another scale.
//  [ ] Platform: whether a file drag is over the window under Wayland (drops still arrive).
//  [ ] Platform: drawing while the system holds the loop: X11 and Wayland never hold it.
//  [ ] Renderer: a lost OpenGL context is not made anew.
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/shell/frame_pacer.h"
#include "gui/shell/sdl_desktop.h"
#include "gui/shell/shell.h"
#include "gui/shell/waker.h"
#include "gui/shell/window_fit.h"
#include "imgui.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl.h"

#include <SDL.h>
#include <SDL_opengl.h>

namespace zanfer::gui {
namespace {

int scaled(float points, float scale) { return static_cast<int>(std::lround(points * scale)); }

std::string sdl_error(const char* step) { return std::string(step) + ": " + SDL_GetError(); }

class SdlShell final : public Shell {
  public:
    SdlShell() = default;
    SdlShell(const SdlShell&) = delete;
    SdlShell& operator=(const SdlShell&) = delete;

    ~SdlShell() override {
        if (waker_) {
            waker_->close();
        }
        if (imgui_opengl_) {
            ImGui_ImplOpenGL3_Shutdown();
        }
        if (imgui_sdl_) {
            ImGui_ImplSDL2_Shutdown();
        }
        if (ImGui::GetCurrentContext() != nullptr) {
            ImGui::DestroyContext();
        }
        if (gl_context_ != nullptr) {
            SDL_GL_DeleteContext(gl_context_);
        }
        if (window_ != nullptr) {
            SDL_DestroyWindow(window_);
        }
        if (sdl_) {
            SDL_Quit();
        }
    }

    bool open(const WindowOptions& options, std::string& error) {
        if (!options.app_name.empty()) {
            SDL_SetHint(SDL_HINT_APP_NAME, options.app_name.c_str());
        }
        // A desktop tool: leave the compositor and the screen saver alone (SDL's defaults suit games).
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // X11 is the path drop, clipboard and picker are tested on: a Wayland session runs the window through
        // XWayland, and Wayland itself is only the fallback where there is no X server. SDL_VIDEODRIVER, when the
        // user sets it, wins over a hint.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
        // The window's close is a request the app may answer with a question; only a signal quits.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        sdl_desktop::keep_errors_about_gone_windows_from_ending_the_process();
        // Video only: with joysticks SDL would poll instead of sleeping in the event wait.
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = sdl_error("SDL_Init");
            return false;
        }
        sdl_ = true;

        const Uint32 user_event = SDL_RegisterEvents(1);
        wake_event_ = user_event == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : user_event;
        waker_ = std::make_shared<Waker>();
        waker_->open([event_type = wake_event_] {
            SDL_Event event{};
            event.type = event_type;
            return SDL_PushEvent(&event) > 0;
        });
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
        SDL_EventState(SDL_DROPFILE, options.accept_dropped_files ? SDL_ENABLE : SDL_DISABLE);

        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

        scale_ = sdl_desktop::display_scale_of_screen();
        const auto flags = static_cast<Uint32>(SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                               SDL_WINDOW_HIDDEN);
        wanted_ = {options.initial_width, options.initial_height, options.min_width, options.min_height};
        const std::optional<WindowFit> fit = fit_to_screen({});
        window_ = fit ? SDL_CreateWindow(options.title.c_str(), fit->inner.x, fit->inner.y, fit->inner.width,
                                         fit->inner.height, flags)
                      : SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         scaled(options.initial_width, scale_), scaled(options.initial_height, scale_),
                                         flags);
        if (window_ == nullptr) {
            error = sdl_error("SDL_CreateWindow");
            return false;
        }
        if (options.min_width > 0 && options.min_height > 0) {
            SDL_SetWindowMinimumSize(window_, fit ? fit->min_width : scaled(options.min_width, scale_),
                                     fit ? fit->min_height : scaled(options.min_height, scale_));
        }
        if (options.icon && !set_icon(options.icon(), error)) {
            return false;
        }

        gl_context_ = SDL_GL_CreateContext(window_);
        if (gl_context_ == nullptr) {
            error = sdl_error("SDL_GL_CreateContext");
            return false;
        }
        SDL_GL_MakeCurrent(window_, gl_context_);
        SDL_GL_SetSwapInterval(1);  // where the driver has no vsync this fails, and the wait paces frames anyway

        IMGUI_CHECKVERSION();
        ImGui::CreateContext(options.font_atlas ? options.font_atlas() : nullptr);
        // The program keeps no state besides its settings file: no imgui.ini.
        ImGui::GetIO().IniFilename = nullptr;
        imgui_sdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_context_);
        if (!imgui_sdl_) {
            error = "the SDL backend of ImGui did not start";
            return false;
        }
        imgui_opengl_ = ImGui_ImplOpenGL3_Init("#version 130");
        if (!imgui_opengl_) {
            error = "the OpenGL 3 backend of ImGui did not start";
            return false;
        }
        drag_ = sdl_desktop::DragWatch(window_);
        SDL_ShowWindow(window_);
        unframed_fit_ = fit;
        shown_at_ms_ = SDL_GetTicks64();
        return true;
    }

    bool begin_frame(FrameInput& input) override {
        if (closed_) {
            return false;
        }
        // IMGUI_186: ImGui reads the keys' state once a frame: a key released in the same batch as its press would
        // never be seen down, and a modifier released right after a key (a shortcut typed by a program) would not be
        // seen held with it. After a press, the next release and what comes after it wait for the next frame.
        key_pressed_ = false;
        bool changed_before = false;
        if (deferred_key_up_) {
            changed_before = handle(*std::exchange(deferred_key_up_, std::nullopt));
        }
        for (;;) {
            SDL_Event event;
            bool got = false;
            // At rest SDL_WaitEvent sleeps until the X connection or a repaint request has something: no timer.
            const auto wait = changed_before ? std::optional<std::uint64_t>(0) : pacer_.wait_ms(SDL_GetTicks64());
            if (!wait) {
                got = SDL_WaitEvent(&event) != 0;
            } else if (*wait == 0) {
                got = SDL_PollEvent(&event) != 0;
            } else {
                got = SDL_WaitEventTimeout(&event, static_cast<int>(*wait)) != 0;
            }
            bool changed = std::exchange(changed_before, false);
            if (got) {
                changed = take(event) || changed;
                while (!deferred_key_up_ && SDL_PollEvent(&event) != 0) {
                    changed = take(event) || changed;
                }
            }
            if (closed_) {
                return false;
            }
            fit_with_frame();
            if (changed) {
                pacer_.changed();
            }
            if (pacer_.frame_due(SDL_GetTicks64())) {
                break;
            }
        }
        pacer_.frame_started();

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        input.dropped_files = std::exchange(dropped_, {});
        input.files_hovered = hovering_;
        input.close_requested = std::exchange(close_requested_, false);
        return true;
    }

    void end_loop() override { closed_ = true; }

    void end_frame(bool animate) override {
        ImGui::Render();
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(window_, &width, &height);
        glViewport(0, 0, width, height);
        const ImVec4 background = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
        glClearColor(background.x, background.y, background.z, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        if (!hidden_) {
            SDL_GL_SwapWindow(window_);
        }
        pacer_.frame_drawn(animate, SDL_GetTicks64());
    }

    // X11 and Wayland resize and move the window while the loop runs.
    void draw_while_held(std::function<void(FrameInput&)> /*frame*/) override {}

    bool put_on_clipboard(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }

    // SDL waits for the X server's word that the window is unmapped; the window manager takes its frame away then.
    void hide_window() override {
        SDL_HideWindow(window_);
        hidden_ = true;
    }

    void show_window() override {
        SDL_ShowWindow(window_);
        SDL_RaiseWindow(window_);
        hidden_ = false;
    }

    // SDL2 can only stop text input as a whole, which would stop the typing too; X11 input methods are left as
    // the desktop has them.
    void allow_input_method(bool /*allowed*/) override {}

    void reload_fonts_texture() override {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }

    float display_scale() const override { return scale_; }

    // The picker is another program's window (zenity, kdialog), which its own window manager places.
    platform::DialogOwner dialog_owner() const override { return {}; }

    RepaintHandle repaint_handle() override {
        return RepaintHandle([waker = waker_] { waker->wake(); });
    }

    void raise() override {
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) {
            SDL_RestoreWindow(window_);
        }
        SDL_RaiseWindow(window_);
        sdl_desktop::ask_for_activation(window_);
    }

  private:
    // The wanted sizes, scaled, fitted to the work area with `frame` around them; nothing where the work area is
    // not known (the sizes are then as wanted).
    std::optional<WindowFit> fit_to_screen(const FrameExtents& frame) const {
        const std::optional<ScreenRect> area = sdl_desktop::work_area();
        if (!area) {
            return std::nullopt;
        }
        return fit_window(scaled(wanted_.width, scale_), scaled(wanted_.height, scale_),
                          scaled(wanted_.min_width, scale_), scaled(wanted_.min_height, scale_), *area, frame);
    }

    // Soon after the window shows, the window manager tells the frame it puts around it (SDL learns it among the
    // queue's events): the window is fitted again with it when the first fit, made without it, leaves the frame
    // off the work area; otherwise it stays where it opened. A window manager that says nothing by then puts no
    // frame, or one SDL cannot know.
    void fit_with_frame() {
        if (!unframed_fit_) {
            return;
        }
        FrameExtents frame;
        const bool known =
            SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
            (frame.top | frame.left | frame.bottom | frame.right) != 0;
        if (!known) {
            if (SDL_GetTicks64() - shown_at_ms_ > FRAME_EXTENTS_WAIT_MS) {
                unframed_fit_.reset();
            }
            return;
        }
        const WindowFit first = *std::exchange(unframed_fit_, std::nullopt);
        const std::optional<ScreenRect> area = sdl_desktop::work_area();
        if (!area || lies_inside(first.inner, frame, *area)) {
            return;
        }
        const std::optional<WindowFit> fit = fit_to_screen(frame);
        if (!fit) {
            return;
        }
        if (wanted_.min_width > 0 && wanted_.min_height > 0) {
            SDL_SetWindowMinimumSize(window_, fit->min_width, fit->min_height);
        }
        SDL_SetWindowSize(window_, fit->inner.width, fit->inner.height);
        SDL_SetWindowPosition(window_, fit->inner.x, fit->inner.y);
    }

    bool set_icon(const WindowIcon& icon, std::string& error) {
        if (icon.width <= 0 || icon.height <= 0) {
            return true;
        }
        // SDL only reads the pixels while it converts them for the window manager; its C interface takes them
        // without const all the same.
        SDL_Surface* surface =
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast)
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width, icon.height, 32,
                                               icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (surface == nullptr) {
            error = sdl_error("window icon");
            return false;
        }
        SDL_SetWindowIcon(window_, surface);
        SDL_FreeSurface(surface);
        return true;
    }

    // Handles one event of the batch before a frame, or keeps a key's release for the next frame when a key was
    // pressed in the same batch.
    bool take(const SDL_Event& event) {
        if (event.type == SDL_KEYUP && key_pressed_) {
            deferred_key_up_ = event;
            return true;
        }
        key_pressed_ = key_pressed_ || event.type == SDL_KEYDOWN;
        return handle(event);
    }

    // Feeds one event to ImGui or to the shell's own state. True when the window may look different after it.
    bool handle(const SDL_Event& event) {
        switch (event.type) {
            // An interrupt or a terminate signal (Ctrl+C in the terminal that started the program, the session
            // ending): the process, not the window, was asked to end, and the loop ends at once. The window
            // manager's close, which brings no SDL_QUIT of its own (open), is the request the app answers.
            case SDL_QUIT:
                closed_ = true;
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == SDL_GetWindowID(window_)) {
                    close_requested_ = true;
                }
                ImGui_ImplSDL2_ProcessEvent(&event);
                return true;
            case SDL_DROPBEGIN:
                in_drop_ = true;
                return false;
            case SDL_DROPFILE:
                if (event.drop.file != nullptr) {
                    drop_batch_.emplace_back(std::string(event.drop.file));
                    SDL_free(event.drop.file);
                }
                if (!in_drop_) {  // a file outside a bracketed drop stands alone
                    finish_drop();
                }
                return true;
            case SDL_DROPTEXT:  // data without a path: not a file to upload
                SDL_free(event.drop.file);
                return false;
            case SDL_DROPCOMPLETE:
                finish_drop();
                return true;
            case SDL_SYSWMEVENT: {
                // Every X event comes through here; only the drag-and-drop messages matter.
                const std::optional<bool> hovering = drag_.hovering_after(event);
                if (!hovering || *hovering == hovering_) {
                    return false;
                }
                hovering_ = *hovering;
                return true;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                ImGui_ImplSDL2_ProcessEvent(&event);
                // IMGUI_186: the backend takes the modifiers as SDL has them now; these are as they were with this
                // key: a Ctrl already released further on in the queue still held Ctrl+V.
                ImGuiIO& io = ImGui::GetIO();
                const auto modifiers = static_cast<unsigned>(event.key.keysym.mod);
                io.KeyShift = (modifiers & KMOD_SHIFT) != 0;
                io.KeyCtrl = (modifiers & KMOD_CTRL) != 0;
                io.KeyAlt = (modifiers & KMOD_ALT) != 0;
                io.KeySuper = (modifiers & KMOD_GUI) != 0;
                return true;
            }
            default:
                if (event.type == wake_event_) {
                    waker_->taken();
                    return true;
                }
                ImGui_ImplSDL2_ProcessEvent(&event);
                return true;
        }
    }

    void finish_drop() {
        in_drop_ = false;
        hovering_ = false;
        for (auto& path : drop_batch_) {
            dropped_.push_back(std::move(path));
        }
        drop_batch_.clear();
    }

    bool sdl_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_context_ = nullptr;
    bool imgui_sdl_ = false;
    bool imgui_opengl_ = false;
    std::shared_ptr<Waker> waker_;
    Uint32 wake_event_ = 0;
    sdl_desktop::DragWatch drag_;
    float scale_ = 1.0F;
    // The sizes asked for, in points.
    struct {
        float width = 0;
        float height = 0;
        float min_width = 0;
        float min_height = 0;
    } wanted_;

    // The fit made before the window showed, until the window manager's frame is known.
    std::optional<WindowFit> unframed_fit_;
    std::uint64_t shown_at_ms_ = 0;
    static constexpr std::uint64_t FRAME_EXTENTS_WAIT_MS = 2000;

    bool closed_ = false;
    bool close_requested_ = false;  // since the last frame began
    bool hidden_ = false;           // off the screen while a screenshot is taken
    FramePacer pacer_;

    bool key_pressed_ = false;  // since the last frame began
    std::optional<SDL_Event> deferred_key_up_;

    bool in_drop_ = false;
    std::vector<std::filesystem::path> drop_batch_;  // files of a drop that has not completed yet
    std::vector<std::filesystem::path> dropped_;     // files for the next frame
    bool hovering_ = false;
};

}  // namespace

std::unique_ptr<Shell> create_shell(const WindowOptions& options, std::string& error) {
    auto shell = std::make_unique<SdlShell>();
    if (!shell->open(options, error)) {
        return nullptr;
    }
    return shell;
}

}  // namespace zanfer::gui
