#include <conio.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/console/terminal.h"
#include "platform/text/utf16.h"
#include "platform/win32/handle.h"

namespace zanfer::platform {
namespace {

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

bool is_usable(HANDLE handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

// The terminals of Unix-style shells on Windows (mintty with MSYS2, Cygwin or Git for Windows) are named pipes
// called "\msys-<id>-pty<n>-to-master" or "\cygwin-<id>-pty<n>-to-master".
bool is_unix_shell_terminal(HANDLE handle) {
    if (::GetFileType(handle) != FILE_TYPE_PIPE) {
        return false;
    }
    // FILE_NAME_INFO: a length in bytes, then the name, not terminated.
    constexpr std::size_t NAME_CAPACITY = 512;
    struct {
        DWORD length;
        std::array<WCHAR, NAME_CAPACITY> name;
    } info{};
    if (::GetFileInformationByHandleEx(handle, FileNameInfo, &info, sizeof info) == 0) {
        return false;
    }
    const std::wstring_view name(info.name.data(), std::min<std::size_t>(info.length / sizeof(WCHAR), NAME_CAPACITY));
    const bool shell = name.starts_with(L"\\msys-") || name.starts_with(L"\\cygwin-");
    return shell && name.find(L"-pty") != std::wstring_view::npos && name.ends_with(L"-to-master");
}

void write_console(HANDLE handle, std::string_view text) {
    const std::wstring wide = utf8_to_utf16(text);
    std::wstring_view rest = wide;
    while (!rest.empty()) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 1U << 14U));
        if (::WriteConsoleW(handle, rest.data(), piece, &written, nullptr) == 0 || written == 0) {
            return;
        }
        rest.remove_prefix(written);
    }
}

}  // namespace

bool stdout_is_terminal() {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return is_usable(output) && (is_console(output) || is_unix_shell_terminal(output));
}

// A file or pipe that standard output was redirected to keeps the output; only a program without standard output
// (started from the file manager) writes into the new window.
bool open_own_console() {
    const HANDLE before = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const bool redirected = is_usable(before) && !is_console(before);
    if (::AllocConsole() == 0) {
        return false;
    }
    ::SetConsoleOutputCP(CP_UTF8);
    if (redirected) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, before);
    } else {
        const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (is_usable(console)) {
            ::SetStdHandle(STD_OUTPUT_HANDLE, console);
        }
    }
    return true;
}

// Straight to the handle, past the C runtime: no text-mode CR before each LF, no code-page conversion, no
// buffering, and no multi-byte character split between two writes.
void write_stdout(std::string_view text) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!is_usable(output) || text.empty()) {
        return;
    }
    if (is_console(output)) {
        write_console(output, text);
    } else {
        write_all(output, text);
    }
}

void prompt_for_key(std::string_view prompt) {
    // The console's own screen buffer: standard output may be a file the user redirected it to.
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (!is_usable(console)) {
        write_stdout(prompt);
        wait_for_key();
        write_stdout("\n");
        return;
    }
    write_console(console, prompt);
    wait_for_key();
    write_console(console, "\n");
    ::CloseHandle(console);
}

void wait_for_key() {
    // Keys outside the character set come as two codes (0 or 0xE0, then the key's own): both belong to the one key.
    const int key = ::_getch();
    if (key == 0 || key == 0xE0) {
        ::_getch();
    }
}

}  // namespace zanfer::platform
