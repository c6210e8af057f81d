// Access for the current user alone, as a security descriptor the platform's Win32 files give what they create.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

namespace zanfer::platform {

struct LocalDeleter {
    void operator()(void* memory) const;
};
using LocalHolder = std::unique_ptr<void, LocalDeleter>;

// Whom the descriptor's one entry reaches besides the object it is given to.
enum class OwnerOnlyScope {
    object,          // the object alone ("D:P(A;;FA;;;user)")
    folder_contents  // a folder, passed on to what it holds ("D:P(A;OICI;FA;;;user)")
};

// The process's user, as the TOKEN_USER its token holds; null when it cannot be read.
LocalHolder current_user();

// "Full access for the current user, nothing inherited from the folder above" as a self-relative security
// descriptor (a PSECURITY_DESCRIPTOR); null when the user's identity cannot be read.
LocalHolder owner_only_descriptor(OwnerOnlyScope scope);

// The user a process runs as, as a string SID ("S-1-5-21-..."); nothing when its token cannot be read.
std::optional<std::wstring> process_user_sid(HANDLE process);

}  // namespace zanfer::platform
