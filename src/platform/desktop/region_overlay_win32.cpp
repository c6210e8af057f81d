// The region overlay on Windows: a topmost layered window over the virtual screen, on the capture's own thread with
// its own message loop, painting the screen as it was read (dimmed, what would be taken bright, with its size
// beside it, and the hint at the top of the monitor under the pointer) through GDI. Each paint is composed in a
// bitmap first, so nothing flickers.
#include <windows.h>
#include <windowsx.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/capture_desktop_win32.h"
#include "platform/desktop/region_selection.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {
namespace {

constexpr const wchar_t* OVERLAY_CLASS = L"ZanferCaptureOverlay";
// Timer ids belong to a window, so setting this id again restarts the same countdown instead of
// adding a second one.
constexpr UINT_PTR IDLE_TIMER = 1;
// Nobody at the overlay for this long: it goes, as cancelled.
constexpr UINT IDLE_LIMIT_MS = 10U * 60U * 1000U;
// A COLORREF keeps red in its lowest byte, unlike the picture's 0x00RRGGBB pixels, so the value
// has to come from the RGB macro.
constexpr COLORREF BORDER_COLOUR = RGB(0x50, 0xB4, 0xFF);
constexpr int LABEL_PADDING = 4;

// Used once: construct, then open, then run if open succeeded, all on one thread, because a
// window's messages come to the thread that made it. The window stores a pointer to this object,
// so it can be neither copied nor moved.
class Overlay {
  public:
    // Makes no system objects, so it has nothing to fail at. The bitmap is kept by reference and
    // has to outlive the overlay.
    Overlay(const ScreenBitmap& screen, const DesktopLayout& layout)
        : screen_(layout.screen),
          selection_(layout.screen, layout.monitors, layout.frames_top_first, layout.pointer),
          picture_(screen) {}
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
    Overlay(Overlay&&) = delete;
    Overlay& operator=(Overlay&&) = delete;
    // Also cleans up after an open that stopped half-way, hence the null tests. The window goes
    // first, while its message handler still has a whole object. The device contexts go before the
    // bitmaps and the font, because GDI objects must not be deleted while selected into one. The
    // bright picture's bitmap belongs to the caller and is left alone.
    ~Overlay() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
        for (HDC dc : {bright_dc_, dim_dc_, back_dc_}) {
            if (dc != nullptr) {
                DeleteDC(dc);
            }
        }
        for (HBITMAP bitmap : {dim_, back_}) {
            if (bitmap != nullptr) {
                DeleteObject(bitmap);
            }
        }
        if (font_ != nullptr) {
            DeleteObject(font_);
        }
    }

    bool open(std::string& error);
    std::optional<SelectionEnd> run();

  private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void take_keyboard();
    LRESULT handle(UINT message, WPARAM wparam, LPARAM lparam);
    // Client coordinates to screen coordinates. The macros keep the sign, which positions left of
    // or above the window need. With the virtual screen starting at x = -1920, client x 100 is
    // screen x -1820.
    Point at(LPARAM lparam) const { return {screen_.x + GET_X_LPARAM(lparam), screen_.y + GET_Y_LPARAM(lparam)}; }
    void changed();
    void paint(HDC target, const RECT& area);
    Rect text_box(const std::wstring& text) const;
    void draw_label(const std::wstring& text, const Rect& box);
    OverlayLabels labels() const;

    Rect screen_;
    RegionSelection selection_;
    const ScreenBitmap& picture_;
    HWND window_ = nullptr;
    HDC bright_dc_ = nullptr;
    HDC dim_dc_ = nullptr;
    HDC back_dc_ = nullptr;
    HBITMAP dim_ = nullptr;
    HBITMAP back_ = nullptr;
    HFONT font_ = nullptr;
    std::wstring hint_ = utf8_to_utf16(REGION_HINT);
    // What the last paint showed beyond the dimmed picture, in screen coordinates; changed() needs
    // it to wipe the old state.
    Rect drawn_;
    // Empty while the user is still choosing; handle() fills it and that ends the loop in run().
    std::optional<SelectionEnd> end_;
};

// On failure it returns at once and leaves whatever was made so far to the destructor.
bool Overlay::open(std::string& error) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor =
        LoadCursorW(nullptr, MAKEINTRESOURCEW(32515));  // IDC_CROSS, which the narrow headers give as char*
    window_class.lpszClassName = OVERLAY_CLASS;
    // Registered once per process; a second registration fails harmlessly.
    RegisterClassExW(&window_class);

    HDC screen = GetDC(nullptr);
    const int width = screen_.width;
    const int height = screen_.height;
    bright_dc_ = CreateCompatibleDC(screen);
    dim_dc_ = CreateCompatibleDC(screen);
    back_dc_ = CreateCompatibleDC(screen);
    // Made from the screen's context, not from back_dc_: a new memory context holds a monochrome
    // bitmap, and one compatible with it would be monochrome too.
    back_ = CreateCompatibleBitmap(screen, width, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, the order in which the loop below writes. Rows of
    // 32-bit pixels need no padding, so a row is exactly `width` values long.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dim_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Turns the font's 11 points into pixels: at 96 dots per inch, 11 * 96 / 72 rounds to 15. The
    // font takes it negated, which asks for that character height without the internal leading.
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (bright_dc_ == nullptr || dim_dc_ == nullptr || back_dc_ == nullptr || back_ == nullptr || dim_ == nullptr) {
        error = "the overlay's bitmaps could not be made";
        return false;
    }
    // Half as bright: each channel halved, in the same pass for all three.
    const ImageView view = picture_.view();
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < view.height; ++y) {
        // The stride counts pixels, not bytes, and may be larger than the width, while the output
        // rows are packed. The mask drops the bit that the shift carries from one channel into the
        // next: 0xFF8041 shifts to 0x7FC020 and is masked to 0x7F4020, half of each channel.
        const std::uint32_t* row = view.pixels + static_cast<std::size_t>(y) * view.stride;
        for (int x = 0; x < view.width; ++x) {
            out[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                (row[x] >> 1) & 0x7F7F7FU;
        }
    }
    // From here on paint() can copy from the two pictures into the back bitmap. A bitmap can be
    // selected into one context at a time, so the caller's must not be selected elsewhere now.
    SelectObject(bright_dc_, picture_.bitmap());
    SelectObject(dim_dc_, dim_);
    SelectObject(back_dc_, back_);
    // A Japanese face; the character set lets GDI pick another Japanese one where it is missing.
    font_ = CreateFontW(-MulDiv(11, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Yu Gothic UI");
    // Has to come before any label is measured: text_box() measures with the font selected here.
    SelectObject(back_dc_, font_);
    // Without this, text would be drawn on boxes of the context's background colour instead of on
    // the label's own fill.
    SetBkMode(back_dc_, TRANSPARENT);
    SetTextColor(back_dc_, RGB(255, 255, 255));

    // The last argument reaches procedure() in WM_NCCREATE. window_ stays null until this call
    // returns, so messages sent during creation get the default handling.
    window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_LAYERED, OVERLAY_CLASS, L"", WS_POPUP, screen_.x,
                              screen_.y, width, height, nullptr, nullptr, instance, this);
    if (window_ == nullptr) {
        error = "the overlay window could not be made";
        return false;
    }
    // A layered window does not appear until its attributes are set; 255 makes it fully opaque.
    SetLayeredWindowAttributes(window_, 0, 255, LWA_ALPHA);
    // Nothing is painted yet, so the whole window counts as out of date.
    drawn_ = screen_;
    ShowWindow(window_, SW_SHOW);
    take_keyboard();
    SetTimer(window_, IDLE_TIMER, IDLE_LIMIT_MS, nullptr);
    // The title comes last, when the window is shown, has asked for the keyboard and has its idle
    // timer running.
    SetWindowTextW(window_, utf8_to_utf16(OVERLAY_TITLE).c_str());
    return true;
}

// The keys go to the foreground window, which Windows lets only the foreground's own input thread change: this
// thread borrows that thread's input state for the change. (The window that asked for the picture has just
// hidden itself, so another program's window is in front by now.)
void Overlay::take_keyboard() {
    HWND front = GetForegroundWindow();
    // With no foreground window the thread id stays 0 and nothing is attached. Attaching a thread
    // to itself is skipped as well, since that call fails.
    const DWORD front_thread = front != nullptr ? GetWindowThreadProcessId(front, nullptr) : 0;
    const DWORD own_thread = GetCurrentThreadId();
    const bool attached =
        front_thread != 0 && front_thread != own_thread && AttachThreadInput(front_thread, own_thread, TRUE) != 0;
    BringWindowToTop(window_);
    SetForegroundWindow(window_);
    SetActiveWindow(window_);
    SetFocus(window_);
    // Detached only if it was attached: shared input state would otherwise tie the two threads'
    // focus and key state together for as long as the overlay is open.
    if (attached) {
        AttachThreadInput(front_thread, own_thread, FALSE);
    }
}

// Windows calls a plain function, so the object is found through the pointer stored in the
// window's user data.
LRESULT CALLBACK Overlay::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* overlay = reinterpret_cast<Overlay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Some messages arrive before WM_NCCREATE has stored the pointer, others before open() has set
    // window_, which handle() relies on.
    if (overlay == nullptr || overlay->window_ != window) {
        return DefWindowProcW(window, message, wparam, lparam);
    }
    return overlay->handle(message, wparam, lparam);
}

// Input goes to the selection, and then one of two things happens: an end is stored for run() to
// find, or the idle time starts again and the changed part is invalidated. Cases that return early
// do neither.
LRESULT Overlay::handle(UINT message, WPARAM wparam, LPARAM lparam) {
    std::optional<SelectionEnd> end;
    switch (message) {
        case WM_MOUSEMOVE:
            selection_.pointer_moved(at(lparam));
            break;
        case WM_LBUTTONDOWN:
            // With the mouse captured, the release of this drag comes here whatever window is
            // under the pointer.
            SetCapture(window_);
            selection_.left_pressed(at(lparam));
            break;
        case WM_LBUTTONUP:
            ReleaseCapture();
            end = selection_.left_released(at(lparam));
            break;
        case WM_RBUTTONDOWN:
            end = RegionSelection::right_pressed();
            break;
        case WM_KEYDOWN: {
            // The high bit says whether Shift was down when this key message was queued, not
            // whether it is down now.
            const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            std::optional<SelectionKey> key;
            switch (wparam) {
                case VK_LEFT:
                    key = SelectionKey::left;
                    break;
                case VK_RIGHT:
                    key = SelectionKey::right;
                    break;
                case VK_UP:
                    key = SelectionKey::up;
                    break;
                case VK_DOWN:
                    key = SelectionKey::down;
                    break;
                case VK_RETURN:
                    key = SelectionKey::enter;
                    break;
                case VK_ESCAPE:
                    key = SelectionKey::escape;
                    break;
                default:
                    // Other keys do nothing, and do not restart the idle time either.
                    return 0;
            }
            const Point before = selection_.pointer();
            end = selection_.key_pressed(*key, shift);
            const Point after = selection_.pointer();
            // A key that ends the choice leaves the mouse where it is.
            if (!end && !(after == before)) {
                // The pointer goes where the key moved it, so the hand on the mouse carries on from there.
                SetCursorPos(after.x, after.y);
            }
            break;
        }
        case WM_TIMER:
            // An empty SelectionEnd stands for a cancelled choice, here and for WM_CLOSE.
            if (wparam == IDLE_TIMER) {
                end = SelectionEnd{};
            }
            break;
        case WM_ERASEBKGND:
            // Claims the background is erased: paint() covers the whole area it is given, and
            // erasing first would flicker.
            return 1;
        // Returns directly, because a repaint is not a sign of the user and must not restart the
        // idle time. BeginPaint also marks the area as valid; without it WM_PAINT would keep
        // coming.
        case WM_PAINT: {
            PAINTSTRUCT paint_info{};
            HDC target = BeginPaint(window_, &paint_info);
            this->paint(target, paint_info.rcPaint);
            EndPaint(window_, &paint_info);
            return 0;
        }
        // The default handling would destroy the window here; instead the loop ends and the
        // destructor does it.
        case WM_CLOSE:
            end = SelectionEnd{};
            break;
        default:
            return DefWindowProcW(window_, message, wparam, lparam);
    }
    if (end) {
        end_ = end;
        return 0;
    }
    if (message != WM_TIMER) {
        KillTimer(window_, IDLE_TIMER);
        SetTimer(window_, IDLE_TIMER, IDLE_LIMIT_MS, nullptr);
    }
    changed();
    return 0;
}

// Measures without drawing and adds the padding on both sides: text of 60 by 20 pixels gives a box
// of 68 by 28. Position is left at 0,0 for place_labels to choose.
Rect Overlay::text_box(const std::wstring& text) const {
    RECT measured{0, 0, 0, 0};
    DrawTextW(back_dc_, text.c_str(), static_cast<int>(text.size()), &measured,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return {0, 0, measured.right + 2 * LABEL_PADDING, measured.bottom + 2 * LABEL_PADDING};
}

OverlayLabels Overlay::labels() const {
    const Rect size = text_box(utf8_to_utf16(size_label(selection_.highlighted())));
    const Rect hint = text_box(hint_);
    return place_labels(selection_, screen_, {size.width, size.height}, {hint.width, hint.height});
}

// Invalidates the old state together with the new one and leaves drawn_ as it is, since nothing is
// painted yet. Several changes before one paint therefore add up in the window's update region.
void Overlay::changed() {
    const Rect bright = selection_.highlighted();
    const Rect area = overlay_damage(drawn_, bright, labels(), screen_);
    if (area.empty()) {
        return;
    }
    // Back to client coordinates: with the screen starting at x = -1920, an area at x -1800 begins
    // at 120.
    const RECT client{area.x - screen_.x, area.y - screen_.y, area.x - screen_.x + area.width,
                      area.y - screen_.y + area.height};
    InvalidateRect(window_, &client, FALSE);
}

// Takes the box in screen coordinates and draws into the back bitmap; paint() copies it to the
// window.
void Overlay::draw_label(const std::wstring& text, const Rect& box) {
    HBRUSH background = CreateSolidBrush(RGB(0x20, 0x20, 0x20));
    const RECT fill{box.x - screen_.x, box.y - screen_.y, box.x - screen_.x + box.width,
                    box.y - screen_.y + box.height};
    FillRect(back_dc_, &fill, background);
    DeleteObject(background);
    RECT text_area{fill.left + LABEL_PADDING, fill.top + LABEL_PADDING, fill.right, fill.bottom};
    DrawTextW(back_dc_, text.c_str(), static_cast<int>(text.size()), &text_area, DT_SINGLELINE | DT_NOPREFIX);
}

// Composes in layers: dimmed picture, bright part, border, labels, then one copy to the window.
// `area` is in client coordinates, while the selection and labels are in screen coordinates.
// Border and labels may spill outside `area` in the back bitmap; that does no harm, as a later
// paint starts by covering its own area with the dimmed picture.
void Overlay::paint(HDC target, const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    // The whole picture's current state, so that the next change knows what is on the screen.
    const Rect bright = selection_.highlighted();
    const OverlayLabels placed = labels();
    drawn_ = overlay_damage({}, bright, placed, screen_);
    BitBlt(back_dc_, area.left, area.top, width, height, dim_dc_, area.left, area.top, SRCCOPY);
    const Rect lit = intersection(bright, {screen_.x + area.left, screen_.y + area.top, width, height});
    if (!lit.empty()) {
        BitBlt(back_dc_, lit.x - screen_.x, lit.y - screen_.y, lit.width, lit.height, bright_dc_, lit.x - screen_.x,
               lit.y - screen_.y, SRCCOPY);
    }
    if (!bright.empty()) {
        HBRUSH border = CreateSolidBrush(BORDER_COLOUR);
        // FrameRect draws one pixel thick, so two frames make the border, both outside the
        // selection. For x 100 and width 50 (columns 100 to 149) they use columns 99 and 150, then
        // 98 and 151.
        for (int inset = 1; inset <= 2; ++inset) {
            const RECT edge{bright.x - screen_.x - inset, bright.y - screen_.y - inset,
                            bright.x - screen_.x + bright.width + inset, bright.y - screen_.y + bright.height + inset};
            FrameRect(back_dc_, &edge, border);
        }
        DeleteObject(border);
    }
    if (!placed.size.empty()) {
        draw_label(utf8_to_utf16(size_label(bright)), placed.size);
    }
    draw_label(hint_, placed.hint);
    BitBlt(target, area.left, area.top, width, height, back_dc_, area.left, area.top, SRCCOPY);
}

// Needs a successful open(). Dispatching a message leads through procedure() to handle(), which
// sets end_.
std::optional<SelectionEnd> Overlay::run() {
    MSG message{};
    while (!end_) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; both count as cancelled, so the loop cannot spin on a
        // failing call.
        if (got <= 0) {
            return SelectionEnd{};
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return end_;
}

}  // namespace

// Nothing, with `error` set, means the overlay could not be shown; a cancelled choice is a
// SelectionEnd. The overlay's window is destroyed before the caller gets the result.
std::optional<SelectionEnd> run_region_overlay(const ScreenBitmap& screen, const DesktopLayout& layout,
                                               std::string& error) {
    // Position and size both have to match: the overlay takes the bitmap's top left pixel to be
    // the corner of layout.screen, and the dimmed copy is allocated by the layout's size.
    if (!(screen.area() == layout.screen)) {
        error = "the screen changed its size while it was read";
        return std::nullopt;
    }
    Overlay overlay(screen, layout);
    if (!overlay.open(error)) {
        return std::nullopt;
    }
    return overlay.run();
}

}  // namespace zanfer::platform
