// The window shell: the native window with its graphics device, the event wait, repaint requests from any thread,
// the clipboard, and the files dropped on and dragged over the window. Nothing else in the program knows SDL
// or Win32; one implementation file per platform, which opens with the details of what it does and lacks:
//
//                                                         shell_sdl.cpp          shell_win32.cpp
//                                                         SDL2 + OpenGL 3        Win32 + Direct3D 11
//  Window: title, icon, sizes in points, minimum size     [X]                    [X]
//  Sizes and place fitted to the screen's work area        [X] after it shows     [X]
//  A close asked for, closing when the app says so        [X]                    [X]
//  The file picker owned by the window                    [-] another program's  [X]
//  The desktop's scale at start                           [X]                    [X] the primary monitor's
//  A new scale while open (another monitor)               [ ]                    [X]
//  Files dropped on the window                            [X]                    [X]
//  Whether a file drag is over the window                 [X] X11, not Wayland   [X]
//  Text put on the clipboard                              [X]                    [X]
//  Input method off while a secret is typed               [ ]                    [X]
//  Frames drawn while the system holds the loop           [-] nothing holds it   [X] while sizing or moving
//  Repaint requests from any thread                       [X]                    [X]
//  Font atlas uploaded again between frames               [X]                    [X]
//  A lost graphics device made anew                       [ ]                    [X]
//  Window position and size kept between runs             [ ]                    [ ]
//  Brought forward when a later start asks                [X] _NET_ACTIVE_WINDOW [X] SetForegroundWindow
//  Off the screen while a screenshot is taken              [X]                    [X] without DWM's fade
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/shell/frame_input.h"
#include "gui/shell/repaint_handle.h"
#include "platform/desktop/file_picker.h"

struct ImFontAtlas;

namespace zanfer::gui {

struct WindowIcon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width × height × 4 bytes
};

struct WindowOptions {
    std::string app_name;
    std::string title;
    // Logical points, scaled by the display's scale where the platform has one, then fitted to the work area of the
    // screen the window opens on (fit_window).
    float initial_width = 0;
    float initial_height = 0;
    float min_width = 0;
    float min_height = 0;
    // Called once, as soon as the window exists: the icon it shows (none when empty or unset).
    std::function<WindowIcon()> icon;
    bool accept_dropped_files = true;
    // Called once the window and its graphics context exist, just before the ImGui context is created: the
    // context shares the atlas it gives (kept alive by the caller beyond the shell). Unset: the context's own.
    std::function<ImFontAtlas*()> font_atlas;
};

class Shell {
  public:
    virtual ~Shell() = default;

    // Waits until a frame is due (input, a repaint request, an animation request, a close asked for), then starts
    // the ImGui frame (platform and renderer NewFrame, ImGui::NewFrame) and fills `input`. A close of the window
    // (its close button, Alt+F4, the system's request) only sets `input.close_requested`. False, at once, once
    // end_loop was called (or the system ended the program's loop).
    virtual bool begin_frame(FrameInput& input) = 0;
    // The app said the window closes: the next begin_frame returns false.
    virtual void end_loop() = 0;
    // Renders and presents the frame. `animate` asks for the next frame soon even without input.
    virtual void end_frame(bool animate) = 0;
    // Where the system holds the loop for a while (Windows, while the user drags the window's edge or its title
    // bar), the shell keeps drawing by calling `frame` with a frame it started, as the loop does after
    // begin_frame; `frame` ends it with end_frame. Elsewhere nothing holds the loop and `frame` is never called.
    virtual void draw_while_held(std::function<void(FrameInput&)> frame) = 0;
    // Puts the UTF-8 `text` on the clipboard. False when the clipboard could not be had (another program holds it
    // open for longer than a moment).
    virtual bool put_on_clipboard(const std::string& text) = 0;
    // Whether the system's input method (a Japanese IME's composition) may take the keyboard: not while a secret
    // is typed. Called after every frame with what that frame drew.
    virtual void allow_input_method(bool allowed) = 0;
    // Uploads the font atlas again after it was rebuilt between frames. IMGUI_186: the renderer backends upload it
    // once by themselves.
    virtual void reload_fonts_texture() = 0;
    // What the system's dialogs (the file picker) are shown for, so that they stay above the window.
    virtual platform::DialogOwner dialog_owner() const = 0;
    // Takes the window off the screen and returns once the system has done so (a screenshot is taken next); frames
    // go on being made meanwhile, none is shown. show_window brings it back, in front.
    virtual void hide_window() = 0;
    virtual void show_window() = 0;
    // A handle any thread may use to wake the loop for a new frame.
    virtual RepaintHandle repaint_handle() = 0;
    // Brings the window to the front with the keyboard, restored when it was minimised: a later start of the
    // program asked for it (platform/process/window_claim.h). Called between frames.
    virtual void raise() = 0;
    // The factor the window's sizes are scaled by from logical points (1 where the display reports none); the
    // fonts and ImGui's spacings are to be scaled by the same. It changes when the window moves to a monitor of
    // another scale, where the platform tells (Windows).
    virtual float display_scale() const = 0;
};

// Creates the window, its graphics context and the ImGui context with its platform and renderer backends.
// Nothing on failure, with the reason in `error`.
std::unique_ptr<Shell> create_shell(const WindowOptions& options, std::string& error);

}  // namespace zanfer::gui
