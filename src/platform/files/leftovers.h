// What earlier runs of the program left behind when they ended before they could tidy up (killed by a signal, the
// machine stopped): a pasted image in its temporary folder, a settings save's temporary file holding the key. A
// run removes them at its start, cheaply (one look at each folder) and silently: a failure is not the run's concern.
// Only what has exactly the program's own names (leftover_names.h), is the user's own and the user's alone, is no
// link, was made before `run_start` and by a process that is no longer running is removed; a folder only while it
// holds nothing but plain files.
#pragma once

#include <chrono>
#include <filesystem>

namespace zanfer::platform {

// Temporary folders in the system's folder for them (TemporaryFile::create's).
void remove_stale_temporary_folders(std::chrono::system_clock::time_point run_start);

// The temporary files of saves of `file` (write_private_file's) beside it.
void remove_stale_save_files(const std::filesystem::path& file, std::chrono::system_clock::time_point run_start);

}  // namespace zanfer::platform
