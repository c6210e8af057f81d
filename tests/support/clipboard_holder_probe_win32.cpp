// Holds the clipboard open from a thread of its own for HOLD_MS milliseconds, as another program may, and puts
// text on it meanwhile through the window's clipboard service. Prints "copied" or "refused". With "lines", puts
// text of several lines on it and prints "crlf" when the clipboard holds them ending in CR LF, as Windows'
// programs read them.
//
//   clipboard_holder_probe HOLD_MS | lines
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/clipboard/window_text_win32.h"

#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: clipboard_holder_probe HOLD_MS\n", stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "lines") == 0) {
        HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        if (!zanfer::platform::put_text_on_clipboard(window, "https://a.example/f/1\nhttps://a.example/f/2\r\nend") ||
            OpenClipboard(window) == 0) {
            std::puts("refused");
            return 1;
        }
        std::wstring held;
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                held = text;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        DestroyWindow(window);
        std::puts(held == L"https://a.example/f/1\r\nhttps://a.example/f/2\r\nend" ? "crlf" : "other");
        return 0;
    }
    const DWORD hold_ms = static_cast<DWORD>(std::atoi(argv[1]));
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        if (OpenClipboard(nullptr) == 0) {
            std::fputs("the holder could not open the clipboard\n", stderr);
            std::exit(2);
        }
        SetEvent(held);
        Sleep(hold_ms);
        CloseClipboard();
    });
    WaitForSingleObject(held, INFINITE);

    // The window's clipboard service puts text on it with an owner window, as the program's window does.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const bool copied = zanfer::platform::put_text_on_clipboard(window, "https://example.invalid/f/1");
    holder.join();
    std::puts(copied ? "copied" : "refused");
    DestroyWindow(window);
    CloseHandle(held);
    return 0;
}
