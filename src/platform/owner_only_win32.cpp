/*
 * Builds a security descriptor that grants full access to the current process's user alone: the
 * user's SID is read from the process token as text, set into an SDDL string and converted by
 * Windows.
 */
#include "platform/owner_only_win32.h"

#include <windows.h>
// windows.h first: these build on its types.
#include <sddl.h>

#include <string>

namespace zanfer::platform {

void LocalDeleter::operator()(void* memory) const { LocalFree(memory); }

std::optional<std::wstring> process_user_sid(HANDLE process) {
    HANDLE token = nullptr;
    if (OpenProcessToken(process, TOKEN_QUERY, &token) == 0) {
        return std::nullopt;
    }
    DWORD size = 0;
    // Called without a buffer only to learn the size: the SID stored behind TOKEN_USER varies in
    // length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    LocalHolder user(LocalAlloc(LPTR, size));
    const bool read = user && GetTokenInformation(token, TokenUser, user.get(), size, &size) != 0;
    CloseHandle(token);
    wchar_t* sid = nullptr;
    // The Sid pointer leads into the block `user` holds, so that block must outlive this
    // conversion.
    if (!read || ConvertSidToStringSidW(static_cast<TOKEN_USER*>(user.get())->User.Sid, &sid) == 0) {
        return std::nullopt;
    }
    std::wstring text(sid);
    LocalFree(sid);
    return text;
}

LocalHolder owner_only_descriptor(OwnerOnlyScope scope) {
    const auto sid = process_user_sid(GetCurrentProcess());
    if (!sid) {
        return nullptr;
    }
    const std::wstring inheritance = scope == OwnerOnlyScope::folder_contents ? L"OICI" : L"";
    // P keeps out entries inherited from the parent folder; with folder_contents the entry reads
    // (A;OICI;FA;;;SID), which new files and subfolders inherit.
    const std::wstring sddl = L"D:P(A;" + inheritance + L";FA;;;" + *sid + L")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr) ==
        0) {
        return nullptr;
    }
    return LocalHolder(descriptor);
}

}  // namespace zanfer::platform
