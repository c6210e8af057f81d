/*
 * Offers no conversion: whatever the input, the caller gets nullopt.
 */
#include "platform/charset.h"

namespace zanfer::platform {

std::optional<std::string> convert_to_utf8(std::string_view /*bytes*/, std::string_view /*encoding_name*/) {
    return std::nullopt;
}

}  // namespace zanfer::platform
