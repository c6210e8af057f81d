#include <windows.h>
// windows.h first: these build on its types.
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>

#include "platform/long_path_win32.h"
#include "platform/private_file.h"

namespace zanfer::platform {
namespace {

// An antivirus scanner or a search indexer opens a file just written for a moment: a replacement refused for
// sharing is tried again for about half a second.
constexpr DWORD SHARING_RETRY_MS = 25;
constexpr int SHARING_TRIES = 20;

struct LocalDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

// "Full access for the current user, nothing inherited from the folder" as a security descriptor.
std::unique_ptr<void, LocalDeleter> owner_only_descriptor() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
        return nullptr;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<void, LocalDeleter> user(LocalAlloc(LPTR, size));
    const bool read = user && GetTokenInformation(token, TokenUser, user.get(), size, &size) != 0;
    CloseHandle(token);
    wchar_t* sid = nullptr;
    if (!read || ConvertSidToStringSidW(static_cast<TOKEN_USER*>(user.get())->User.Sid, &sid) == 0) {
        return nullptr;
    }
    const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
    LocalFree(sid);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr) ==
        0) {
        return nullptr;
    }
    return std::unique_ptr<void, LocalDeleter>(descriptor);
}

bool write_all(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        DWORD written = 0;
        if (WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0 || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return FlushFileBuffers(file) != 0;
}

// Writes a new file at `path` (CREATE_ALWAYS) or the existing one (TRUNCATE_EXISTING) with `security` for a new
// one. The system's error code when it fails.
DWORD write_file(const std::wstring& path, std::string_view text, DWORD disposition, SECURITY_ATTRIBUTES* security) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    const bool written = write_all(file, text);
    const DWORD error = written ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    return written ? ERROR_SUCCESS : (error == ERROR_SUCCESS ? ERROR_WRITE_FAULT : error);
}

// Puts the temporary file in the target's place. ReplaceFileW keeps the old file's attributes (hidden, say) and
// takes over its identity; where there is no old file a plain move does.
bool replace(const std::wstring& target, const std::wstring& temporary) {
    for (int attempt = 1;; ++attempt) {
        if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                         nullptr) != 0) {
            return true;
        }
        DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                0) {
                return true;
            }
            error = GetLastError();
        }
        if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED && error != ERROR_UNABLE_TO_REMOVE_REPLACED &&
             error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) ||
            attempt == SHARING_TRIES) {
            return false;
        }
        Sleep(SHARING_RETRY_MS);
    }
}

}  // namespace

bool write_private_file(const std::filesystem::path& path, std::string_view text) {
    const auto descriptor = owner_only_descriptor();
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor.get(), FALSE};
    SECURITY_ATTRIBUTES* owner_only = descriptor ? &security : nullptr;
    const std::wstring target = system_path(path);
    const std::wstring temporary = system_path(path.native() + L".tmp");

    const DWORD created = write_file(temporary, text, CREATE_ALWAYS, owner_only);
    if (created == ERROR_ACCESS_DENIED && GetFileAttributesW(temporary.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // A folder that may not be written but a file that may: the file is rewritten in place. (Denied with
        // something at the temporary file's place, a folder say, is a plain failure.)
        if (write_file(target, text, TRUNCATE_EXISTING, nullptr) != ERROR_SUCCESS) {
            return false;
        }
    } else if (created != ERROR_SUCCESS || !replace(target, temporary)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    // The replaced file's access list came along with ReplaceFileW, and a file rewritten in place keeps its own:
    // the key's file is made owner-only either way.
    if (descriptor) {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL acl = nullptr;
        if (GetSecurityDescriptorDacl(descriptor.get(), &present, &acl, &defaulted) != 0 && present != FALSE) {
            SetNamedSecurityInfoW(const_cast<wchar_t*>(target.c_str()), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                  acl, nullptr);
        }
    }
    return true;
}

}  // namespace zanfer::platform
