// What the Windows capture's two files share: the virtual screen read into a DIB section, what is known of the
// desktop (monitors, windows' frames), and the region overlay. Coordinates are the virtual screen's, in physical
// pixels: the capture's thread is per-monitor DPI aware while it runs.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/capture_geometry.h"
#include "platform/desktop/region_selection.h"
#include "platform/desktop/screen_image.h"

namespace zanfer::platform {

// A part of the virtual screen copied through GDI (BitBlt with CAPTUREBLT, so that layered windows are in it) into
// a top-down 32-bit DIB section, whose pixels are 0x00RRGGBB.
class ScreenBitmap {
  public:
    static std::unique_ptr<ScreenBitmap> take(const Rect& area, std::string& error);
    ScreenBitmap(const ScreenBitmap&) = delete;
    ScreenBitmap& operator=(const ScreenBitmap&) = delete;
    ScreenBitmap(ScreenBitmap&&) = delete;
    ScreenBitmap& operator=(ScreenBitmap&&) = delete;
    ~ScreenBitmap();

    ImageView view() const { return view_; }
    HBITMAP bitmap() const { return bitmap_; }
    const Rect& area() const { return area_; }

  private:
    ScreenBitmap() = default;
    HBITMAP bitmap_ = nullptr;
    ImageView view_;
    Rect area_;
};

struct DesktopLayout {
    Rect screen;  // the virtual screen
    std::vector<Rect> monitors;
    std::vector<Rect> frames_top_first;
    Point pointer;
};
DesktopLayout desktop_layout();
// The frame of the foreground window, as DWM draws it.
std::optional<Rect> foreground_window_frame();

// The overlay: a topmost layered window over the virtual screen showing `screen` (dimmed, the selection bright)
// until the user has chosen. Nothing, with the reason in `error`, when it could not open.
std::optional<SelectionEnd> run_region_overlay(const ScreenBitmap& screen, const DesktopLayout& layout,
                                               std::string& error);

}  // namespace zanfer::platform
