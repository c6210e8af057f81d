// Kernel handles for the platform's Win32 files: one owner that closes its handle, and one way of writing a
// handle's whole text.
#pragma once

#include <windows.h>

#include <string_view>

namespace zanfer::platform {

// An owned handle, closed when it goes; null and INVALID_HANDLE_VALUE (what CreateFileW fails with) hold nothing.
class Handle {
  public:
    Handle() = default;
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&&) = delete;
    Handle& operator=(Handle&&) = delete;
    ~Handle() { close(); }

    bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // For a call that hands a new handle back through a pointer; the holder must hold none yet.
    HANDLE* out() { return &handle_; }
    void close();

  private:
    HANDLE handle_ = nullptr;
};

// Writes all of `bytes` to a file, pipe or console handle, a megabyte at most per call; false at the first write
// that fails or takes nothing, which GetLastError() then names.
bool write_all(HANDLE handle, std::string_view bytes);

}  // namespace zanfer::platform
