// Holds the clipboard open from a thread of its own for HOLD_MS milliseconds, as another program may, and puts
// text on it meanwhile through the window's clipboard service. Prints "copied" or "refused".
//
//   clipboard_holder_probe HOLD_MS
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/text_clipboard.h"

#include <windows.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: clipboard_holder_probe HOLD_MS\n", stderr);
        return 2;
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
