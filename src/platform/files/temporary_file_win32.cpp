/*
 * Makes an owner-only folder under a name not yet taken and one file inside it, whose HANDLE is
 * kept as an integer in handle_. create builds the access list, picks the folder's name and opens
 * the file; append writes through the handle, and finish gives it up. The destructor closes a
 * handle still open and removes what create made. Failures carry the text of GetLastError, read
 * before any clean-up call can change it.
 */
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/files/leftover_names.h"
#include "platform/files/temporary_file.h"
#include "platform/os_error.h"
#include "platform/process/interrupt_removal.h"
#include "platform/text/utf16.h"
#include "platform/win32/handle.h"
#include "platform/win32/long_path.h"
#include "platform/win32/owner_only.h"

namespace zanfer::platform {

std::filesystem::path temporary_folder_base() {
    std::wstring folder(MAX_PATH + 1, L'\0');
    DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    // A result larger than the buffer is the size needed, terminator included; one that fits
    // leaves the terminator out. With 261 characters of room, a result of 300 leads to a buffer of
    // 300 and a second result of 299.
    if (length > folder.size()) {
        folder.resize(length);
        length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    }
    // A failed call gives 0, and so an empty path; so does a result that still does not fit.
    folder.resize(length < folder.size() ? length : 0);
    return std::filesystem::path(folder);
}

std::unique_ptr<TemporaryFile> TemporaryFile::create(const std::string& name, std::string& error) {
    const auto descriptor = owner_only_descriptor(OwnerOnlyScope::folder_contents);
    if (!descriptor) {
        error = describe_os_error(static_cast<int>(GetLastError()));
        return nullptr;
    }
    // Holds only a raw pointer to the access list, so descriptor must live until the folder is
    // made.
    SECURITY_ATTRIBUTES security{
        .nLength = sizeof(SECURITY_ATTRIBUTES), .lpSecurityDescriptor = descriptor.get(), .bInheritHandle = FALSE};
    const std::filesystem::path base = temporary_folder_base();
    if (base.empty()) {
        error = describe_os_error(static_cast<int>(GetLastError()));
        return nullptr;
    }
    // A name of its own: the process, the moment and a count, tried again while it is taken.
    std::filesystem::path folder;
    for (unsigned attempt = 0;; ++attempt) {
        folder = base / utf8_to_utf16(windows_temporary_folder_name(GetCurrentProcessId(), GetTickCount64(), attempt));
        if (CreateDirectoryW(system_path(folder).c_str(), &security) != 0) {
            break;
        }
        const DWORD failure = GetLastError();
        // Only a taken name is worth another try; attempts run from 0 to 100, so at most 101 names
        // are tried.
        if (failure != ERROR_ALREADY_EXISTS || attempt == 100) {
            error = describe_os_error(static_cast<int>(failure));
            return nullptr;
        }
    }
    const std::filesystem::path path = folder / utf8_to_utf16(name);
    InterruptRemoval removal(path, folder);
    // The file takes the folder's owner-only access list. Deletion is shared, so that an interrupt can remove it
    // while it is written.
    HANDLE file = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = describe_os_error(static_cast<int>(GetLastError()));
        RemoveDirectoryW(system_path(folder).c_str());
        return nullptr;
    }
    return std::unique_ptr<TemporaryFile>(
        new TemporaryFile(folder, path, reinterpret_cast<std::intptr_t>(file), std::move(removal)));
}

bool TemporaryFile::append(std::string_view bytes, std::string& error) {
    HANDLE file = reinterpret_cast<HANDLE>(handle_);  // NOLINT(*-reinterpret-cast, performance-no-int-to-ptr)
    if (!write_all(file, bytes)) {
        error = describe_os_error(static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

bool TemporaryFile::finish(std::string& error) {
    // -1 is also INVALID_HANDLE_VALUE, so a second finish closes nothing and returns true. Until
    // the handle is closed nobody can open the file for reading, because only deletion is shared.
    HANDLE file =
        reinterpret_cast<HANDLE>(std::exchange(handle_, -1));  // NOLINT(*-reinterpret-cast, performance-no-int-to-ptr)
    if (file != INVALID_HANDLE_VALUE && CloseHandle(file) == 0) {
        error = describe_os_error(static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}

TemporaryFile::~TemporaryFile() {
    if (handle_ != -1) {
        CloseHandle(reinterpret_cast<HANDLE>(handle_));  // NOLINT(*-reinterpret-cast, performance-no-int-to-ptr)
    }
    // The file goes first, after its handle is closed: RemoveDirectoryW takes only an empty
    // folder, and an open handle can keep a deleted file's name in it.
    DeleteFileW(system_path(path_).c_str());
    RemoveDirectoryW(system_path(folder_).c_str());
}

}  // namespace zanfer::platform
