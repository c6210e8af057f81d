// The window's sizes at a display scale: the fonts, ImGui's style and the views' points, together. Set before the
// first frame, and again between frames when the window moves to a monitor of another scale.
#pragma once

namespace zanfer::gui {

// Sizes everything for `scale` (1 for 96 dpi) from the sizes at 1, whatever scale was set before: ImGui's style
// becomes its default style grown by `scale`, the views' points follow, and the fonts are baked again at the next
// grow_fonts_if_needed (whose caller then uploads the atlas). Between frames only.
void apply_display_scale(float scale);

}  // namespace zanfer::gui
