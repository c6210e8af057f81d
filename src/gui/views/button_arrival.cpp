#include "gui/views/button_arrival.h"

namespace zanfer::gui {

ButtonSighting sight_button(const std::optional<ButtonSighting>& last, std::uint32_t which, float x, float y, int frame,
                            double now) {
    // Exact comparisons: a button moved by any fraction of a pixel has moved under the pointer.
    const bool stayed = last && last->which == which && last->x == x && last->y == y && last->frame + 1 == frame;
    return {which, x, y, frame, stayed ? last->since : now};
}

bool takes_press(const ButtonSighting& sighting, std::optional<double> pointer_pressed_at, double double_click_time) {
    return !pointer_pressed_at || *pointer_pressed_at - sighting.since >= double_click_time;
}

}  // namespace zanfer::gui
