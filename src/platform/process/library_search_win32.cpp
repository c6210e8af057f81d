#include "platform/process/library_search.h"

#include <windows.h>
// After windows.h, which it builds on.
#include <delayimp.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/desktop/error_message.h"
#include "platform/os_error.h"

namespace zanfer::platform {
namespace {

// The system folder's copy of `name`, and the libraries it needs from there too. Systems older than the search
// flags (Windows 7 without KB2533623) refuse them; they get the full path instead, whose folder comes first in
// the search for what the library needs.
HMODULE load_from_system_folder(const std::wstring& name) {
    HMODULE module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
        std::wstring folder(MAX_PATH, L'\0');
        const UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
        if (length > 0 && length < folder.size()) {
            folder.resize(length);
            module = LoadLibraryExW((folder + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    return module;
}

// The delay-loaded system libraries (cmake/delay_load.cmake) are loaded here on their first call, from the system
// folder alone: never by the loader's own search, which would look beside the executable first. A system library
// that is not there ends the program with the reason rather than being looked for anywhere else.
FARPROC WINAPI load_delayed(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) {
        return nullptr;
    }
    const std::string name(info->szDll);
    HMODULE module = load_from_system_folder(std::wstring(name.begin(), name.end()));
    if (module == nullptr) {
        const int error = static_cast<int>(GetLastError());
        show_error_message(
            "zanfer-uploader", "Zanfer Uploader",
            "the system's " + name + " could not be loaded from the system folder: " + describe_os_error(error));
        std::_Exit(1);
    }
    // The delay-load helper takes the library back in this form.
    return reinterpret_cast<FARPROC>(module);  // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
}

}  // namespace

void restrict_library_search() {
    // Windows 8 and later (and 7 with KB2533623) have it; where it is missing the call fails and the default
    // search stays, no worse than before.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace zanfer::platform

// mingw-w64's delay-load helper calls this hook before it loads a library itself; a library returned here is the
// one used. Defined with the search restriction, which the program always links, so the helper's own empty hook
// is never linked in its place.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = zanfer::platform::load_delayed;  // NOLINT(bugprone-reserved-identifier)
}
