// The region overlay on X11: one override-redirect window over the whole root window, drawing the screen as it was
// read (dimmed, what would be taken bright, with its size beside it, and the hint at the top of the monitor under
// the pointer), with the pointer and the keyboard grabbed until the user has chosen. The two pictures live in
// pixmaps on the server, so a redraw is a few copies there; each is composed in a third pixmap first, so nothing
// flickers. Text is drawn with Xft, which finds a font with Japanese through fontconfig.
#include <poll.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/capture_geometry.h"
#include "platform/desktop/font_matching_fontconfig.h"
#include "platform/desktop/region_selection.h"

// After the program's own headers: Xlib's macros must not reach them.
#include "platform/desktop/capture_display_x11.h"

#include <X11/Xft/Xft.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

namespace zanfer::platform {
namespace {

// Nobody at the overlay for this long: it goes, as cancelled.
constexpr auto IDLE_LIMIT = std::chrono::minutes(10);
// How long the keyboard and pointer are tried for: a desktop's key binding holds the keyboard until its key is let go.
constexpr auto GRAB_PATIENCE = std::chrono::seconds(2);
constexpr unsigned long BORDER_COLOUR = 0x50B4FF;
constexpr int LABEL_PADDING = 4;

// The screen's pixels as an image in the visual's own layout, for XPutImage; the pixels stay the caller's.
XImage* image_for_visual(Display* display, const ImageView& view, std::vector<std::uint32_t>& converted) {
    // The returned image points at memory it does not own: the caller's pixels or `converted`.
    // That memory has to stay until the image has been sent, and `data` must be cleared before
    // XDestroyImage, which would free it.
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    const auto depth = static_cast<unsigned>(DefaultDepth(display, screen));
    // On such a visual a pixel value is the picture's own 0x00RRGGBB, so no conversion or copy is
    // needed.
    const bool native =
        depth == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    if (native) {
        // Xlib's image only reads these pixels (XPutImage), though its type is a plain char*.
        XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<std::uint32_t*>(view.pixels)),  // NOLINT
                                     static_cast<unsigned>(view.width), static_cast<unsigned>(view.height), 32,
                                     static_cast<int>(view.stride * 4));
        if (image != nullptr) {
            // XCreateImage assumes the server's byte order, but these pixels are in this
            // machine's. With the true order set, XPutImage swaps the bytes when the two differ.
            image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        }
        return image;
    }
    // Four bytes a pixel are enough for depths up to 32. The last argument of 0 below lets Xlib
    // work out the row length itself, which is shorter on a 16-bit visual. Calling again with the
    // same vector overwrites the previous image's pixels.
    converted.assign(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height), 0);
    XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0,
                                 reinterpret_cast<char*>(converted.data()),  // NOLINT(*-reinterpret-cast)
                                 static_cast<unsigned>(view.width), static_cast<unsigned>(view.height), 32, 0);
    if (image == nullptr) {
        return nullptr;
    }
    // Scales an 8-bit channel to the width of its mask and moves it into place. For a green mask
    // of 0x7E0 the shift is 5 and the largest value 63, so 128 becomes 128 * 63 / 255 = 31, placed
    // as 0x3E0.
    const auto scaled = [](std::uint32_t value, unsigned long mask) -> unsigned long {
        // An empty mask has no lowest set bit: the shift below would be by the full width of the
        // type, which is undefined.
        if (mask == 0) {
            return 0;
        }
        const int shift = std::countr_zero(mask);
        return ((value * (mask >> shift) / 255) << shift) & mask;
    };
    for (int y = 0; y < view.height; ++y) {
        for (int x = 0; x < view.width; ++x) {
            const std::uint32_t p =
                view.pixels[static_cast<std::size_t>(y) * view.stride + static_cast<std::size_t>(x)];
            XPutPixel(image, x, y,
                      scaled(p >> 16 & 0xFF, visual->red_mask) | scaled(p >> 8 & 0xFF, visual->green_mask) |
                          scaled(p & 0xFF, visual->blue_mask));
        }
    }
    return image;
}

// Used once: construct, open, then run if open succeeded. It borrows the display connection and
// makes its own server objects on it. Screen coordinates also serve as window and pixmap
// coordinates when drawing, which rests on screen_ starting at 0,0 as the root window does.
class Overlay {
  public:
    // Sends nothing to the server. The view refers to the caller's pixels, which are read while
    // open() uploads them.
    Overlay(CaptureDisplay& display, const ImageView& screen, const DesktopLayout& layout)
        : display_(display),
          d_(display.get()),
          screen_(layout.screen),
          selection_(layout.screen, layout.monitors, layout.frames_top_first, layout.pointer),
          picture_(screen) {}

    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
    Overlay(Overlay&&) = delete;
    Overlay& operator=(Overlay&&) = delete;

    // Also cleans up after an open that stopped half-way, hence the tests for what was really
    // made. The grabs end before their window goes; ending a grab that was never gained does
    // nothing.
    ~Overlay() {
        if (window_ != 0) {
            XUngrabKeyboard(d_, CurrentTime);
            XUngrabPointer(d_, CurrentTime);
            XDestroyWindow(d_, window_);
        }
        // Bound to back_, so it goes before the pixmaps are freed.
        if (draw_ != nullptr) {
            XftDrawDestroy(draw_);
        }
        if (font_ != nullptr) {
            XftFontClose(d_, font_);
        }
        if (colours_ready_) {
            const int screen = DefaultScreen(d_);
            XftColorFree(d_, DefaultVisual(d_, screen), DefaultColormap(d_, screen), &white_);
        }
        for (const Pixmap pixmap : {bright_, dim_, back_}) {
            if (pixmap != 0) {
                XFreePixmap(d_, pixmap);
            }
        }
        if (gc_ != nullptr) {
            XFreeGC(d_, gc_);
        }
        if (cursor_ != 0) {
            XFreeCursor(d_, cursor_);
        }
        // Gone from the screen before the caller goes on.
        XSync(d_, False);
    }

    bool open(std::string& error);
    std::optional<SelectionEnd> run(std::string& error);

  private:
    bool upload_pictures();
    void draw();
    void draw_label(const std::string& text, int x, int y);
    Rect label_box(const std::string& text, int x, int y) const;
    std::optional<SelectionEnd> handle(const XEvent& event);

    CaptureDisplay& display_;
    Display* d_;
    Rect screen_;
    RegionSelection selection_;
    // The caller's pixels, not a copy; after upload_pictures() the server's pixmaps are used
    // instead.
    ImageView picture_;
    Window window_ = 0;
    Pixmap bright_ = 0;
    Pixmap dim_ = 0;
    Pixmap back_ = 0;
    GC gc_ = nullptr;
    Cursor cursor_ = 0;
    XftFont* font_ = nullptr;
    XftDraw* draw_ = nullptr;
    XftColor white_{};
    // Whether white_ was allocated: draw_label() draws nothing without it, and the destructor
    // frees it only then.
    bool colours_ready_ = false;
    Rect drawn_;  // what the last draw covered beyond the dimmed picture: the bright part, its label and the hint
};

// Needs window_ and gc_. XPutImage has taken the pixels by the time it returns, so the local
// vectors can go at the end and redraws need no pixels from this side.
bool Overlay::upload_pictures() {
    const int screen = DefaultScreen(d_);
    const auto depth = static_cast<unsigned>(DefaultDepth(d_, screen));
    const auto width = static_cast<unsigned>(screen_.width);
    const auto height = static_cast<unsigned>(screen_.height);
    bright_ = XCreatePixmap(d_, window_, width, height, depth);
    dim_ = XCreatePixmap(d_, window_, width, height, depth);
    back_ = XCreatePixmap(d_, window_, width, height, depth);

    // Shared by both conversions: the first image is sent and destroyed before the second call
    // refills it.
    std::vector<std::uint32_t> converted;
    XImage* image = image_for_visual(d_, picture_, converted);
    if (image == nullptr) {
        return false;
    }
    XPutImage(d_, bright_, gc_, image, 0, 0, 0, 0, width, height);
    // Half as bright: each channel halved, in the same pass for all three.
    std::vector<std::uint32_t> dimmed(static_cast<std::size_t>(picture_.width) *
                                      static_cast<std::size_t>(picture_.height));
    for (int y = 0; y < picture_.height; ++y) {
        // The source stride may be larger than the width, while the dimmed copy is packed. The
        // mask stops a channel's lowest bit from landing in its neighbour: 0x00FF01 shifts to
        // 0x007F80, and masking leaves 0x007F00.
        const std::uint32_t* row = picture_.pixels + static_cast<std::size_t>(y) * picture_.stride;
        std::uint32_t* out = dimmed.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture_.width);
        for (int x = 0; x < picture_.width; ++x) {
            out[x] = (row[x] >> 1) & 0x7F7F7FU;
        }
    }
    image->data = nullptr;  // the pixels are not Xlib's to free
    XDestroyImage(image);
    const ImageView dim_view{dimmed.data(), picture_.width, picture_.height, static_cast<std::size_t>(picture_.width)};
    image = image_for_visual(d_, dim_view, converted);
    if (image == nullptr) {
        return false;
    }
    XPutImage(d_, dim_, gc_, image, 0, 0, 0, 0, width, height);
    // As above: `dimmed` or `converted` owns these pixels, so XDestroyImage must not free them.
    image->data = nullptr;
    XDestroyImage(image);
    // The server reports a refused request later, not through the call's return value:
    // XCreatePixmap hands out an id even when the pixmap cannot be made. So the errors are asked
    // for here, once everything has been sent.
    return !display_.requests_failed();
}

// The order matters: the window and graphics context come before the pixmaps, the back pixmap
// before the Xft drawing on it, and the mapped window before the grabs. On failure the destructor
// releases what was made.
bool Overlay::open(std::string& error) {
    const int screen = DefaultScreen(d_);
    const Window root = RootWindow(d_, screen);
    cursor_ = XCreateFontCursor(d_, XC_crosshair);
    XSetWindowAttributes attributes{};
    // Keeps the window manager from placing, resizing or decorating the window, so it lies exactly
    // over the screen.
    attributes.override_redirect = True;
    // With no background the server leaves the old contents when the window is mapped, so no blank
    // window flashes up before the first drawing.
    attributes.background_pixmap = None;
    attributes.cursor = cursor_;
    attributes.event_mask =
        ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | StructureNotifyMask;
    window_ = XCreateWindow(d_, root, screen_.x, screen_.y, static_cast<unsigned>(screen_.width),
                            static_cast<unsigned>(screen_.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixmap | CWCursor | CWEventMask, &attributes);
    gc_ = XCreateGC(d_, window_, 0, nullptr);
    // Window and context ids are given out before the server has accepted them, so failure shows
    // here and not in the ids.
    if (display_.requests_failed() || !upload_pictures()) {
        error = "the overlay could not be made";
        return false;
    }
    // The desktop's text scale, as Xft's resource gives it.
    double dpi = 96;
    if (const char* value = XGetDefault(d_, "Xft", "dpi")) {
        // atof gives 0 for text that is no number; the clamp turns that into 48 and also keeps
        // extreme settings from making the labels unusable.
        dpi = std::clamp(std::atof(value), 48.0, 480.0);
    }
    // 15 pixels at 96 dots per inch, in proportion otherwise: 192 gives 30, and the limits 48 and
    // 480 give 7 and 75. The language asks for a font that covers Japanese.
    const std::string pattern = "sans-serif:lang=ja:pixelsize=" + std::to_string(static_cast<int>(15 * dpi / 96));
    // Without the system's font matching the overlay still works, without its labels.
    if (font_matching_ready()) {
        font_ = XftFontOpenName(d_, screen, pattern.c_str());
    }
    // Text goes to the back pixmap, not the window, and so reaches the screen with the rest of the
    // composed picture.
    draw_ = XftDrawCreate(d_, back_, DefaultVisual(d_, screen), DefaultColormap(d_, screen));
    colours_ready_ =
        XftColorAllocName(d_, DefaultVisual(d_, screen), DefaultColormap(d_, screen), "white", &white_) != 0;

    // The grabs below fail on a window that is not yet viewable, so the map has to be confirmed
    // first. The wait takes only structure events and passes over those other than MapNotify; an
    // Expose stays queued for run().
    XMapRaised(d_, window_);
    XEvent event;
    XWindowEvent(d_, window_, StructureNotifyMask, &event);
    while (event.type != MapNotify) {
        XWindowEvent(d_, window_, StructureNotifyMask, &event);
    }
    const auto deadline = std::chrono::steady_clock::now() + GRAB_PATIENCE;
    bool pointer = false;
    bool keyboard = false;
    // Tries about every 20 milliseconds until both are held or the time is up. A grab once gained
    // is kept and not asked for again while the other is still missing.
    while (!(pointer && keyboard) && std::chrono::steady_clock::now() < deadline) {
        pointer = pointer || XGrabPointer(d_, window_, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                          GrabModeAsync, GrabModeAsync, window_, cursor_, CurrentTime) == GrabSuccess;
        keyboard =
            keyboard || XGrabKeyboard(d_, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
        if (!(pointer && keyboard)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!(pointer && keyboard)) {
        error = "another program holds the keyboard or the pointer";
        return false;
    }
    // The window has no contents of its own yet, so the first drawing has to cover all of it.
    drawn_ = screen_;
    draw();
    // The title comes last, when both grabs are held and the first picture has been drawn.
    XStoreName(d_, window_, OVERLAY_TITLE);
    XSync(d_, False);
    return true;
}

// An empty box when there is no font, which is how the labels drop out without further tests in
// draw(). The width is the text's advance, and the height comes from the font, so it is the same
// for any text: ascent 14, descent 4 and the padding make 26.
Rect Overlay::label_box(const std::string& text, int x, int y) const {
    if (font_ == nullptr) {
        return {};
    }
    XGlyphInfo extents{};
    XftTextExtentsUtf8(d_, font_, reinterpret_cast<const FcChar8*>(text.data()),  // NOLINT(*-reinterpret-cast)
                       static_cast<int>(text.size()), &extents);
    return {x, y, extents.xOff + 2 * LABEL_PADDING, font_->ascent + font_->descent + 2 * LABEL_PADDING};
}

// Xft places text by its baseline, hence the ascent: a box at y 10 with an ascent of 14 puts the
// baseline at 10 + 4 + 14 = 28.
void Overlay::draw_label(const std::string& text, int x, int y) {
    const Rect box = label_box(text, x, y);
    if (box.empty() || draw_ == nullptr || !colours_ready_) {
        return;
    }
    XSetForeground(d_, gc_, 0x202020);
    XFillRectangle(d_, back_, gc_, box.x, box.y, static_cast<unsigned>(box.width), static_cast<unsigned>(box.height));
    XftDrawStringUtf8(draw_, &white_, font_, box.x + LABEL_PADDING, box.y + LABEL_PADDING + font_->ascent,
                      reinterpret_cast<const FcChar8*>(text.data()),  // NOLINT(*-reinterpret-cast)
                      static_cast<int>(text.size()));
}

// Composes the changed area in the back pixmap (dimmed, bright part, border, labels) and copies it
// to the window in one go. The border and labels may reach outside the area in the back pixmap; a
// later draw first covers its own area with the dimmed picture, so leftovers do not show.
void Overlay::draw() {
    const Rect bright = selection_.highlighted();
    const std::string size = size_label(bright);
    const Rect size_extent = label_box(size, 0, 0);
    const Rect hint_extent = label_box(REGION_HINT, 0, 0);
    const OverlayLabels labels = place_labels(selection_, screen_, {size_extent.width, size_extent.height},
                                              {hint_extent.width, hint_extent.height});
    // The old drawn_ is needed here to wipe what the last drawing left, so it is replaced only on
    // the next line, by what the present state covers alone.
    const Rect area = overlay_damage(drawn_, bright, labels, screen_);
    drawn_ = overlay_damage({}, bright, labels, screen_);
    if (area.empty()) {
        return;
    }
    const auto w = static_cast<unsigned>(area.width);
    const auto h = static_cast<unsigned>(area.height);
    XCopyArea(d_, dim_, back_, gc_, area.x, area.y, w, h, area.x, area.y);
    const Rect lit = intersection(bright, area);
    if (!lit.empty()) {
        XCopyArea(d_, bright_, back_, gc_, lit.x, lit.y, static_cast<unsigned>(lit.width),
                  static_cast<unsigned>(lit.height), lit.x, lit.y);
    }
    if (!bright.empty()) {
        // The context's foreground is shared with the label boxes, so it is set before each of
        // these shapes; the copies do not use it.
        XSetForeground(d_, gc_, BORDER_COLOUR);
        XSetLineAttributes(d_, gc_, 2, LineSolid, CapButt, JoinMiter);
        XDrawRectangle(d_, back_, gc_, bright.x - 1, bright.y - 1, static_cast<unsigned>(bright.width + 1),
                       static_cast<unsigned>(bright.height + 1));
    }
    if (!labels.size.empty()) {
        draw_label(size, labels.size.x, labels.size.y);
    }
    draw_label(REGION_HINT, labels.hint.x, labels.hint.y);
    XCopyArea(d_, back_, window_, gc_, area.x, area.y, w, h, area.x, area.y);
    // Xlib buffers requests; this sends them now rather than at some later call.
    XFlush(d_);
}

// Updates the selection and draws nothing; run() draws after the queue is empty. Nothing means the
// user is still choosing.
std::optional<SelectionEnd> Overlay::handle(const XEvent& event) {
    switch (event.type) {
        // Counts the whole window as out of date, so several exposures in a row cost one full
        // drawing.
        case Expose:
            drawn_ = screen_;
            return std::nullopt;
        case MotionNotify:
            // Root coordinates are what the selection works in, so no conversion is needed.
            selection_.pointer_moved({event.xmotion.x_root, event.xmotion.y_root});
            return std::nullopt;
        case ButtonPress:
            if (event.xbutton.button == Button1) {
                selection_.left_pressed({event.xbutton.x_root, event.xbutton.y_root});
                return std::nullopt;
            }
            // The middle button and the wheel, which X reports as buttons too, are ignored.
            return event.xbutton.button == Button3 ? RegionSelection::right_pressed() : std::nullopt;
        case ButtonRelease:
            if (event.xbutton.button == Button1) {
                return selection_.left_released({event.xbutton.x_root, event.xbutton.y_root});
            }
            return std::nullopt;
        case KeyPress: {
            // XLookupKeysym wants a pointer it could write through, and the event is const. Index
            // 0 gives the key's symbol without modifiers, so holding Shift does not change which
            // key is recognised; Shift is read from the state instead.
            XKeyEvent key = event.xkey;
            const KeySym symbol = XLookupKeysym(&key, 0);
            const bool shift = (key.state & ShiftMask) != 0;
            std::optional<SelectionKey> which;
            switch (symbol) {
                case XK_Left:
                case XK_KP_Left:
                    which = SelectionKey::left;
                    break;
                case XK_Right:
                case XK_KP_Right:
                    which = SelectionKey::right;
                    break;
                case XK_Up:
                case XK_KP_Up:
                    which = SelectionKey::up;
                    break;
                case XK_Down:
                case XK_KP_Down:
                    which = SelectionKey::down;
                    break;
                case XK_Return:
                case XK_KP_Enter:
                    which = SelectionKey::enter;
                    break;
                case XK_Escape:
                    which = SelectionKey::escape;
                    break;
                default:
                    return std::nullopt;
            }
            const Point before = selection_.pointer();
            auto end = selection_.key_pressed(*which, shift);
            const Point after = selection_.pointer();
            // A key that ends the choice leaves the pointer alone. The warp below is relative to
            // the window, hence the subtraction, and comes back as a MotionNotify.
            if (!end && !(after == before)) {
                // The pointer goes where the key moved it, so the hand on the mouse carries on from there.
                XWarpPointer(d_, None, window_, 0, 0, 0, 0, after.x - screen_.x, after.y - screen_.y);
            }
            return end;
        }
        default:
            return std::nullopt;
    }
}

// Needs a successful open(). Returns the user's choice, an empty SelectionEnd when the idle limit
// passes, or nothing with `error` set when the connection fails.
std::optional<SelectionEnd> Overlay::run(std::string& error) {
    const int connection = ConnectionNumber(d_);
    auto idle_since = std::chrono::steady_clock::now();
    while (true) {
        // Every event that has come, then one drawing for all of them: a fast drag sends many.
        bool any = false;
        while (XPending(d_) > 0) {
            XEvent event;
            XNextEvent(d_, &event);
            any = true;
            // An end returns at once: events still queued are not handled, and nothing more is
            // drawn.
            if (auto end = handle(event)) {
                return end;
            }
        }
        // Any event counts as activity, even a key that does nothing. The loop then asks XPending
        // again before sleeping, because events that Xlib has already read into its own queue
        // would not wake poll().
        if (any) {
            idle_since = std::chrono::steady_clock::now();
            draw();
            continue;
        }
        const auto idle = std::chrono::steady_clock::now() - idle_since;
        if (idle >= IDLE_LIMIT) {
            return SelectionEnd{};
        }
        pollfd wait{connection, POLLIN, 0};
        // Sleeps until the limit but no longer than a second at a time, which also fits poll's
        // int. With 9 minutes 59.5 seconds idle it waits 500 milliseconds.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(IDLE_LIMIT - idle).count();
        // A signal only interrupts the wait: revents is still 0 then, and the loop goes round
        // again.
        if (poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000))) < 0 && errno != EINTR) {
            error = "the connection to the X server failed";
            return std::nullopt;
        }
        if ((wait.revents & (POLLERR | POLLHUP)) != 0) {
            error = "the X server closed the connection";
            return std::nullopt;
        }
    }
}

}  // namespace

std::optional<SelectionEnd> run_region_overlay(CaptureDisplay& display, const ImageView& screen,
                                               const DesktopLayout& layout, std::string& error) {
    // The view carries no position, so only the size can be compared. It has to match, because the
    // upload takes layout.screen's width and height out of an image made with the view's.
    if (screen.width != layout.screen.width || screen.height != layout.screen.height) {
        error = "the screen changed its size while it was read";
        return std::nullopt;
    }
    // Destroyed before the caller gets the result, and its destructor waits for the server: by
    // then the window is gone and the grabs are released.
    Overlay overlay(display, screen, layout);
    if (!overlay.open(error)) {
        return std::nullopt;
    }
    return overlay.run(error);
}

}  // namespace zanfer::platform
