/*
 * Carries requests to a handler that may be set later, and builds a claim's name from the display.
 * request() calls the handler or, without one, leaves pending_ for set_handler() to find; mutex_
 * guards both fields.
 */
#include <utility>

#include "platform/process/window_claim.h"

namespace zanfer::platform {

void RaiseRequests::set_handler(std::function<void()> raise) {
    std::function<void()> now;
    {
        const std::lock_guard lock(mutex_);
        raise_ = std::move(raise);
        // Several early requests leave one flag, so they end in a single call.
        if (std::exchange(pending_, false)) {
            now = raise_;
        }
    }
    // Called on this thread with the lock released, so the handler may use this object again
    // without deadlock.
    if (now) {
        now();
    }
}

void RaiseRequests::request() {
    std::function<void()> raise;
    {
        const std::lock_guard lock(mutex_);
        if (!raise_) {
            pending_ = true;
            return;
        }
        // A copy, so a handler replaced meanwhile may still get this one call.
        raise = raise_;
    }
    raise();
}

std::optional<std::string> window_claim_name(std::string_view x_display, std::string_view wayland_display) {
    std::string name;
    std::string_view display;
    if (!x_display.empty()) {
        name = "window-";
        display = x_display;
        // "host:number.screen": the screen is one of the display's.
        const auto colon = display.rfind(':');
        // Searching from the last colon spares dots in the host: "a.b:0.1" becomes "a.b:0".
        if (const auto dot = display.find('.', colon == std::string_view::npos ? 0 : colon);
            colon != std::string_view::npos && dot != std::string_view::npos) {
            display = display.substr(0, dot);
        }
    } else if (!wayland_display.empty()) {
        name = "window-wayland-";
        display = wayland_display;
    } else {
        return std::nullopt;
    }
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    for (const char c : display) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '.' || byte == '-';
        if (plain) {
            name += c;
        } else {
            // "%" and "/" are escaped too, so ":0" gives "window-%3A0" and no display adds a path
            // separator.
            name += '%';
            name += DIGITS[byte >> 4U];
            name += DIGITS[byte & 0xFU];
        }
    }
    return name;
}

}  // namespace zanfer::platform
