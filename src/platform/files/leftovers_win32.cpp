#include <windows.h>
// windows.h first: these build on its types.
#include <aclapi.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <ratio>
#include <string>
#include <vector>

#include "platform/files/leftover_names.h"
#include "platform/files/leftovers.h"
#include "platform/files/temporary_file.h"
#include "platform/win32/file_time.h"
#include "platform/win32/long_path.h"
#include "platform/win32/owner_only.h"

namespace zanfer::platform {
namespace {

using StartClock = std::chrono::system_clock;

// FILETIME counts 100-nanosecond steps from 1601; the clock counts from 1970.
constexpr std::uint64_t FILETIME_AT_1970 = 116444736000000000ULL;

struct FindCloser {
    void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<void, FindCloser>;

// The entries of `pattern` (a folder and a name with wildcards), without "." and "..".
std::vector<WIN32_FIND_DATAW> found(const std::filesystem::path& pattern) {
    std::vector<WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW entry{};
    HANDLE first =
        FindFirstFileExW(system_path(pattern).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (first == INVALID_HANDLE_VALUE) {
        return entries;
    }
    const Search search(first);
    do {
        const std::wstring_view name = static_cast<const wchar_t*>(entry.cFileName);
        if (name != L"." && name != L"..") {
            entries.push_back(entry);
        }
    } while (FindNextFileW(search.get(), &entry) != 0);
    return entries;
}

// The name as ASCII text, the only kind the program's own names are; nothing for any other.
std::optional<std::string> ascii(std::wstring_view name) {
    std::string text;
    for (const wchar_t c : name) {
        if (c == 0 || c > 0x7F) {
            return std::nullopt;
        }
        text += static_cast<char>(c);
    }
    return text;
}

// By the later of its creation and its last write: a file made anew under an old name may take the old one's
// creation time (the file system's "tunnelling").
bool made_before(const WIN32_FIND_DATAW& entry, StartClock::time_point run_start) {
    const std::uint64_t latest =
        std::max(file_time_ticks(entry.ftCreationTime), file_time_ticks(entry.ftLastWriteTime));
    const auto since_1970 = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>(
        static_cast<std::int64_t>(latest) - static_cast<std::int64_t>(FILETIME_AT_1970));
    return StartClock::time_point(std::chrono::duration_cast<StartClock::duration>(since_1970)) < run_start;
}

bool is_plain(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

bool is_plain_folder(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// True when `path` is the user's and the user's alone: owned by `user`, with an access list that lets no one else
// in (the system's own account aside, which reaches every file whatever the list says), as the program makes its
// temporary folders and files. A list inherited from a folder lets others in: the administrators, at least.
bool is_users_alone(const std::filesystem::path& path, PSID user) {
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(system_path(path).c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &list, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const LocalHolder held(descriptor);
    // No list at all lets everyone in.
    if (owner == nullptr || EqualSid(owner, user) == 0 || list == nullptr) {
        return false;
    }
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
    PSID system = nullptr;
    if (AllocateAndInitializeSid(&authority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system) == 0) {
        return false;
    }
    bool alone = true;
    for (DWORD index = 0; alone && index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (GetAce(list, index, &entry) == 0) {
            alone = false;
        } else if (const BYTE type = static_cast<ACE_HEADER*>(entry)->AceType; type == ACCESS_ALLOWED_ACE_TYPE) {
            PSID grantee = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
            alone = EqualSid(grantee, user) != 0 || EqualSid(grantee, system) != 0;
        } else {
            alone = type == ACCESS_DENIED_ACE_TYPE;  // a refusal lets no one in
        }
    }
    FreeSid(system);
    return alone;
}

// True unless `process` may still be running (see leftovers_posix.cpp): a process that cannot be opened for want
// of rights runs; one that has no such number does not.
bool maker_gone(std::uint64_t process) {
    if (process == GetCurrentProcessId() || process > MAXDWORD) {
        return true;
    }
    HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
    if (opened == nullptr) {
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    DWORD status = 0;
    const bool ended = GetExitCodeProcess(opened, &status) != 0 && status != STILL_ACTIVE;
    CloseHandle(opened);
    return ended;
}

void remove_folder(const std::filesystem::path& folder, PSID user) {
    if (!is_users_alone(folder, user)) {
        return;
    }
    const auto files = found(folder / L"*");
    for (const auto& file : files) {
        if (!is_plain(file)) {
            return;
        }
    }
    for (const auto& file : files) {
        DeleteFileW(system_path(folder / static_cast<const wchar_t*>(file.cFileName)).c_str());
    }
    RemoveDirectoryW(system_path(folder).c_str());
}

}  // namespace

void remove_stale_temporary_folders(StartClock::time_point run_start) {
    const std::filesystem::path base = temporary_folder_base();
    const LocalHolder user = current_user();
    if (base.empty() || !user) {
        return;
    }
    const PSID sid = static_cast<TOKEN_USER*>(user.get())->User.Sid;
    for (const auto& entry : found(base / L"zanfer-uploader-*")) {
        const auto name = ascii(static_cast<const wchar_t*>(entry.cFileName));
        const std::uint64_t maker = name ? temporary_folder_maker(*name, NameShape::windows).value_or(0) : 0;
        if (maker != 0 && is_plain_folder(entry) && made_before(entry, run_start) && maker_gone(maker)) {
            remove_folder(base / static_cast<const wchar_t*>(entry.cFileName), sid);
        }
    }
}

void remove_stale_save_files(const std::filesystem::path& file, StartClock::time_point run_start) {
    const std::wstring file_name = file.filename().native();
    const LocalHolder user = current_user();
    if (file_name.empty() || !user) {
        return;
    }
    const PSID sid = static_cast<TOKEN_USER*>(user.get())->User.Sid;
    const std::filesystem::path folder = file.parent_path();
    for (const auto& entry : found(folder / (file_name + L".*"))) {
        const std::wstring_view name = static_cast<const wchar_t*>(entry.cFileName);
        if (!name.starts_with(file_name)) {
            continue;
        }
        const auto suffix = ascii(name.substr(file_name.size()));
        const std::uint64_t maker = suffix ? settings_temporary_maker(*suffix, NameShape::windows).value_or(0) : 0;
        const std::filesystem::path path = folder / name;
        if (maker != 0 && is_plain(entry) && made_before(entry, run_start) && maker_gone(maker) &&
            is_users_alone(path, sid)) {
            DeleteFileW(system_path(path).c_str());
        }
    }
}

}  // namespace zanfer::platform
