// A password field as the window shows secrets: every character drawn as a bullet, and only printable ASCII
// (U+0020..U+007E) kept, whether typed or pasted.
#pragma once

#include <string>

namespace zanfer::gui {

// A single-line field bound to `text`, masked, with `hint` shown while it is empty. The width is the caller's
// (SetNextItemWidth). Characters outside printable ASCII are refused as they arrive and, should any reach
// `text` another way, removed after the field is drawn. True when the text changed.
bool password_field(const char* id, const char* hint, std::string& text);

}  // namespace zanfer::gui
