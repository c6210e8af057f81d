// A file's stamp from its POSIX status, the same for the folder's listing and for the file once it is open.
#pragma once

#include <sys/stat.h>

#include "platform/files/file_reader.h"

namespace zanfer::platform {

inline FileStamp posix_stamp(const struct stat& status) {
    constexpr std::int64_t NANOSECONDS = 1'000'000'000;
    return {static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * NANOSECONDS + status.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace zanfer::platform
