#include <windows.h>
// windows.h first: these build on its types.
#include <aclapi.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/files/leftover_names.h"
#include "platform/files/private_file.h"
#include "platform/text/utf16.h"
#include "platform/win32/handle.h"
#include "platform/win32/long_path.h"
#include "platform/win32/owner_only.h"

namespace zanfer::platform {
namespace {

// An antivirus scanner or a search indexer opens a file just written for a moment: a replacement refused for
// sharing is tried again for about half a second.
constexpr DWORD SHARING_RETRY_MS = 25;
constexpr int SHARING_TRIES = 20;
// Names for the temporary file tried before giving up, should every one be taken.
constexpr int NAME_TRIES = 16;

// CreateFileW's failure is INVALID_HANDLE_VALUE, which is no null pointer: the holder closes anything else.
struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

DWORD last_error_or(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

// Gives the file at `path` the descriptor's access list alone, protected from the folder's. ERROR_SUCCESS when
// it now has it, also when there is no such file.
DWORD make_owner_only(const std::wstring& path, PSECURITY_DESCRIPTOR descriptor) {
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL acl = nullptr;
    if (GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) == 0 || present == FALSE) {
        return last_error_or(ERROR_INVALID_SECURITY_DESCR);
    }
    const DWORD error = SetNamedSecurityInfoW(const_cast<wchar_t*>(path.c_str()), SE_FILE_OBJECT,
                                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                              nullptr, acl, nullptr);
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

// False for a volume that keeps no access lists at all (FAT and exFAT: a portable copy on a memory stick), where
// there is no list to set and none that could show the file to others. Asked of the folder by handle: the
// volume's own name and label are not needed (and Wine complains on standard error when asked for them).
bool volume_keeps_access_lists(const std::filesystem::path& folder) {
    const FileHandle handle(CreateFileW(system_path(folder.empty() ? std::filesystem::path(L".") : folder).c_str(),
                                        FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    DWORD flags = 0;
    if (handle.get() == INVALID_HANDLE_VALUE ||
        GetVolumeInformationByHandleW(handle.get(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) == 0) {
        return true;
    }
    return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// Makes the file hold `text` from its first byte, its end after it, flushed to the disk.
bool write_whole(HANDLE file, std::string_view text) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0 && write_all(file, text) &&
           SetEndOfFile(file) != 0 && FlushFileBuffers(file) != 0;
}

// A name beside `path` that no other save (of this process or another) uses at the same moment.
std::wstring temporary_name(const std::filesystem::path& path) {
    static std::atomic<unsigned> count{0};
    return path.native() +
           utf8_to_utf16(windows_settings_temporary_suffix(GetCurrentProcessId(), ++count, GetTickCount64()));
}

// `path` without the extended-length prefix GetFinalPathNameByHandleW puts before it ("\\?\C:\..." or
// "\\?\UNC\server\..."); system_path puts one back where the path needs it.
std::filesystem::path without_long_prefix(std::wstring path) {
    constexpr std::wstring_view LONG_PREFIX = L"\\\\?\\";
    constexpr std::wstring_view UNC = L"UNC\\";
    if (!std::wstring_view(path).starts_with(LONG_PREFIX)) {
        return path;
    }
    path.erase(0, LONG_PREFIX.size());
    if (std::wstring_view(path).starts_with(UNC)) {
        path.replace(0, UNC.size(), L"\\\\");
    }
    return path;
}

// The file a save of `path` replaces: `path` itself, or, for a symbolic link, the file the system reaches
// through it. ERROR_SUCCESS, or why the link cannot be
// followed: a link that leads nowhere is left as it is rather than replaced by a plain file, since the file it
// names cannot be told from the link alone without parsing its reparse data.
DWORD link_target(const std::filesystem::path& path, std::filesystem::path& target) {
    target = path;
    const std::wstring name = system_path(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return ERROR_SUCCESS;
    }
    const FileHandle file(CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return last_error_or(ERROR_OPEN_FAILED);
    }
    std::wstring final_path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.get(), final_path.data(),
                                                       static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            return last_error_or(ERROR_OPEN_FAILED);
        }
        if (length < final_path.size()) {
            final_path.resize(length);
            break;
        }
        final_path.resize(length);
    }
    target = without_long_prefix(std::move(final_path));
    return ERROR_SUCCESS;
}

// Writes `text` to a new temporary file beside `path`, made with `security`. Its name when written; otherwise
// nothing, with `error` set.
std::optional<std::wstring> write_temporary(const std::filesystem::path& path, std::string_view text,
                                            SECURITY_ATTRIBUTES* security, DWORD& error) {
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        const std::wstring temporary = system_path(temporary_name(path));
        FileHandle file(
            CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.get() == INVALID_HANDLE_VALUE) {
            error = last_error_or(ERROR_CANNOT_MAKE);
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
                continue;
            }
            return std::nullopt;
        }
        const bool written = write_all(file.get(), text) && FlushFileBuffers(file.get()) != 0;
        error = written ? ERROR_SUCCESS : last_error_or(ERROR_WRITE_FAULT);
        file.reset();
        if (!written) {
            DeleteFileW(temporary.c_str());
            return std::nullopt;
        }
        return temporary;
    }
    return std::nullopt;
}

// The file at `path` rewritten in place, for a folder that may not be written. The old text is read first and
// put back when the new one cannot be written whole (a full disk), so a failure leaves the file as it was.
DWORD rewrite_in_place(const std::wstring& path, std::string_view text) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return last_error_or(ERROR_OPEN_FAILED);
    }
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file.get(), &size) == 0) {
        return last_error_or(ERROR_READ_FAULT);
    }
    std::string old(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!old.empty() &&
        (ReadFile(file.get(), old.data(), static_cast<DWORD>(old.size()), &read, nullptr) == 0 || read != old.size())) {
        return last_error_or(ERROR_READ_FAULT);
    }
    if (write_whole(file.get(), text)) {
        return ERROR_SUCCESS;
    }
    const DWORD error = last_error_or(ERROR_WRITE_FAULT);
    write_whole(file.get(), old);
    return error;
}

// Puts the temporary file in the target's place. ReplaceFileW keeps the old file's attributes (hidden, say) and
// takes over its identity; where there is no old file a plain move does.
DWORD replace(const std::wstring& target, const std::wstring& temporary) {
    for (int attempt = 1;; ++attempt) {
        if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr) != 0) {
            return ERROR_SUCCESS;
        }
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                0) {
                return ERROR_SUCCESS;
            }
            error = GetLastError();
        }
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
             error != ERROR_UNABLE_TO_REMOVE_REPLACED && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) ||
            attempt == SHARING_TRIES) {
            return error;
        }
        Sleep(SHARING_RETRY_MS);
    }
}

}  // namespace

std::filesystem::path private_file_target(const std::filesystem::path& path) {
    std::filesystem::path target;
    return link_target(path, target) == ERROR_SUCCESS ? target : path;
}

int write_private_file(const std::filesystem::path& link, std::string_view text) {
    // A link is kept and what it leads to is written: replacing the link would leave a plain file in its place and
    // the file it leads to (a dotfile manager's copy) with the old text.
    std::filesystem::path path;
    if (const DWORD error = link_target(link, path); error != ERROR_SUCCESS) {
        return static_cast<int>(error);
    }
    // Without an owner-only access list the key would be readable through the folder's: no save then.
    const auto descriptor = owner_only_descriptor(OwnerOnlyScope::object);
    if (!descriptor) {
        return static_cast<int>(last_error_or(ERROR_INVALID_SECURITY_DESCR));
    }
    const std::wstring target = system_path(path);
    // An existing file is made the owner's alone before the key goes into it: ReplaceFileW gives the new file the
    // old one's access list, and a file rewritten in place keeps its own. (A new file gets the list as it is made.)
    if (volume_keeps_access_lists(path.parent_path())) {
        if (const DWORD error = make_owner_only(target, descriptor.get()); error != ERROR_SUCCESS) {
            return static_cast<int>(error);
        }
    }
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    DWORD error = ERROR_SUCCESS;
    const auto temporary = write_temporary(path, text, &security, error);
    if (!temporary) {
        if (error != ERROR_ACCESS_DENIED) {
            return static_cast<int>(error);
        }
        // A folder that may not be written, but a file in it that may be.
        const DWORD in_place = rewrite_in_place(target, text);
        return static_cast<int>(in_place == ERROR_FILE_NOT_FOUND ? error : in_place);
    }
    if (const DWORD replaced = replace(target, *temporary); replaced != ERROR_SUCCESS) {
        DeleteFileW(temporary->c_str());
        return static_cast<int>(replaced);
    }
    return 0;
}

}  // namespace zanfer::platform
