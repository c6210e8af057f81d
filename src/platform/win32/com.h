// COM for the platform's Win32 files: interface pointers released by their holder, and COM on the calling thread.
#pragma once

#include <windows.h>
// windows.h first: these build on its types.
#include <objbase.h>

#include <memory>

namespace zanfer::platform {

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComPointer = std::unique_ptr<Interface, ComRelease>;

// COM on the calling thread for as long as it lives. The window's thread already has it (OLE), in which case
// this only counts up and down again.
class ComScope {
  public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
    ~ComScope() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }

  private:
    HRESULT result_;
};

}  // namespace zanfer::platform
