#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/clipboard/open_clipboard_win32.h"
#include "platform/clipboard/window_text_win32.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {
namespace {

// Windows' text on the clipboard ends its lines in CR LF; a bare LF shows as one line in many programs.
std::wstring with_crlf_line_ends(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) {
            out += L'\r';
        }
        out += text[i];
    }
    return out;
}

}  // namespace

bool put_text_on_clipboard(void* window, std::string_view text) {
    const std::wstring wide = with_crlf_line_ends(utf8_to_utf16(text));
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
    if (memory == nullptr) {
        return false;
    }
    if (void* target = GlobalLock(memory)) {
        std::copy_n(wide.c_str(), wide.size() + 1, static_cast<wchar_t*>(target));
        GlobalUnlock(memory);
    }
    // With an owner window: opened without one, the clipboard would refuse the data after EmptyClipboard.
    if (!open_clipboard(static_cast<HWND>(window))) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    const bool taken = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!taken) {
        GlobalFree(memory);  // the clipboard owns it only once it took it
    }
    return taken;
}

}  // namespace zanfer::platform
