// The "⚙ 設定" window: the domain and API key fields, the connection check, the Send-to box where the system has
// that menu, and the two buttons.
#pragma once

#include <optional>

#include "gui/state/uploader_app.h"

namespace zanfer::gui {

// Neutral placeholders for the field hints: the example host of the domain hint and the beginning of an API key.
inline constexpr const char* EXAMPLE_HOST = "files.example.com";
inline constexpr const char* API_KEY_PREFIX = "zf_";

struct SettingsClicks {
    bool save = false;            // "💾 保存", or Enter in a field or on no button
    bool cancel = false;          // "キャンセル", or Escape
    bool check = false;           // "接続を確認"
    std::optional<bool> send_to;  // the Send-to box's new state, when it was clicked
    bool closed = false;          // the window's close button
};

// Draws nothing while the window is closed. Edits `drafts.settings` in place (the key keeps printable ASCII only).
// The settings message, when there is one, says in red under the fields why the values were not saved. What the
// connection check found shows under its button for as long as the fields are as it tried them. The Send-to box
// shows the menu's state, and only where the system has that menu.
SettingsClicks draw_settings_view(const UploaderApp& app, Drafts& drafts);
void apply(UploaderApp& app, const SettingsClicks& clicks);

}  // namespace zanfer::gui
