// A password field as the window shows secrets: every character drawn as a bullet, and only printable ASCII
// (U+0020..U+007E) kept, whether typed or pasted.
#pragma once

#include <string>

namespace zanfer::gui {

// A single-line field bound to `text`, masked, with `hint` shown while it is empty. The width is the caller's
// (SetNextItemWidth). Characters outside printable ASCII are refused as they arrive and, should any reach
// `text` another way, removed after the field is drawn. True when the text changed.
bool password_field(const char* id, const char* hint, std::string& text);

// Whether a password field had the keyboard focus in the frame drawn since the last call; the shell then keeps the
// input method off, as the system's own password boxes do: no composition window shows the secret in clear, and
// no full-width characters are typed only to be refused.
bool take_secret_field_focus();

}  // namespace zanfer::gui
