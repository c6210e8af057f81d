/*
 * Picks the unit by comparing against KIB and MIB, then leaves rounding to snprintf, so 1536 gives
 * "1.5 KB".
 */
#include "core/format_size.h"

#include <array>
#include <cstdio>

namespace zanfer {
namespace {

std::string with_decimals(double value, int decimals, const char* unit) {
    // The largest 64-bit count gives "17592186044416.00 MB", 20 characters, so the text fits and
    // length stays within the buffer.
    std::array<char, 48> buffer{};
    const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f %s", decimals, value, unit);
    return {buffer.data(), static_cast<std::size_t>(length)};
}

}  // namespace

std::string format_size(std::uint64_t bytes) {
    if (bytes < KIB) {
        return std::to_string(bytes) + " B";
    }
    if (bytes < MIB) {
        return with_decimals(static_cast<double>(bytes) / static_cast<double>(KIB), 1, "KB");
    }
    return with_decimals(static_cast<double>(bytes) / static_cast<double>(MIB), 2, "MB");
}

}  // namespace zanfer
