/*
 * Tests bytes as unsigned, so those from 0x80 up pass; an empty value passes too.
 */
#include "api/http/header_value.h"

#include <algorithm>

namespace zanfer::api {

bool is_valid_header_value(std::string_view value) {
    return std::ranges::all_of(value, [](char raw) {
        const auto c = static_cast<unsigned char>(raw);
        return c == '\t' || (c >= 0x20 && c != 0x7F);
    });
}

}  // namespace zanfer::api
