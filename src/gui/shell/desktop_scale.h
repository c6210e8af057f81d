// The scale a Linux desktop asks its programs to draw at, worked out from what it says: the environment's toolkit
// scales, the X server's resources (where GNOME, KDE and Xfce put their text scaling as Xft.dpi) and the screen's
// physical size. Pure, so the rules are tested without a display; the SDL shell gathers the inputs.
#pragma once

#include <optional>
#include <string_view>

namespace zanfer::gui {

// What the desktop says, each absent where it says nothing.
struct DesktopScaleInputs {
    std::optional<std::string_view> gdk_scale;        // the GDK_SCALE environment variable
    std::optional<std::string_view> qt_scale_factor;  // the QT_SCALE_FACTOR environment variable
    std::optional<std::string_view> resources;        // the root window's RESOURCE_MANAGER text
    std::optional<float> screen_dpi;                  // horizontal DPI from the screen's physical size
};

// The DPI that points are laid out for at scale 1.
constexpr float REFERENCE_DPI = 96.0F;
// The scale stays within these: below 1 Japanese text loses its strokes, and above 4 a value is a mistake
// (a window four times 1100 × 640 points already fills an 8K screen).
constexpr float MIN_DESKTOP_SCALE = 1.0F;
constexpr float MAX_DESKTOP_SCALE = 4.0F;

// The value of the Xft.dpi resource in a resource text ("name:\tvalue" lines, as xrdb writes them), if it is set
// to a positive number.
std::optional<float> xft_dpi(std::string_view resources);

// The scale, first of:
//  1. GDK_SCALE, a whole number, as GTK reads it: the user's own choice for this session's programs;
//  2. QT_SCALE_FACTOR, any positive number, likewise for Qt's;
//  3. Xft.dpi ÷ 96: the desktop's own scaling (the setting that GNOME, KDE and Xfce write there);
//  4. the screen's DPI ÷ 96 in whole quarter steps: SDL derives it from the physical size the screen reports,
//     which is only roughly right, so an ordinary screen of 100 to 119 dpi stays at 1;
//  5. otherwise 1.
// Values that do not parse are skipped, and the result is kept between MIN_DESKTOP_SCALE and MAX_DESKTOP_SCALE.
float desktop_scale(const DesktopScaleInputs& inputs);

}  // namespace zanfer::gui
