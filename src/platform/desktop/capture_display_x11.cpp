// The X11 capture's connection, its read of the root window and what it learns of the desktop: the monitors from
// RandR, the windows from the window manager's stacking list and their frames from its frame extents.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/desktop/capture_geometry.h"

// After the program's own headers: Xlib's macros must not reach them.
#include "platform/desktop/capture_display_x11.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
// The connection's own error hook (XESetError) is declared for extension libraries only, with Xlib's internals.
#include <X11/Xlibint.h>
#include <X11/Xproto.h>
#undef min
#undef max
#include <X11/extensions/Xrandr.h>

namespace zanfer::platform {
namespace {

// Whether a request on this thread's capture connection has failed since it was last asked. A connection is read
// by the one thread that made it, which is where Xlib reports its errors.
thread_local bool request_failed = false;

// Xlib offers each extension of a connection its errors before the process's handler; this one, the
// connection's own, takes every error.
int keep_error(Display* /*display*/, xError* /*error*/, XExtCodes* /*codes*/, int* status) {
    request_failed = true;
    *status = 0;
    return 1;
}

// A window property of 32-bit items (Xlib hands them over as longs); empty when the window has none of that type.
std::vector<unsigned long> long_property(Display* display, Window window, const char* name, Atom type) {
    const Atom property = XInternAtom(display, name, False);
    Atom actual_type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    // Far beyond any real list of windows.
    constexpr long MOST_ITEMS = 65536;
    if (XGetWindowProperty(display, window, property, 0, MOST_ITEMS, False, type, &actual_type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr) {
        if (actual_type == type && format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);  // NOLINT(*-reinterpret-cast)
            values.assign(items, items + count);
        }
        XFree(data);
    }
    return values;
}

FrameExtents extents_property(Display* display, Window window, const char* name) {
    const auto values = long_property(display, window, name, XA_CARDINAL);
    if (values.size() != 4) {
        return {};
    }
    // A frame wider than any screen is no frame.
    constexpr unsigned long MOST = 4096;
    if (std::any_of(values.begin(), values.end(), [](unsigned long v) { return v > MOST; })) {
        return {};
    }
    return {static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
            static_cast<int>(values[3])};
}

// Where the window is on the root window, and how large; nothing when it is not shown (minimized, on another
// workspace) or has gone meanwhile.
std::optional<Rect> shown_area(CaptureDisplay& display, Window window) {
    Display* d = display.get();
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    const bool read = XGetWindowAttributes(d, window, &attributes) != 0 &&
                      XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
    if (display.requests_failed() || !read || attributes.map_state != IsViewable) {
        return std::nullopt;
    }
    return Rect{x, y, attributes.width, attributes.height};
}

std::optional<Rect> frame_of_client(CaptureDisplay& display, Window window) {
    const auto area = shown_area(display, window);
    if (!area) {
        return std::nullopt;
    }
    return frame_of(*area, extents_property(display.get(), window, "_NET_FRAME_EXTENTS"),
                    extents_property(display.get(), window, "_GTK_FRAME_EXTENTS"));
}

std::vector<Rect> monitors_of(Display* display, const Rect& screen) {
    std::vector<Rect> monitors;
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    // Monitors came with RandR 1.5; they also cover Xinerama's screens and the monitors a user set by hand.
    if (XRRQueryExtension(display, &event_base, &error_base) != 0 && XRRQueryVersion(display, &major, &minor) != 0 &&
        (major > 1 || (major == 1 && minor >= 5))) {
        int count = 0;
        XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
        for (int i = 0; info != nullptr && i < count; ++i) {
            const Rect monitor = intersection({info[i].x, info[i].y, info[i].width, info[i].height}, screen);
            if (!monitor.empty()) {
                monitors.push_back(monitor);
            }
        }
        if (info != nullptr) {
            XRRFreeMonitors(info);
        }
    }
    if (monitors.empty()) {
        monitors.push_back(screen);
    }
    return monitors;
}

// The value of each colour's bits, scaled to 8 bits: for a visual other than 24-bit TrueColor in 32-bit pixels.
std::uint32_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) {
        return 0;
    }
    const int shift = std::countr_zero(mask);
    const unsigned long top = mask >> shift;
    return static_cast<std::uint32_t>(((pixel & mask) >> shift) * 255 / top);
}

}  // namespace

std::unique_ptr<CaptureDisplay> CaptureDisplay::open() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    XExtCodes* codes = XAddExtension(display);
    if (codes == nullptr) {
        XCloseDisplay(display);
        return nullptr;
    }
    XESetError(display, codes->extension, keep_error);
    request_failed = false;
    return std::unique_ptr<CaptureDisplay>(new CaptureDisplay(display));
}

CaptureDisplay::~CaptureDisplay() { XCloseDisplay(display_); }

bool CaptureDisplay::requests_failed() {
    XSync(display_, False);
    return std::exchange(request_failed, false);
}

std::unique_ptr<ScreenGrab> ScreenGrab::take(CaptureDisplay& display, const Rect& area, std::string& error) {
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    const Window root = RootWindow(d, screen);
    auto grab = std::unique_ptr<ScreenGrab>(new ScreenGrab());
    grab->display_ = d;
    const auto width = static_cast<unsigned>(area.width);
    const auto height = static_cast<unsigned>(area.height);

    // A server on another machine, or one that may not share memory with this client, refuses the attach.
    if (XShmQueryExtension(d) != 0) {
        grab->image_ = XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)),
                                       ZPixmap, nullptr, &grab->segment_, width, height);
        if (grab->image_ != nullptr) {
            const auto bytes = static_cast<std::size_t>(grab->image_->bytes_per_line) * height;
            grab->segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (grab->segment_.shmid >= 0) {
                void* memory = shmat(grab->segment_.shmid, nullptr, 0);
                // shmat's failure is the address -1.
                if (memory != reinterpret_cast<void*>(-1)) {  // NOLINT(*-reinterpret-cast,performance-no-int-to-ptr)
                    grab->segment_.shmaddr = grab->image_->data = static_cast<char*>(memory);
                    grab->segment_.readOnly = False;
                    grab->attached_ = XShmAttach(d, &grab->segment_) != 0 && !display.requests_failed();
                }
                // Removed once both sides let go of it, whatever happens to this process.
                shmctl(grab->segment_.shmid, IPC_RMID, nullptr);
            }
            const bool read = grab->attached_ && XShmGetImage(d, root, grab->image_, area.x, area.y, AllPlanes) != 0 &&
                              !display.requests_failed();
            if (!read) {
                // Back to an image of the connection's own.
                if (grab->attached_) {
                    XShmDetach(d, &grab->segment_);
                    XSync(d, False);
                    grab->attached_ = false;
                }
                if (grab->segment_.shmaddr != nullptr) {
                    shmdt(grab->segment_.shmaddr);
                    grab->segment_.shmaddr = nullptr;
                }
                grab->image_->data = nullptr;
                XDestroyImage(grab->image_);
                grab->image_ = nullptr;
            }
        }
    }
    if (grab->image_ == nullptr) {
        grab->image_ = XGetImage(d, root, area.x, area.y, width, height, AllPlanes, ZPixmap);
        if (display.requests_failed() || grab->image_ == nullptr) {
            error = "the X server did not hand over the screen's pixels";
            return nullptr;
        }
    }

    XImage* image = grab->image_;
    const bool native = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF &&
                        (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
    if (native) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image->data);  // NOLINT(*-reinterpret-cast)
        grab->view_ = {pixels, area.width, area.height, static_cast<std::size_t>(image->bytes_per_line) / 4};
        return grab;
    }
    grab->copy_.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            grab->copy_[static_cast<std::size_t>(y) * static_cast<std::size_t>(area.width) +
                        static_cast<std::size_t>(x)] = channel(pixel, image->red_mask) << 16 |
                                                       channel(pixel, image->green_mask) << 8 |
                                                       channel(pixel, image->blue_mask);
        }
    }
    grab->view_ = {grab->copy_.data(), area.width, area.height, static_cast<std::size_t>(area.width)};
    return grab;
}

ScreenGrab::~ScreenGrab() {
    if (image_ == nullptr) {
        return;
    }
    if (attached_) {
        XShmDetach(display_, &segment_);
        XSync(display_, False);
    }
    if (segment_.shmaddr != nullptr) {
        shmdt(segment_.shmaddr);
        image_->data = nullptr;  // not Xlib's to free
    }
    XDestroyImage(image_);
}

DesktopLayout desktop_layout(CaptureDisplay& display) {
    Display* d = display.get();
    const Window root = DefaultRootWindow(d);
    DesktopLayout layout;
    layout.screen = {0, 0, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    layout.monitors = monitors_of(d, layout.screen);

    Window root_back = 0;
    Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int x = 0;
    int y = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(d, root, &root_back, &child, &root_x, &root_y, &x, &y, &buttons) != 0) {
        layout.pointer = {root_x, root_y};
    }

    // The window manager's list of its clients, whose frames it draws around them: bottom first, so turned over.
    auto stacking = long_property(d, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    std::reverse(stacking.begin(), stacking.end());
    if (!stacking.empty()) {
        for (const unsigned long window : stacking) {
            if (const auto frame = frame_of_client(display, static_cast<Window>(window))) {
                layout.frames_top_first.push_back(*frame);
            }
        }
        return layout;
    }
    // No such window manager: the root's own children, bottom first, are the windows (or a manager's frames).
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, root, &root_back, &parent, &children, &count) != 0 && children != nullptr) {
        for (unsigned int i = count; i-- > 0;) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(d, children[i], &attributes) == 0 || attributes.override_redirect != 0 ||
                attributes.c_class != InputOutput) {
                continue;
            }
            if (const auto area = shown_area(display, children[i])) {
                layout.frames_top_first.push_back(*area);
            }
        }
        XFree(children);
    }
    display.requests_failed();
    return layout;
}

std::optional<Rect> active_window_frame(CaptureDisplay& display) {
    Display* d = display.get();
    const auto active = long_property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (active.empty() || active.front() == 0) {
        return std::nullopt;
    }
    return frame_of_client(display, static_cast<Window>(active.front()));
}

}  // namespace zanfer::platform
