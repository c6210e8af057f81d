// A screenshot of the Windows desktop, read through GDI: the monitor or the window straight away, a region through
// the overlay over the virtual screen as it was read. The thread is made per-monitor DPI aware for the capture
// (the program's manifest already asks for it), so every monitor is read at its own pixels whatever its scale.
#include <windows.h>

#include <dwmapi.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/clipboard/contents.h"
#include "platform/desktop/capture_desktop_win32.h"
#include "platform/desktop/screen_capture.h"
#include "platform/desktop/screen_image.h"

namespace zanfer::platform {
namespace {

// SetThreadDpiAwarenessContext came with Windows 10 1607: looked up, so the program still starts on older ones.
class PerMonitorAwareness {
  public:
    PerMonitorAwareness() {
        using Setter = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            set_ =
                reinterpret_cast<Setter>(reinterpret_cast<void*>(GetProcAddress(user, "SetThreadDpiAwarenessContext")));
        }
        if (set_ != nullptr) {
            before_ = set_(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        }
    }
    PerMonitorAwareness(const PerMonitorAwareness&) = delete;
    PerMonitorAwareness& operator=(const PerMonitorAwareness&) = delete;
    PerMonitorAwareness(PerMonitorAwareness&&) = delete;
    PerMonitorAwareness& operator=(PerMonitorAwareness&&) = delete;
    ~PerMonitorAwareness() {
        if (set_ != nullptr && before_ != nullptr) {
            set_(before_);
        }
    }

  private:
    DPI_AWARENESS_CONTEXT(WINAPI* set_)(DPI_AWARENESS_CONTEXT) = nullptr;
    DPI_AWARENESS_CONTEXT before_ = nullptr;
};

Rect rect_of(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// The frame DWM draws, without the invisible borders Windows 10 and later give a window to size it by; the window's
// own rectangle where DWM says nothing.
std::optional<Rect> frame_of_window(HWND window) {
    RECT bounds{};
    if (DwmGetWindowAttribute(window, DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof(bounds)) != S_OK &&
        GetWindowRect(window, &bounds) == 0) {
        return std::nullopt;
    }
    const Rect frame = rect_of(bounds);
    return frame.empty() ? std::nullopt : std::optional<Rect>(frame);
}

// A window the user sees: shown, not minimized, not hidden by DWM (another virtual desktop, a suspended app), and not
// the desktop's own background.
bool seen(HWND window) {
    if (IsWindowVisible(window) == 0 || IsIconic(window) != 0) {
        return false;
    }
    DWORD cloaked = 0;
    if (DwmGetWindowAttribute(window, DWMWA_CLOAKED, &cloaked, sizeof(cloaked)) == S_OK && cloaked != 0) {
        return false;
    }
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return std::wstring_view(name) != L"Progman" && std::wstring_view(name) != L"WorkerW";
}

BOOL CALLBACK add_monitor(HMONITOR /*monitor*/, HDC /*dc*/, LPRECT area, LPARAM data) {
    reinterpret_cast<std::vector<Rect>*>(data)->push_back(rect_of(*area));
    return TRUE;
}

// EnumWindows lists the top-level windows topmost first.
BOOL CALLBACK add_window(HWND window, LPARAM data) {
    if (seen(window)) {
        if (const auto frame = frame_of_window(window)) {
            reinterpret_cast<std::vector<Rect>*>(data)->push_back(*frame);
        }
    }
    return TRUE;
}

Capture save_area(const Rect& area) {
    std::string error;
    const auto bitmap = ScreenBitmap::take(area, error);
    if (!bitmap) {
        return capture_failure(CaptureFailure::failed, error);
    }
    return save_screenshot(bitmap->view(), local_time_now());
}

}  // namespace

std::unique_ptr<ScreenBitmap> ScreenBitmap::take(const Rect& area, std::string& error) {
    if (area.empty()) {
        error = "the screen has no pixels";
        return nullptr;
    }
    auto taken = std::unique_ptr<ScreenBitmap>(new ScreenBitmap());
    taken->area_ = area;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = area.width;
    info.bmiHeader.biHeight = -area.height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    taken->bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(screen);
    bool copied = false;
    if (taken->bitmap_ != nullptr && memory != nullptr) {
        HGDIOBJ before = SelectObject(memory, taken->bitmap_);
        copied = BitBlt(memory, 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY | CAPTUREBLT) != 0;
        SelectObject(memory, before);
        GdiFlush();
    }
    if (memory != nullptr) {
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    if (!copied) {
        error = "the screen could not be copied (GDI)";
        return nullptr;
    }
    taken->view_ = {static_cast<const std::uint32_t*>(bits), area.width, area.height,
                    static_cast<std::size_t>(area.width)};
    return taken;
}

ScreenBitmap::~ScreenBitmap() {
    if (bitmap_ != nullptr) {
        DeleteObject(bitmap_);
    }
}

DesktopLayout desktop_layout() {
    DesktopLayout layout;
    layout.screen = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&layout.monitors));
    if (layout.monitors.empty()) {
        layout.monitors.push_back(layout.screen);
    }
    POINT pointer{};
    if (GetCursorPos(&pointer) != 0) {
        layout.pointer = {pointer.x, pointer.y};
    }
    EnumWindows(add_window, reinterpret_cast<LPARAM>(&layout.frames_top_first));
    return layout;
}

std::optional<Rect> foreground_window_frame() {
    HWND window = GetForegroundWindow();
    if (window == nullptr || !seen(window)) {
        return std::nullopt;
    }
    return frame_of_window(window);
}

Capture capture_screen(CaptureMode mode, const CaptureOptions& options) {
    const PerMonitorAwareness aware;
    if (options.settle.count() > 0) {
        std::this_thread::sleep_for(options.settle);
    }
    const DesktopLayout layout = desktop_layout();
    if (layout.screen.empty()) {
        return capture_failure(CaptureFailure::no_screen);
    }
    switch (mode) {
        case CaptureMode::screen:
            return save_area(intersection(*monitor_at(layout.monitors, layout.pointer), layout.screen));
        case CaptureMode::all_screens:
            return save_area(intersection(bounding_box(layout.monitors), layout.screen));
        case CaptureMode::window: {
            const auto frame = foreground_window_frame();
            const Rect area = frame ? intersection(*frame, layout.screen) : Rect{};
            if (area.empty()) {
                return capture_failure(CaptureFailure::failed, "no window is active");
            }
            return save_area(area);
        }
        case CaptureMode::region:
            break;
    }
    std::string error;
    const auto bitmap = ScreenBitmap::take(layout.screen, error);
    if (!bitmap) {
        return capture_failure(CaptureFailure::failed, error);
    }
    const auto end = run_region_overlay(*bitmap, layout, error);
    if (!end) {
        return capture_failure(CaptureFailure::failed, error);
    }
    if (!end->taken || end->taken->empty()) {
        return capture_failure(CaptureFailure::cancelled);
    }
    // The overlay speaks the virtual screen's coordinates; the bitmap's start at its top-left corner.
    const Rect taken{end->taken->x - layout.screen.x, end->taken->y - layout.screen.y, end->taken->width,
                     end->taken->height};
    return save_screenshot(crop(bitmap->view(), taken), local_time_now());
}

}  // namespace zanfer::platform
