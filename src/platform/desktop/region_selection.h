// What the region overlay's input means, apart from any window system: a drag selects a rectangle, a click takes
// the window under the pointer, Enter the monitor under it, Esc or the right button cancel, and the arrow keys move
// the pointer (and with it the dragged corner) by one pixel, ten with Shift. Both overlays (X11, Windows) feed it
// their events and draw what it says.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/capture_geometry.h"

namespace zanfer::platform {

// The hint at the top of the monitor under the pointer.
inline constexpr const char* REGION_HINT =
    "ドラッグで範囲を選択 ・ クリックでウィンドウ ・ Enterで画面全体 ・ Escでキャンセル";

// The overlay window's title, given once it takes the pointer and the keyboard: until then a key would go to the
// window that had the focus, so whoever waits for the overlay (a test) waits for this name.
inline constexpr const char* OVERLAY_TITLE = "Zanfer Uploader capture";

// How far the pointer may move between press and release for the two to be a click, not a drag: a hand on a mouse
// or a touchpad moves a pixel or two while it clicks.
inline constexpr int DRAG_THRESHOLD = 3;

enum class SelectionKey { left, right, up, down, enter, escape };

// How the overlay ended: the rectangle to take, or nothing (cancelled).
struct SelectionEnd {
    std::optional<Rect> taken;
};

class RegionSelection {
  public:
    // `screen`: the whole desktop the overlay covers; `monitors` and `frames_top_first` (the windows' frames,
    // topmost first) within it; `pointer`: where the pointer is when the overlay opens.
    RegionSelection(Rect screen, std::vector<Rect> monitors, std::vector<Rect> frames_top_first, Point pointer);

    void pointer_moved(Point p);
    void left_pressed(Point p);
    std::optional<SelectionEnd> left_released(Point p);
    static std::optional<SelectionEnd> right_pressed();
    // An arrow key moves the pointer and returns nothing: the overlay then puts the system's pointer at pointer().
    std::optional<SelectionEnd> key_pressed(SelectionKey key, bool shift);

    Point pointer() const { return pointer_; }
    bool dragging() const { return dragging_; }
    // What the overlay shows bright: the dragged rectangle, or before a drag the window a click would take (nothing
    // over the bare desktop, where a click takes the monitor); the "W × H" label goes beside it.
    Rect highlighted() const;
    // The monitor under the pointer, where the hint stands.
    Rect hint_monitor() const;

  private:
    Rect dragged() const;
    // The window under the pointer, or where there is none the monitor under it.
    Rect under_pointer() const;
    Point clamped(Point p) const;

    Rect screen_;
    std::vector<Rect> monitors_;
    std::vector<Rect> frames_;
    Point pointer_;
    std::optional<Point> anchor_;  // where the left button went down, while it is down
    bool dragging_ = false;
};

// "W × H", as the overlay labels a selection.
std::string size_label(const Rect& rect);

// Where the overlay's two labels go, given the sizes their text takes: the size under the bright part's bottom-left
// corner (inside it, where the screen ends below; none while nothing is lit), the hint centred at the top of its
// monitor.
struct OverlayLabels {
    Rect size;
    Rect hint;
};
OverlayLabels place_labels(const RegionSelection& selection, const Rect& screen, Point size_extent, Point hint_extent);

// What a redraw must cover once the overlay shows `now` where it showed `before`: both, the bright part's border
// (two pixels around it) and its labels, within the screen.
Rect overlay_damage(const Rect& before_drawn, const Rect& bright, const OverlayLabels& labels, const Rect& screen);

}  // namespace zanfer::platform
