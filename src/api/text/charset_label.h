// Names of character sets as servers write them, resolved the way browsers do.
#pragma once

#include <optional>
#include <string_view>

namespace zanfer::api {

// The encoding a charset label stands for, by its canonical name ("UTF-8",
// "Shift_JIS", "windows-1252", ...). Labels are matched without regard to ASCII
// case and surrounding white space; nothing is returned for an unknown label.
std::optional<std::string_view> encoding_for_label(std::string_view label);

}  // namespace zanfer::api
