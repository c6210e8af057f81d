// Puts what the paste tests need on the Windows clipboard (under Wine): files as Explorer copies them, or a bitmap
// as a screenshot tool does. Prints "ready" once the clipboard holds it and keeps running until its standard input
// closes, so the data stays whatever the system does with a departed owner's clipboard.
//
//   clipboard_probe files PATH...   CF_HDROP with the paths
//   clipboard_probe image           a 2 × 2 CF_DIBV5, 32 bits with alpha, rows top-down:
//                                   red (alpha 255), green (128) / blue (32), white (64)
#include <windows.h>
// windows.h first: these build on its types.
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

HGLOBAL global_copy(const void* data, std::size_t size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (memory != nullptr) {
        std::memcpy(GlobalLock(memory), data, size);
        GlobalUnlock(memory);
    }
    return memory;
}

std::vector<unsigned char> dropped_files(const std::vector<std::wstring>& paths) {
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    header.fWide = TRUE;
    std::wstring list;
    for (const auto& path : paths) {
        list += path;
        list += L'\0';
    }
    list += L'\0';
    std::vector<unsigned char> bytes(sizeof header + list.size() * sizeof(wchar_t));
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, list.data(), list.size() * sizeof(wchar_t));
    return bytes;
}

std::vector<unsigned char> two_by_two_dib() {
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof header;
    header.bV5Width = 2;
    header.bV5Height = -2;  // top-down
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_BITFIELDS;
    header.bV5SizeImage = 16;
    header.bV5RedMask = 0x00FF0000;
    header.bV5GreenMask = 0x0000FF00;
    header.bV5BlueMask = 0x000000FF;
    header.bV5AlphaMask = 0xFF000000;
    header.bV5CSType = 0x73524742;  // LCS_sRGB, which windows.h spells as a multi-character constant
    // Blue, green, red, alpha.
    const unsigned char pixels[16] = {0, 0, 255, 255, 0, 255, 0, 128, 255, 0, 0, 32, 255, 255, 255, 64};
    std::vector<unsigned char> bytes(sizeof header + sizeof pixels);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, pixels, sizeof pixels);
    return bytes;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) {
        std::fprintf(stderr, "usage: clipboard_probe files PATH... | image\n");
        return 2;
    }
    const std::wstring kind = arguments[1];
    UINT format = 0;
    std::vector<unsigned char> data;
    if (kind == L"files" && count > 2) {
        format = CF_HDROP;
        data = dropped_files(std::vector<std::wstring>(arguments + 2, arguments + count));
    } else if (kind == L"image" && count == 2) {
        format = CF_DIBV5;
        data = two_by_two_dib();
    } else {
        std::fprintf(stderr, "usage: clipboard_probe files PATH... | image\n");
        return 2;
    }
    LocalFree(arguments);

    // A window of its own owns the clipboard: without an owner the clipboard takes no data after emptying.
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"clipboard_probe", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    bool put = false;
    for (int attempt = 0; attempt < 50 && !put; ++attempt) {
        if (OpenClipboard(owner) == 0) {
            Sleep(20);
            continue;
        }
        EmptyClipboard();
        HGLOBAL memory = global_copy(data.data(), data.size());
        put = memory != nullptr && SetClipboardData(format, memory) != nullptr;
        CloseClipboard();
    }
    if (!put) {
        std::fprintf(stderr, "clipboard_probe: the clipboard took nothing\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) != 0 && read > 0) {
    }
    return 0;
}
