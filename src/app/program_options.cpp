/*
 * Recognises a lone option word and builds the text that answers it. Matching and the help's
 * option list both walk PROGRAM_OPTIONS, so a row added there is accepted and listed alike. The
 * help is put together at each call, because its settings paragraph depends on whether a user
 * configuration directory is found and its last line names the settings file in use.
 */
#include "app/program_options.h"

#include <algorithm>
#include <string>

#include "console/console_text.h"
#include "core/settings.h"
#include "core/upload_list.h"
#include "core/version.h"
#include "platform/files/path_text.h"
#include "platform/files/settings_folder.h"

namespace zanfer::app {

std::optional<ProgramOption> program_option(const std::vector<std::filesystem::path>& arguments) {
    // The upload filter is asked before the table, so an argument it keeps as a file never reaches
    // the comparison.
    if (arguments.size() != 1 || !filter_upload_list(arguments).empty()) {
        return std::nullopt;
    }
    const auto& word = arguments.front().native();
    for (const auto& entry : PROGRAM_OPTIONS) {
        // The table's names are turned into paths so that both sides have the system's native
        // character type, wide on Windows. The comparison is exact, case included: "-V" matches
        // and "-v" does not.
        if (word == std::filesystem::path(entry.short_name).native() ||
            word == std::filesystem::path(entry.long_name).native()) {
            return entry.option;
        }
    }
    return std::nullopt;
}

std::string version_text() { return std::string("Zanfer Uploader ").append(PROGRAM_VERSION).append("\n"); }

std::string help_text() {
    std::string text =
        "Usage: zanfer-uploader [FILE...]\n"
        "       zanfer-uploader --clipboard\n"
        "       zanfer-uploader --capture[=screen|window|all]\n"
        "       zanfer-uploader --explorer-verb FILE...\n"
        "       zanfer-uploader OPTION\n"
        "\n"
        "Without files, opens the window: drop files on it (or pick them) to upload them; each download URL goes\n"
        "to the clipboard. With files, uploads them one after the other in the console, with a progress bar, and\n"
        "puts the last URL on the clipboard. With --clipboard alone, uploads the files or the image on the\n"
        "clipboard the same way. With --capture alone, takes a screenshot and uploads it the same way: a region\n"
        "chosen on the screen (drag, click a window, or Enter for the monitor), the monitor under the pointer\n"
        "(=screen), the active window (=window) or every monitor (=all). With --explorer-verb first (the command\n"
        "of the Windows installer's Explorer menu entry, which Explorer runs once per selected file), the runs of\n"
        "one selection hand their files to the first, which uploads them all in one console run.\n"
        "\n"
        "Options (each alone on the command line, and only when no file has that name):\n";
    for (const auto& entry : PROGRAM_OPTIONS) {
        std::string names = "  " + std::string(entry.short_name) + ", " + std::string(entry.long_name);
        // Pads the names so that the meanings line up: "  -h, --help" has 12 characters and "  -V,
        // --version" 15, and both grow to 20. Names of 19 characters or more would still get two
        // blanks after them. The template argument is needed because the size and the literal 20
        // differ in type.
        names.resize(std::max<std::size_t>(names.size() + 2, 20), ' ');
        text += names + std::string(entry.meaning) + "\n";
    }
    // This piece stops after a comma, and each branch below carries the sentence on and ends it
    // with a full stop and a line end; the last line relies on that to start on its own.
    text +=
        "\n"
        "Settings: the lines DOMAIN=host and API_KEY=key (empty for guest mode) in " +
        std::string(SETTINGS_FILE_NAME) + ",\n";
    // Without such a directory the only place left to name is beside the program, so the condition
    // about a portable copy is left out as well.
    if (platform::user_config_directory()) {
        text +=
            "beside the program when one is there (a portable copy); otherwise, for an installed program or one\n"
            "whose folder cannot be written, in " +
            platform::user_settings_folder_text(SETTINGS_FOLDER_NAME) + ".\n";
    } else {
        text += "beside the program.\n";
    }
    // The path is outside text: a folder's name may hold controls that would move the cursor or retitle the terminal.
    text += "This copy's settings file: " + console::visible_text(platform::path_text(settings_file_path())) + "\n";
    return text;
}

}  // namespace zanfer::app
