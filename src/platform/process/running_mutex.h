// The sign, for the Windows installer, that the program is running: a named mutex every run of the program holds
// until it ends, which the installer looks for before it replaces or removes the executable.
#pragma once

namespace zanfer::platform {

// The mutex's name, in the session's own namespace ("Local\"): a per-user install is replaced from the user's
// session, and another session's copies belong to other users' installs. The installer
// (src/app/windows/installer.nsi) opens the same name.
inline constexpr const char* RUNNING_MUTEX_NAME = "Local\\ZanferUploader.Running";

// Holds the mutex for the rest of the process (several runs hold it together); nothing where there is no such
// installer (POSIX), or when the system refuses it: the installer then merely cannot tell.
void hold_running_mutex();

}  // namespace zanfer::platform
