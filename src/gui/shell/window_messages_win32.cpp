#include "gui/shell/window_messages_win32.h"

namespace zanfer::gui {

std::optional<std::size_t> mouse_button(const MSG& message, UINT left, UINT right, UINT middle, UINT extra) {
    if (message.message == left) {
        return 0;
    }
    if (message.message == right) {
        return 1;
    }
    if (message.message == middle) {
        return 2;
    }
    if (message.message == extra) {
        return GET_XBUTTON_WPARAM(message.wParam) == XBUTTON1 ? 3 : 4;
    }
    return std::nullopt;
}

bool changes_window(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) || (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
           message == WM_MOUSELEAVE || message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_ACTIVATE ||
           message == WM_ACTIVATEAPP || message == WM_CAPTURECHANGED || message == WM_DISPLAYCHANGE;
}

}  // namespace zanfer::gui
