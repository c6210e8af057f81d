// Memory figures of the benchmark's own process, as the kernel keeps them in /proc/self/status.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace zanfer::bench {

// The value in KiB of a field such as "VmRSS" (resident now) or "VmHWM" (peak resident); -1 when absent.
inline long process_status_kib(std::string_view field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(prefix)) {
            return std::stol(line.substr(prefix.size()));
        }
    }
    return -1;
}

}  // namespace zanfer::bench
