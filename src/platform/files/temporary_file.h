// A file written for one upload (a pasted image) in a folder of its own that only the user may enter; the file and
// its folder are removed when the holder lets go.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/process/interrupt_removal.h"

namespace zanfer::platform {

// The system's folder for temporary files, where TemporaryFile makes its folders: POSIX $TMPDIR (an absolute
// path) or /tmp; Windows' GetTempPathW. Empty when Windows names none.
std::filesystem::path temporary_folder_base();

class TemporaryFile {
  public:
    // A new, empty file called `name` (a plain file name) in a new folder under the system's folder for temporary
    // files, open for appending; folder and file are the user's alone. The folder's name carries this process's
    // number (leftover_names.h), so that a later run can tell it from one still in use. Nothing, with the system's
    // message in `error`, when either could not be made; nothing is left behind then.
    static std::unique_ptr<TemporaryFile> create(const std::string& name, std::string& error);
    // create, append and finish in one.
    static std::unique_ptr<TemporaryFile> write(const std::string& name, std::string_view bytes, std::string& error);

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    TemporaryFile(TemporaryFile&&) = delete;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    // Removes the file and its folder; failures are silent (someone else may have removed them). Once the console
    // asked for it (remove_noted_files_on_interrupt), an interrupt removes them too, from the moment the folder is
    // made.
    ~TemporaryFile();

    // Adds `bytes` at the end; false with the system's message when they could not all be written.
    bool append(std::string_view bytes, std::string& error);
    // Closes the file for writing; false with the system's message when that failed.
    bool finish(std::string& error);

    const std::filesystem::path& path() const { return path_; }

  private:
    TemporaryFile(std::filesystem::path folder, std::filesystem::path path, std::intptr_t handle,
                  InterruptRemoval removal)
        : folder_(std::move(folder)), path_(std::move(path)), handle_(handle), removal_(std::move(removal)) {}

    std::filesystem::path folder_;
    std::filesystem::path path_;
    std::intptr_t handle_;      // the open file while it is written (a descriptor, or a HANDLE); -1 once finished
    InterruptRemoval removal_;  // let go of after the destructor has removed both
};

}  // namespace zanfer::platform
