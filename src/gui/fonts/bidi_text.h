// Texts in the order their characters are drawn. ImGui draws a text's characters left to right as they are stored,
// so a Hebrew or Arabic name would read backwards and Arabic letters unjoined: each label is first put into visual
// order by the Unicode bidirectional algorithm (GNU FriBidi), with Arabic letters in their joined presentation forms.
// Text fields are not touched: they edit the stored (logical) order.
#pragma once

#include <string>
#include <string_view>

namespace zanfer::gui {

// One line in visual order: the paragraph direction is taken from its first strong character (left to right when
// it has none), Arabic letters are joined into their presentation forms (U+FB50..U+FDFF, U+FE70..U+FEFF), mirrored
// characters such as brackets mirrored in right-to-left runs, and the invisible directional controls dropped (the
// fonts have no glyph for them). The text's own embeddings, overrides and isolates (U+202A..U+202E,
// U+2066..U+2069) are removed before the algorithm runs, so that no name can reverse its letters ("invoice
// \u202Egnp.exe" reads as stored, not as "invoice exe.png"); only bidi_isolate's marks make isolates.
std::u32string visual_line(std::u32string_view logical);

// A UTF-8 text in visual order, line by line (each line a paragraph of its own). A text without a character of a
// right-to-left script or a directional control comes back unchanged.
std::string visual_text(std::string_view utf8);

// Whether visual_text would change anything: the text holds a right-to-left or Arabic character or a directional
// control. No allocation; ASCII bytes cost one comparison each.
bool needs_visual_order(std::string_view utf8);

// visual_text for drawing, remembered per text, so a frame that draws thousands of labels orders each only once
// across frames. The text itself when nothing changes; otherwise a view of the remembered result, valid until the
// next call.
std::string_view visual_label(std::string_view utf8);

// Marks `utf8` as an isolate of its own: set into a sentence, its direction is taken from itself and the sentence's
// from the rest, so a Hebrew name in a Japanese question keeps the question left to right. The marks are the
// noncharacters U+FDD0 and U+FDD1, which visual_line makes into a first-strong isolate; the name's own direction
// controls and marks are left out.
std::string bidi_isolate(std::string_view utf8);

}  // namespace zanfer::gui
