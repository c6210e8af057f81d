/*
 * Turns screen pixels into a named PNG in a temporary file, and picks the source those pixels come
 * from. Raw pixels enter at save_screenshot, which encodes them and hands the bytes to
 * save_screenshot_png; a picture that is already a PNG enters there directly. A failed step comes
 * back as a Capture with no file and a message.
 */
#include "platform/desktop/screen_capture.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/desktop/png_writer.h"
#include "platform/desktop/screen_image.h"

namespace zanfer::platform {

std::string screenshot_name(const std::tm& local_time) {
    std::array<char, 64> name{};
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 give 202501.
    std::snprintf(name.data(), name.size(), "screenshot-%04d%02d%02d-%02d%02d%02d.png", local_time.tm_year + 1900,
                  local_time.tm_mon + 1, local_time.tm_mday, local_time.tm_hour, local_time.tm_min, local_time.tm_sec);
    return name.data();
}

CaptureSource capture_source(std::string_view session_type, std::string_view wayland_display,
                             std::string_view x_display) {
    if (session_type == "wayland") {
        return CaptureSource::portal;
    }
    // An "x11" session type outweighs a set Wayland display; an empty or other type does not.
    if (session_type != "x11" && !wayland_display.empty()) {
        return CaptureSource::portal;
    }
    return x_display.empty() ? CaptureSource::none : CaptureSource::x11;
}

ImageView crop(const ImageView& image, const Rect& rect) {
    const Rect inside = intersection(rect, {0, 0, image.width, image.height});
    if (inside.empty() || image.pixels == nullptr) {
        return {};
    }
    // Nothing is copied, so the view is valid only while the source pixels live. Keeping the full
    // stride steps over the cut-off columns: with stride 1920, a crop at (10, 2) starts at element
    // 3850.
    return {image.pixels + static_cast<std::size_t>(inside.y) * image.stride + static_cast<std::size_t>(inside.x),
            inside.width, inside.height, image.stride};
}

Capture save_screenshot(const ImageView& image, const std::tm& now) {
    std::string error;
    const auto png = png_of_screen(image, error);
    if (!png) {
        return capture_failure(CaptureFailure::failed, "the PNG could not be made: " + error);
    }
    return save_screenshot_png(*png, now);
}

Capture save_screenshot_png(const std::string& png, const std::tm& now) {
    std::string error;
    std::shared_ptr<const TemporaryFile> file = TemporaryFile::write(screenshot_name(now), png, error);
    if (!file) {
        return capture_failure(CaptureFailure::failed, error);
    }
    return Capture{std::move(file), CaptureFailure::none, {}, {}};
}

}  // namespace zanfer::platform
