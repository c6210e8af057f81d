// The program's own options: words that, alone on the command line, ask for something other than a face.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::app {

enum class ProgramOption { help, version };

struct OptionEntry {
    ProgramOption option;
    std::string_view short_name;
    std::string_view long_name;
    std::string_view meaning;  // the help's line for it
};

// Every option, in the order the help lists them. A new one is a new row here (and a new enumerator), nothing else
// in the help.
inline constexpr auto PROGRAM_OPTIONS = std::to_array<OptionEntry>({
    {ProgramOption::help, "-h", "--help", "show this help and exit"},
    {ProgramOption::version, "-V", "--version", "show the version and exit"},
});

// The option named by the arguments: only when it is the one argument, and no file of that name would be uploaded
// instead (a file called "--help" is uploaded, as any other).
std::optional<ProgramOption> program_option(const std::vector<std::filesystem::path>& arguments);

// "Zanfer Uploader", a blank, the version as the program shows it (core/version.h) and a line end.
std::string version_text();

// The usage: the two faces, the options, and where the settings file is looked for, with the one this copy uses.
std::string help_text();

}  // namespace zanfer::app
