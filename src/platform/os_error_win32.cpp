#include <windows.h>

#include <string>

#include "platform/os_error.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {

// The system's message in the user's language, as Windows programs show it ("The system cannot find the file
// specified."), without the line end FormatMessage puts after it.
std::string os_error_text(int code) {
    LPWSTR message = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0,
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the address of the allocated text.
        reinterpret_cast<LPWSTR>(&message), 0, nullptr);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    std::wstring text;
    if (length != 0 && message != nullptr) {
        text.assign(message, length);
    }
    if (message != nullptr) {
        ::LocalFree(message);
    }
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "Unknown error " + std::to_string(code);
    }
    return utf16_to_utf8(text);
}

std::string describe_os_error(int code) { return os_error_text(code) + " (os error " + std::to_string(code) + ")"; }

}  // namespace zanfer::platform
