#include <windows.h>

#include "platform/files/mapped_file.h"
#include "platform/win32/handle.h"

namespace zanfer::platform {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path) {
    const Handle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || ::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file.get(), &size) == 0 || size.QuadPart <= 0 ||
        static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX) {
        return std::nullopt;
    }
    const Handle mapping(::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping.valid()) {
        return std::nullopt;
    }
    // The view keeps the file and the mapping object alive on its own.
    const void* view = ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (view == nullptr) {
        return std::nullopt;
    }
    return MappedFile(static_cast<const unsigned char*>(view), static_cast<std::size_t>(size.QuadPart));
}

void MappedFile::release_pages() const {
    if (data_ != nullptr) {
        // Unlocking pages that were never locked takes them out of the working set, as documented for
        // VirtualUnlock; the call then reports that they were not locked, which is expected.
        ::VirtualUnlock(const_cast<unsigned char*>(data_), size_);
    }
}

void MappedFile::unmap() {
    if (data_ != nullptr) {
        ::UnmapViewOfFile(data_);
        data_ = nullptr;
        size_ = 0;
    }
}

}  // namespace zanfer::platform
