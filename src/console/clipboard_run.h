// `zanfer-uploader --clipboard`: the console face for what the clipboard holds (files copied in a file manager, or
// a screenshot), so that a key of the desktop can upload it.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/runtime.h"
#include "core/settings.h"

namespace zanfer::console {

inline constexpr std::string_view CLIPBOARD_OPTION = "--clipboard";

// True for a command line of that option alone. The entry point asks only when no file of that name exists: an
// argument that names a file is always that file's upload.
bool asks_for_clipboard(const std::vector<std::filesystem::path>& arguments);

// Uploads the clipboard's files, or its image from a private temporary file named clipboard-YYYYMMDD-HHMMSS.png
// (removed afterwards, also when the run is interrupted), as `run` uploads files named on the command line. Files
// that only plain text names are refused, and so is a clipboard whose owner sends too slowly. The exit status: 0
// when something was uploaded (however it went), 1 when the clipboard held nothing to upload or it was refused,
// which the run says.
int run_clipboard(const RuntimeHandle& runtime, const Settings& settings);

}  // namespace zanfer::console
