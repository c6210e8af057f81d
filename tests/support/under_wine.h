// Whether a Windows test program runs under Wine, for the few cases where Wine's system libraries fall short of
// Windows and the case cannot be staged.
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace zanfer {

inline bool under_wine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace zanfer
#else
namespace zanfer {

inline bool under_wine() { return false; }

}  // namespace zanfer
#endif
