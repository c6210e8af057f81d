// The screenshot's pure part: which monitor and which window are under the pointer, the overlay's answers to the
// mouse and the keys, where its labels go, the picture's name, the session's source, and the PNG read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/capture_geometry.h"
#include "platform/desktop/png_writer.h"
#include "platform/desktop/region_selection.h"
#include "platform/desktop/screen_capture.h"
#include "platform/desktop/screen_image.h"

#include <png.h>

namespace zanfer::platform {
namespace {

// Two monitors side by side, the right one shorter and lower: a gap under the left one's right neighbour.
const Rect LEFT{0, 0, 1920, 1080};
const Rect RIGHT{1920, 200, 1280, 720};
const Rect DESKTOP{0, 0, 3200, 1080};
const std::vector<Rect> MONITORS{LEFT, RIGHT};

TEST(CaptureGeometry, TheMonitorUnderThePointerOrTheNearest) {
    struct Case {
        Point pointer;
        std::optional<Rect> monitor;
    };
    const Case cases[] = {
        {{10, 10}, LEFT},      {{1919, 1079}, LEFT},
        {{1920, 200}, RIGHT},  {{3000, 50}, RIGHT},  // above the right monitor, in the desktop's gap
        {{2500, 1000}, RIGHT},                       // under it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(monitor_at(MONITORS, c.pointer), c.monitor) << c.pointer.x << "," << c.pointer.y;
    }
    EXPECT_EQ(monitor_at({}, {0, 0}), std::nullopt);
}

TEST(CaptureGeometry, TheTopmostWindowAndItsFrame) {
    const std::vector<Rect> frames{{100, 100, 200, 200}, {0, 0, 1000, 1000}};
    EXPECT_EQ(window_at(frames, {150, 150}), (Rect{100, 100, 200, 200}));
    EXPECT_EQ(window_at(frames, {50, 50}), (Rect{0, 0, 1000, 1000}));
    EXPECT_EQ(window_at(frames, {2000, 50}), std::nullopt);
    // Openbox's decorations around a 300 × 300 window; a client-side shadow of 20 pixels inside another's area.
    EXPECT_EQ(frame_of({1201, 122, 300, 300}, {1, 1, 22, 5}), (Rect{1200, 100, 302, 327}));
    EXPECT_EQ(frame_of({0, 0, 840, 640}, {}, {20, 20, 20, 20}), (Rect{20, 20, 800, 600}));
    EXPECT_EQ(intersection({0, 0, 10, 10}, {10, 0, 5, 5}), Rect{});
    EXPECT_EQ(bounding_box(MONITORS), DESKTOP);
}

// The desktop of the overlay's cases: a window on the left monitor, the pointer at its middle.
RegionSelection selection_at(Point pointer) {
    return RegionSelection(DESKTOP, MONITORS, {{100, 100, 400, 300}}, pointer);
}

TEST(RegionSelection, ADragTakesItsRectangleWithBothCornersPixels) {
    RegionSelection selection = selection_at({10, 10});
    selection.left_pressed({10, 10});
    selection.pointer_moved({19, 19});
    EXPECT_TRUE(selection.dragging());
    EXPECT_EQ(selection.highlighted(), (Rect{10, 10, 10, 10}));
    const auto end = selection.left_released({19, 19});
    ASSERT_TRUE(end && end->taken);
    EXPECT_EQ(*end->taken, (Rect{10, 10, 10, 10}));
    // Dragged up and left, and past the desktop's edge: the same kind of rectangle, kept on the desktop.
    selection.left_pressed({30, 30});
    selection.pointer_moved({-50, -50});
    EXPECT_EQ(*selection.left_released({-50, -50})->taken, (Rect{0, 0, 31, 31}));
}

TEST(RegionSelection, AClickTakesTheWindowUnderThePointerOrTheMonitor) {
    struct Case {
        Point press;
        Point release;
        Rect taken;
    };
    const Case cases[] = {
        {{200, 200}, {200, 200}, {100, 100, 400, 300}},
        {{200, 200}, {203, 197}, {100, 100, 400, 300}},  // a hand's wobble is still a click
        {{1000, 900}, {1000, 900}, LEFT},                // the bare desktop
        {{2500, 500}, {2500, 500}, RIGHT},
    };
    for (const Case& c : cases) {
        RegionSelection selection = selection_at(c.press);
        selection.left_pressed(c.press);
        selection.pointer_moved(c.release);
        EXPECT_FALSE(selection.dragging());
        const auto end = selection.left_released(c.release);
        ASSERT_TRUE(end && end->taken);
        EXPECT_EQ(*end->taken, c.taken) << c.press.x << "," << c.press.y;
    }
}

TEST(RegionSelection, KeysTakeTheMonitorCancelAndMoveThePointer) {
    RegionSelection selection = selection_at({2500, 500});
    EXPECT_EQ(*selection.key_pressed(SelectionKey::enter, false)->taken, RIGHT);
    EXPECT_FALSE(selection.key_pressed(SelectionKey::escape, false)->taken);
    EXPECT_FALSE(selection.right_pressed()->taken);

    struct Nudge {
        SelectionKey key;
        bool shift;
        Point after;
    };
    const Nudge nudges[] = {
        {SelectionKey::left, false, {2499, 500}},
        {SelectionKey::up, true, {2499, 490}},
        {SelectionKey::right, true, {2509, 490}},
        {SelectionKey::down, false, {2509, 491}},
    };
    for (const Nudge& nudge : nudges) {
        EXPECT_FALSE(selection.key_pressed(nudge.key, nudge.shift));
        EXPECT_EQ(selection.pointer(), nudge.after);
    }
    // At the desktop's edge the pointer stays on it.
    RegionSelection corner = selection_at({3195, 5});
    corner.key_pressed(SelectionKey::right, true);
    corner.key_pressed(SelectionKey::up, true);
    EXPECT_EQ(corner.pointer(), (Point{3199, 0}));
}

TEST(RegionSelection, NudgesDuringADragMoveItsCornerAndEnterTakesIt) {
    RegionSelection selection = selection_at({10, 10});
    selection.left_pressed({10, 10});
    selection.pointer_moved({50, 50});
    selection.key_pressed(SelectionKey::right, false);
    selection.key_pressed(SelectionKey::down, true);
    EXPECT_EQ(*selection.key_pressed(SelectionKey::enter, false)->taken, (Rect{10, 10, 42, 51}));
}

TEST(RegionSelection, LabelsGoUnderWhatIsLitAndTheHintAtopItsMonitor) {
    RegionSelection selection = selection_at({200, 200});
    EXPECT_EQ(selection.highlighted(), (Rect{100, 100, 400, 300}));
    EXPECT_EQ(size_label(selection.highlighted()), "400 × 300");
    OverlayLabels labels = place_labels(selection, DESKTOP, {80, 20}, {600, 24});
    EXPECT_EQ(labels.size, (Rect{100, 404, 80, 20}));
    EXPECT_EQ(labels.hint, (Rect{660, 12, 600, 24}));
    // Nothing lit over the bare desktop of the right monitor: no size, the hint atop that monitor.
    selection.pointer_moved({2500, 900});
    EXPECT_TRUE(selection.highlighted().empty());
    labels = place_labels(selection, DESKTOP, {80, 20}, {600, 24});
    EXPECT_TRUE(labels.size.empty());
    EXPECT_EQ(labels.hint, (Rect{2260, 212, 600, 24}));
    // A selection down to the screen's bottom has its size inside it.
    selection.left_pressed({0, 1000});
    selection.pointer_moved({300, 1079});
    labels = place_labels(selection, DESKTOP, {80, 20}, {600, 24});
    EXPECT_EQ(labels.size, (Rect{4, 1056, 80, 20}));
}

TEST(ScreenCapture, NamesAndSources) {
    std::tm time{};
    time.tm_year = 2025 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(screenshot_name(time), "screenshot-20250102-030405.png");

    struct Case {
        const char* session_type;
        const char* wayland_display;
        const char* x_display;
        CaptureSource source;
    };
    const Case cases[] = {
        {"x11", "", ":0", CaptureSource::x11},
        {"wayland", "wayland-0", ":0", CaptureSource::portal},  // Xwayland's root window is not the screen
        {"wayland", "", "", CaptureSource::portal},
        {"", "wayland-0", ":0", CaptureSource::portal},
        {"x11", "wayland-1", ":0", CaptureSource::x11},  // a nested compositor inside an X session
        {"tty", "", ":1", CaptureSource::x11},
        {"", "", "", CaptureSource::none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(capture_source(c.session_type, c.wayland_display, c.x_display), c.source)
            << c.session_type << "|" << c.wayland_display << "|" << c.x_display;
    }
}

// The PNG read back through libpng as 8-bit RGB.
std::vector<std::uint8_t> decoded_rgb(const std::string& png, png_uint_32& width, png_uint_32& height,
                                      png_byte& colour_type) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
        return {};
    }
    width = image.width;
    height = image.height;
    colour_type = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    return pixels;
}

TEST(PngWriter, ThePixelsComeBackExactlyFromACropOfTheScreen) {
    // A 7 × 5 screen whose every pixel differs; the 4 × 3 part from (2, 1) is written.
    std::vector<std::uint32_t> screen(7 * 5);
    for (std::uint32_t i = 0; i < screen.size(); ++i) {
        screen[i] =
            (i * 37U % 256U) << 16 | (255U - i) << 8 | (i * 101U % 256U) | 0xAB000000U;  // the top byte is not used
    }
    const ImageView part = crop({screen.data(), 7, 5, 7}, {2, 1, 4, 3});
    std::string error;
    const auto png = png_of_screen(part, error);
    ASSERT_TRUE(png) << error;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    png_byte colour_type = 0;
    const auto rgb = decoded_rgb(*png, width, height, colour_type);
    ASSERT_EQ(rgb.size(), 4U * 3U * 3U);
    EXPECT_EQ(width, 4U);
    EXPECT_EQ(height, 3U);
    EXPECT_EQ(colour_type, PNG_COLOR_TYPE_RGB);
    for (unsigned y = 0; y < 3; ++y) {
        for (unsigned x = 0; x < 4; ++x) {
            const std::uint32_t pixel = screen[(y + 1) * 7 + x + 2];
            const std::uint8_t* got = &rgb[(y * 4 + x) * 3];
            EXPECT_EQ(got[0], pixel >> 16 & 0xFF);
            EXPECT_EQ(got[1], pixel >> 8 & 0xFF);
            EXPECT_EQ(got[2], pixel & 0xFF);
        }
    }
    EXPECT_FALSE(png_of_screen(crop({screen.data(), 7, 5, 7}, {7, 0, 3, 3}), error));
}

}  // namespace
}  // namespace zanfer::platform
