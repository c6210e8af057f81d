// Opening links on Windows: ShellExecuteW hands them to the user's default browser.
#include <windows.h>
// windows.h first: this builds on its types.
#include <shellapi.h>

#include <string>

#include "platform/process/open_url.h"
#include "platform/process/web_url.h"
#include "platform/text/utf16.h"

namespace zanfer::platform {

bool open_url(std::string_view url) {
    if (!is_web_url(url)) {
        return false;
    }
    const std::wstring wide = utf8_to_utf16(url);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW reports success as a value above 32, for compatibility with 16-bit Windows.
    return reinterpret_cast<INT_PTR>(result) > 32;  // NOLINT(*-reinterpret-cast)
}

}  // namespace zanfer::platform
