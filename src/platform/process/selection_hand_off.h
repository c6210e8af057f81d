// Explorer starts a menu entry's command once for every selected file. The runs of one selection meet: the first to
// start gathers the selection, the others hand it their files over a pipe that only the same user in the same
// session can reach, and end; so a selection of any size uploads in one console run with one summary. The file
// managers of POSIX desktops pass a selection whole: there every run keeps its own files.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zanfer::platform {

struct GatheredSelection {
    bool handed_over = false;                  // another run took the files: nothing is left to do here
    std::vector<std::filesystem::path> files;  // this run's to upload: its own, then those handed to it
};

// `own_files` (absolute paths) handed to the run that gathers, or gathered here with those of the runs that start
// within moments (SELECTION_SETTLE, selection_message.h) of the last. Whatever goes wrong on the way, the files are
// uploaded by one run or another: a run that cannot hand its files over keeps them.
GatheredSelection gather_selection(const std::vector<std::filesystem::path>& own_files);

// The pipe the gathering run listens on, for this user and session (UTF-8); empty where there is none (POSIX).
std::string selection_pipe_name();

}  // namespace zanfer::platform
