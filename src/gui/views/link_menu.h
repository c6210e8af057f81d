// The right-click menu of a link: the link copied in one of its formats, opened in the browser, or shown as a QR
// code.
#pragma once

#include <optional>

#include "gui/state/link_text.h"

namespace zanfer::gui {

enum class LinkAction { Copy, Open, Qr };

struct LinkChoice {
    LinkAction action = LinkAction::Copy;
    LinkFormat format = LinkFormat::Url;  // of a copy
};

// Opens on a right click of the item drawn last: "URLをコピー", "Markdownでコピー", "HTMLでコピー", "BBCodeでコピー",
// then, with `open_and_qr`, "ブラウザで開く" and "QRコード". `id` tells it from the other menus of its window. What
// was chosen in this frame, if anything.
std::optional<LinkChoice> link_menu(const char* id, bool open_and_qr = true);

}  // namespace zanfer::gui
