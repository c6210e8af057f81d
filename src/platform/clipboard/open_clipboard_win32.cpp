/*
 * Tries OpenClipboard up to 50 times, with 49 sleeps of 10 ms between; after true, the caller must
 * call CloseClipboard.
 */
#include "platform/clipboard/open_clipboard_win32.h"

namespace zanfer::platform {

bool open_clipboard(HWND window) {
    constexpr DWORD RETRY_MS = 10;
    constexpr int TRIES = 50;
    for (int attempt = 1;; ++attempt) {
        if (OpenClipboard(window) != 0) {
            return true;
        }
        if (attempt == TRIES) {
            return false;
        }
        Sleep(RETRY_MS);
    }
}

}  // namespace zanfer::platform
