// What a dropped folder holds, read from the file system's metadata alone (no file is opened), for sending it as
// one archive or file by file. Symbolic links are never followed out of the folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/files/file_reader.h"

namespace zanfer::platform {

struct FolderItem {
    std::filesystem::path relative;  // below the listed folder, as the system names it
    // What to read: the file itself, or the target of a link to a file inside the folder.
    std::filesystem::path source;
    bool folder = false;
    FileStamp stamp;  // a file's, as FileReader::stamp gives it once it is open; nothing for a folder
    // The modification time as ZIP archives keep it: local time in two-second steps, 1980 to 2107.
    std::uint16_t dos_time = 0;
    std::uint16_t dos_date = 0x21;
    std::uint32_t mode = 0;  // POSIX permission bits; 0 where the system has none
};

// A folder that could not be listed: the system's error code.
struct FolderProblem {
    std::filesystem::path relative;  // empty for the listed folder itself
    int error = 0;
};

struct FolderListing {
    FolderItem root;  // the listed folder itself, its relative name empty
    // Every folder and regular file below the folder, each folder before what it holds and the names of one
    // folder in the order of their bytes (POSIX) or UTF-16 units (Windows). A link to a file inside the folder is
    // a file of the link's name; a link to a folder is never entered (the folder it names, when inside, is listed
    // on its own), and a link out of the folder, a broken one, a pipe, a socket or a device is left out.
    std::vector<FolderItem> items;
    std::vector<FolderProblem> problems;
};

// Lists `root` (a link naming the folder is followed: it is what was dropped) and everything below it.
FolderListing list_folder(const std::filesystem::path& root);

}  // namespace zanfer::platform
