#include <windows.h>
// CommandLineToArgvW lives in shell32.
#include <shellapi.h>

#include <memory>
#include <span>

#include "platform/process/command_line.h"
#include "platform/win32/owner_only.h"

namespace zanfer::platform {
// The C runtime's argv is in the ANSI code page, which cannot hold every file name: the wide command line is
// split again by the system's own rules.
std::vector<std::filesystem::path> command_line_arguments(int /*argc*/, char** /*argv*/) {
    std::vector<std::filesystem::path> arguments;
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalDeleter> words(::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!words || count <= 1) {
        return arguments;
    }
    for (const LPWSTR word : std::span(words.get() + 1, static_cast<std::size_t>(count - 1))) {
        arguments.emplace_back(std::wstring(word));
    }
    return arguments;
}

}  // namespace zanfer::platform
