// A Windows file time (100-nanosecond ticks since 1601) as one number, for the platform's Win32 files.
#pragma once

#include <windows.h>

#include <cstdint>

namespace zanfer::platform {

inline std::uint64_t file_time_ticks(const FILETIME& time) {
    return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32U) | time.dwLowDateTime;
}

}  // namespace zanfer::platform
