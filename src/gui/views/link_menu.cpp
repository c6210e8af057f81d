/*
 * Draws the popup menu of the item before it and returns the entry picked in this frame, leaving
 * the caller to carry it out.
 */
#include "gui/views/link_menu.h"

#include <array>

#include "gui/fonts/glyph_coverage.h"
#include "imgui.h"

namespace zanfer::gui {
namespace {

bool menu_item(const char* text) {
    note_text(text);
    return ImGui::MenuItem(text);
}

}  // namespace

std::optional<LinkChoice> link_menu(const char* id, bool open_and_qr) {
    std::optional<LinkChoice> choice;
    // Unlike a window's End, EndPopup may only follow a Begin that returned true, so a closed menu
    // leaves here.
    if (!ImGui::BeginPopupContextItem(id)) {
        return choice;
    }
    struct CopyItem {
        const char* text;
        LinkFormat format;
    };
    const std::array<CopyItem, 4> copies{{{"URLをコピー", LinkFormat::Url},
                                          {"Markdownでコピー", LinkFormat::Markdown},
                                          {"HTMLでコピー", LinkFormat::Html},
                                          {"BBCodeでコピー", LinkFormat::BbCode}}};
    // Runs on after a pick, so the menu keeps all its entries in that frame too.
    for (const auto& copy : copies) {
        if (menu_item(copy.text)) {
            choice = LinkChoice{LinkAction::Copy, copy.format};
        }
    }
    if (open_and_qr) {
        ImGui::Separator();
        if (menu_item("ブラウザで開く")) {
            // The format only fills the field here, as it counts for copies alone.
            choice = LinkChoice{LinkAction::Open, LinkFormat::Url};
        }
        if (menu_item("QRコード")) {
            choice = LinkChoice{LinkAction::Qr, LinkFormat::Url};
        }
    }
    ImGui::EndPopup();
    return choice;
}

}  // namespace zanfer::gui
