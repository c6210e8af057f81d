// Folders only the user may enter, for what two runs of the program share (the console's hand-off socket): made, and
// looked at before what is in them is trusted (POSIX systems).
#pragma once

#include <optional>
#include <string>

namespace zanfer::platform {

// A new folder named after `pattern`, a path whose last six characters are XXXXXX (the system fills them), that
// only its owner may read or enter. Nothing when none could be made.
std::optional<std::string> make_private_folder(const std::string& pattern);

// Removes `folder` when it is empty; true when it was removed.
bool remove_empty_folder(const std::string& folder);

enum class EntryKind { missing, folder, socket, other };

struct EntryStatus {
    EntryKind kind = EntryKind::missing;
    bool users_own = false;        // owned by the user the process acts as
    bool others_shut_out = false;  // no access at all for the group and others
};

// What `path` itself names, a symbolic link not followed (it is `other`). Nothing when that cannot be read for a
// reason other than its absence.
std::optional<EntryStatus> entry_status(const std::string& path);

}  // namespace zanfer::platform
