#include "gui/shell/sdl_desktop.h"

#include <cstdlib>
#include <string_view>

#include "gui/shell/desktop_scale.h"

// After the program's own headers: Xlib's macros (Status, None, Bool...) must not reach them.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace zanfer::gui::sdl_desktop {
namespace {

// Xlib's default handler ends the process at any X error. A request about a window that another client has
// destroyed fails with BadWindow, and that concerns the window alone: answering a clipboard request of a requestor
// that gave up or quit, or SDL's wake-up of a waiting loop (a client message sent to the window over a connection
// of SDL's own) that reaches the server just after the window went at the end. Such errors are let go; any other
// goes on to the handler that was there before (Xlib's).
//
// The handler is installed before SDL starts: SDL puts back, at its quit, the handler it found at its start, and
// only then closes its wake-up connection, which is when the error of a last wake-up arrives. SDL's own handler
// (set at its start, it restores the desktop's video mode) passes every error on to this one.
XErrorHandler x_error_handler_before = nullptr;

int on_x_error(Display* display, XErrorEvent* error) {
    const bool about_a_gone_window = error->error_code == BadWindow &&
                                     (error->request_code == X_ChangeProperty || error->request_code == X_SendEvent ||
                                      error->request_code == X_ChangeWindowAttributes);
    if (about_a_gone_window || x_error_handler_before == nullptr) {
        return 0;
    }
    return x_error_handler_before(display, error);
}

// The window's X11 side; nothing where it is not an X11 window.
std::optional<SDL_SysWMinfo> x11_info(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    return info;
}

// The X server's resources as a program finds them at its start (the root window's RESOURCE_MANAGER, which
// desktops and xrdb fill), read on a connection of its own: SDL shares its connection only through a window, and
// the window's size depends on this. Nothing where the video driver is not X11.
std::optional<std::string> x_resources() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::string_view(driver) != "x11") {
        return std::nullopt;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> resources;
    if (const char* text = XResourceManagerString(display)) {
        resources = text;
    }
    XCloseDisplay(display);
    return resources;
}

std::optional<std::string_view> environment(const char* name) {
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe): nothing in the program sets variables
    return value != nullptr ? std::optional<std::string_view>(value) : std::nullopt;
}

}  // namespace

float display_scale_of_screen() {
    DesktopScaleInputs inputs;
    inputs.gdk_scale = environment("GDK_SCALE");
    inputs.qt_scale_factor = environment("QT_SCALE_FACTOR");
    const std::optional<std::string> resources = x_resources();
    if (resources) {
        inputs.resources = *resources;
    }
    float diagonal = 0;
    float horizontal = 0;
    float vertical = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) == 0) {
        inputs.screen_dpi = horizontal;
    }
    return desktop_scale(inputs);
}

std::optional<ScreenRect> work_area() {
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 && SDL_GetDisplayBounds(0, &area) != 0) {
        return std::nullopt;
    }
    return ScreenRect{area.x, area.y, area.w, area.h};
}

DragWatch::DragWatch(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = x11_info(window);
    if (!info) {
        return;
    }
    Display* display = info->info.x11.display;
    enter_ = XInternAtom(display, "XdndEnter", False);
    position_ = XInternAtom(display, "XdndPosition", False);
    leave_ = XInternAtom(display, "XdndLeave", False);
    drop_ = XInternAtom(display, "XdndDrop", False);
    available_ = true;
}

std::optional<bool> DragWatch::hovering_after(const SDL_Event& event) const {
    if (!available_ || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
        event.syswm.msg->subsystem != SDL_SYSWM_X11) {
        return std::nullopt;
    }
    const XEvent& x_event = event.syswm.msg->msg.x11.event;
    if (x_event.type != ClientMessage) {
        return std::nullopt;
    }
    const Atom type = x_event.xclient.message_type;
    if (type == enter_ || type == position_) {
        return true;
    }
    if (type == leave_ || type == drop_) {
        return false;
    }
    return std::nullopt;
}

void keep_errors_about_gone_windows_from_ending_the_process() { x_error_handler_before = XSetErrorHandler(on_x_error); }

void ask_for_activation(SDL_Window* window) {
    const std::optional<SDL_SysWMinfo> info = x11_info(window);
    if (!info) {
        return;
    }
    Display* display = info->info.x11.display;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = info->info.x11.window;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // a pager's request
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

}  // namespace zanfer::gui::sdl_desktop
