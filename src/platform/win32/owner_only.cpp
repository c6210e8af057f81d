#include "platform/win32/owner_only.h"

#include <windows.h>
// windows.h first: these build on its types.
#include <sddl.h>

#include <string>

namespace zanfer::platform {

void LocalDeleter::operator()(void* memory) const { LocalFree(memory); }

namespace {

// The user a process runs as, as the TOKEN_USER its token holds; null when it cannot be read.
LocalHolder user_of(HANDLE process) {
    HANDLE token = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY, &token) == 0) {
        return nullptr;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    LocalHolder user(LocalAlloc(LPTR, size));
    const bool read = user && GetTokenInformation(token, TokenUser, user.get(), size, &size) != 0;
    CloseHandle(token);
    if (!read) {
        return nullptr;
    }
    return user;
}

std::optional<std::wstring> sid_text(const LocalHolder& user) {
    wchar_t* sid = nullptr;
    if (!user || ConvertSidToStringSidW(static_cast<TOKEN_USER*>(user.get())->User.Sid, &sid) == 0) {
        return std::nullopt;
    }
    std::wstring text(sid);
    LocalFree(sid);
    return text;
}

}  // namespace

LocalHolder current_user() { return user_of(GetCurrentProcess()); }

std::optional<std::wstring> process_user_sid(HANDLE process) { return sid_text(user_of(process)); }

LocalHolder owner_only_descriptor(OwnerOnlyScope scope) {
    const auto sid = sid_text(current_user());
    if (!sid) {
        return nullptr;
    }
    const std::wstring inheritance = scope == OwnerOnlyScope::folder_contents ? L"OICI" : L"";
    const std::wstring sddl = L"D:P(A;" + inheritance + L";FA;;;" + *sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr) ==
        0) {
        return nullptr;
    }
    return LocalHolder(descriptor);
}

}  // namespace zanfer::platform
