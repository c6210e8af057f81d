#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zanfer::platform {

std::optional<MappedFile> MappedFile::open(const std::filesystem::path& path) {
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // NOLINT(cppcoreguidelines-pro-type-vararg)
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    void* mapping = MAP_FAILED;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        // Mapping the pages at once is far cheaper than faulting them in one by one as they are first read.
        flags |= MAP_POPULATE;
#endif
        mapping = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, flags, descriptor, 0);
    }
    // The mapping keeps the file's pages reachable on its own.
    ::close(descriptor);
    if (mapping == MAP_FAILED) {
        return std::nullopt;
    }
    return MappedFile(static_cast<const unsigned char*>(mapping), static_cast<std::size_t>(status.st_size));
}

void MappedFile::release_pages() const {
    if (data_ != nullptr) {
        // A private mapping that was never written holds nothing but the file's pages: dropping them loses nothing.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): madvise takes the address mmap handed out
        ::madvise(const_cast<unsigned char*>(data_), size_, MADV_DONTNEED);
    }
}

void MappedFile::unmap() {
    if (data_ != nullptr) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): munmap takes the address it handed out
        ::munmap(const_cast<unsigned char*>(data_), size_);
        data_ = nullptr;
        size_ = 0;
    }
}

}  // namespace zanfer::platform
