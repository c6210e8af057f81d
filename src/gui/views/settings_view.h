// Body of the "⚙ 設定" window: the domain and API key fields, the Send-to box where the system has that menu, and
// the two buttons.
#pragma once

#include <optional>
#include <string>

namespace zanfer::gui {

// Neutral placeholders for the field hints: the example host of the domain hint and the beginning of an API key.
inline constexpr const char* EXAMPLE_HOST = "files.example.com";
inline constexpr const char* API_KEY_PREFIX = "zf_";

struct SettingsClicks {
    bool save = false;
    bool cancel = false;
    std::optional<bool> send_to;  // the Send-to box's new state, when it was clicked
};

// Edits the two buffers in place (the key keeps printable ASCII only) and returns the buttons clicked. `message`,
// when not empty, says in red under the fields why the values were not saved. The Send-to box shows
// `send_to_shortcut`, and only where the system has that menu (a value).
SettingsClicks draw_settings_view(std::string& edit_domain, std::string& edit_api_key, const std::string& message,
                                  std::optional<bool> send_to_shortcut = std::nullopt);

}  // namespace zanfer::gui
