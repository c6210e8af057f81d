// `zanfer-uploader --explorer-verb FILE...`: the command of the Explorer menu entry the Windows installer adds for
// files. Explorer runs it once per selected file; the runs hand their files to the first, which uploads the whole
// selection as `run` uploads files named on the command line.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "core/runtime.h"
#include "core/settings.h"

namespace zanfer::console {

inline constexpr std::string_view EXPLORER_VERB_OPTION = "--explorer-verb";

// The files after the option, when it comes first and no file of its name exists (such a file is uploaded as any
// other would be); nothing otherwise.
std::optional<std::vector<std::filesystem::path>> explorer_verb_files(
    const std::vector<std::filesystem::path>& arguments);

// Gathers the selection (platform/process/selection_hand_off.h) and uploads it when it is this run's; a run that handed
// its files over ends at once. Files that name no existing non-directory are dropped, as on a plain command line.
void run_explorer_verb(RuntimeHandle runtime, const std::vector<std::filesystem::path>& files, Settings settings);

}  // namespace zanfer::console
