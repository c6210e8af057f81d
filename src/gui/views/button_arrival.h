// When a button came to stand where it is drawn, and whether a press of the pointer may land on it yet: a button
// that has just taken another's place (a row's "再試行" where its "キャンセル" stood) must not take the second click of
// a double click meant for the button before it.
#pragma once

#include <cstdint>
#include <optional>

namespace zanfer::gui {

// A button as it was last drawn.
struct ButtonSighting {
    std::uint32_t which = 0;  // tells the buttons that take turns at one place apart (a hash of the label)
    float x = 0.0F;           // where it stands on the screen
    float y = 0.0F;
    int frame = 0;     // the frame it was last drawn in
    double since = 0;  // the time it has stood there, unmoved, since
};

// The sighting of button `which` drawn at (x, y) in `frame` at time `now`, given the one of the frame before: the
// same button at the same place in the frame just before keeps its time; anything else (another button, another
// place, a gap of a frame or more) has just appeared.
ButtonSighting sight_button(const std::optional<ButtonSighting>& last, std::uint32_t which, float x, float y, int frame,
                            double now);

// Whether a press that ImGui reports for the button counts: a press of the pointer made at `pointer_pressed_at`
// only once the button has stood still for the double-click time; a press of the keyboard (no pointer time) always.
bool takes_press(const ButtonSighting& sighting, std::optional<double> pointer_pressed_at, double double_click_time);

}  // namespace zanfer::gui
