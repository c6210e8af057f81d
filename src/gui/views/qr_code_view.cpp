#include "gui/views/qr_code_view.h"

#include <algorithm>
#include <cmath>

#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/dialog_window.h"
#include "gui/views/keyboard.h"
#include "gui/views/view_layout.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace zanfer::gui {
namespace {

// A module's side in points: at the window's default scale a code of a URL is some 150 points wide, which a phone
// reads from an arm's length and a screen reader of pictures reads at once.
constexpr float MODULE = 4.0F;
// The light margin a reader needs to find the code, in modules (the standard's minimum).
constexpr int QUIET_ZONE = 4;

void draw_code(const QrMatrix& matrix) {
    // Whole pixels a module, so every edge between a dark and a light module is sharp at any scale.
    const float module = std::max(1.0F, std::round(points(MODULE)));
    const float side = module * static_cast<float>(matrix.size + 2 * QUIET_ZONE);
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    const ImVec2 origin(std::floor(cursor.x), std::floor(cursor.y));
    ImGui::Dummy(ImVec2(side, side));

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(origin, origin + ImVec2(side, side), IM_COL32_WHITE);
    const ImVec2 code = origin + ImVec2(module, module) * static_cast<float>(QUIET_ZONE);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.at(x, y)) {
                const ImVec2 at = code + ImVec2(static_cast<float>(x), static_cast<float>(y)) * module;
                draw->AddRectFilled(at, at + ImVec2(module, module), IM_COL32_BLACK);
            }
        }
    }
}

}  // namespace

QrCodeClicks draw_qr_code_view(const UploaderApp& app) {
    QrCodeClicks clicks;
    if (!app.state().qr) {
        return clicks;
    }
    bool window_open = true;
    if (begin_dialog("QRコード", window_open)) {
        DialogKeys keys;
        const QrDialog& qr = *app.state().qr;
        if (qr.matrix) {
            draw_code(*qr.matrix);
            vertical_space(4.0F);
        }
        label(qr.url);
        vertical_space(4.0F);
        clicks.copy = keys.button("URLコピー##qr");
        clicks.copy = clicks.copy || keys.enter();
        clicks.closed = keys.escape();
    }
    ImGui::End();
    clicks.closed = clicks.closed || !window_open;
    return clicks;
}

void apply(UploaderApp& app, const QrCodeClicks& clicks) {
    if (clicks.copy) {
        app.copy_qr_url();
    }
    if (clicks.closed) {
        app.close_qr();
    }
}

}  // namespace zanfer::gui
