// Body of the "⚙ 設定" window: the domain and API key fields and their two buttons.
#pragma once

#include <string>

namespace zanfer::gui {

// Neutral placeholders for the field hints: the example host of the domain hint and the beginning of an API key.
inline constexpr const char* EXAMPLE_HOST = "files.example.com";
inline constexpr const char* API_KEY_PREFIX = "zf_";

struct SettingsClicks {
    bool save = false;
    bool cancel = false;
};

// Edits the two buffers in place (the key keeps printable ASCII only) and returns the buttons clicked. `message`,
// when not empty, says in red under the fields why the values were not saved.
SettingsClicks draw_settings_view(std::string& edit_domain, std::string& edit_api_key, const std::string& message);

}  // namespace zanfer::gui
