#pragma once
// What the SDL shell learns of the desktop and asks of it beyond its window: the scale and the work area, and from
// the X server itself, where SDL2 offers nothing: whether a file drag is over the window, an error handler that
// lets errors about gone windows go, and an activation as a pager asks for it. The X11 parts do nothing (or find
// nothing) where the video driver is not X11.
#include <optional>
#include <string>

#include "gui/shell/window_fit.h"

struct SDL_Window;
union SDL_Event;

namespace zanfer::gui::sdl_desktop {

// The XDND client messages that bracket a drag over a window, whose hover state SDL2 does not report (only the
// drop itself).
class DragWatch {
  public:
    DragWatch() = default;
    // The messages of `window`'s display; none where it is not an X11 window (Wayland: drops still arrive).
    explicit DragWatch(SDL_Window* window);

    // Whether a drag is over the window after a window-manager event: from XdndEnter and XdndPosition, yes; from
    // XdndLeave and XdndDrop, no; nothing for any other event.
    std::optional<bool> hovering_after(const SDL_Event& event) const;

  private:
    bool available_ = false;
    unsigned long enter_ = 0;
    unsigned long position_ = 0;
    unsigned long leave_ = 0;
    unsigned long drop_ = 0;
};

// The scale the desktop asks for (desktop_scale.h has the rules), read once at start: GDK_SCALE,
// QT_SCALE_FACTOR, the X server's Xft.dpi, the screen's DPI. The window's sizes, the fonts and every size in
// points follow it.
float display_scale_of_screen();

// The first display's work area (less the desktop's panels, where the window manager says so), else the whole
// display; nothing where SDL knows neither.
std::optional<ScreenRect> work_area();

// Installs the error handler that lets errors about a window already gone go (on_x_error in sdl_desktop.cpp says
// which and why). Called before SDL starts.
void keep_errors_about_gone_windows_from_ending_the_process();

// SDL asks the window manager for the keyboard as the program itself, with the time of the window's last input,
// which a window manager that keeps programs from stealing the focus refuses. The request is the user's (the
// program started again), so it goes as a pager's does, which window managers follow: EWMH's _NET_ACTIVE_WINDOW
// with source 2.
void ask_for_activation(SDL_Window* window);

}  // namespace zanfer::gui::sdl_desktop
