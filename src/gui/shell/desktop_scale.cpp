/*
 * Works out one drawing factor from several optional hints, taking the first that yields a usable
 * number. desktop_scale tries each source only while `scale` is still empty, so text that fails to
 * parse falls through to the next one. The helpers signal failure with nullopt, and no state is
 * kept between calls.
 */
#include "gui/shell/desktop_scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace zanfer::gui {
namespace {

constexpr std::string_view BLANKS = " \t";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(BLANKS);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(BLANKS);
    return text.substr(first, last - first + 1);
}

// A positive, finite number written whole; nothing for anything else ("2x", "", "-1", "nan").
std::optional<float> positive_number(std::string_view text) {
    text = trimmed(text);
    float value = 0.0F;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan", and stops at the x of "2x" without an error, so both the
    // value and the stop position are checked.
    if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value) || value <= 0.0F) {
        return std::nullopt;
    }
    return value;
}

// GTK takes only whole factors.
std::optional<float> whole_number(std::string_view text) {
    const std::optional<float> value = positive_number(text);
    // A GDK_SCALE of 1.5 is dropped here, which lets QT_SCALE_FACTOR decide.
    if (!value || *value != std::floor(*value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<float> screen_scale(float dpi) {
    if (!(dpi > 0.0F) || !std::isfinite(dpi)) {
        return std::nullopt;
    }
    // Rounds down: 119 dpi is 4.96 quarters and gives 1, 120 dpi is 5 quarters and gives 1.25.
    return std::floor(dpi / REFERENCE_DPI * 4.0F) / 4.0F;
}

}  // namespace

std::optional<float> xft_dpi(std::string_view resources) {
    // Later lines win, as when the resources are loaded one after another.
    std::optional<float> found;
    while (!resources.empty()) {
        const auto end_of_line = resources.find('\n');
        const std::string_view line = resources.substr(0, end_of_line);
        // A last line without a newline must empty the text: npos + 1 wraps to 0 and would repeat
        // that line for ever.
        resources = end_of_line == std::string_view::npos ? std::string_view{} : resources.substr(end_of_line + 1);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi") {
            continue;
        }
        // An unusable later value leaves the earlier one standing.
        if (const std::optional<float> value = positive_number(line.substr(colon + 1))) {
            found = value;
        }
    }
    return found;
}

float desktop_scale(const DesktopScaleInputs& inputs) {
    std::optional<float> scale;
    if (inputs.gdk_scale) {
        scale = whole_number(*inputs.gdk_scale);
    }
    if (!scale && inputs.qt_scale_factor) {
        scale = positive_number(*inputs.qt_scale_factor);
    }
    if (!scale && inputs.resources) {
        if (const std::optional<float> dpi = xft_dpi(*inputs.resources)) {
            scale = *dpi / REFERENCE_DPI;
        }
    }
    if (!scale && inputs.screen_dpi) {
        scale = screen_scale(*inputs.screen_dpi);
    }
    // An Xft.dpi of 72 gives 0.75, raised to 1 here.
    return std::clamp(scale.value_or(1.0F), MIN_DESKTOP_SCALE, MAX_DESKTOP_SCALE);
}

}  // namespace zanfer::gui
