// A stand-in for the system's d3d11.dll, planted beside a program to see whether the program loads it: when loaded
// it leaves a marker beside itself ("d3d11.dll.loaded"), and it makes no device.
// Nothing of the C++ library: the stand-in must load with no DLL beside it but the system's.
#include <windows.h>

extern "C" {

__declspec(dllexport) HRESULT WINAPI
    D3D11CreateDevice(void*, int, HMODULE, UINT, const void*, UINT, UINT, void**, void*, void**) {
    return E_FAIL;
}

__declspec(dllexport) HRESULT WINAPI D3D11CreateDeviceAndSwapChain(void*, int, HMODULE, UINT, const void*, UINT, UINT,
                                                                   const void*, void**, void**, void*, void**) {
    return E_FAIL;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH + 8] = {};
        const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            lstrcatW(path, L".loaded");
            const HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (marker != INVALID_HANDLE_VALUE) {
                CloseHandle(marker);
            }
        }
    }
    return TRUE;
}

}  // extern "C"
