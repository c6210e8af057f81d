// Percent-encoding of header values that carry free text (file name, comment).
#pragma once

#include <string>
#include <string_view>

namespace zanfer {

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes "%" and two upper-case hex digits.
std::string percent_encode(std::string_view text);

}  // namespace zanfer
