// Fake zenity and kdialog programs for the file picker's tests: each prints the paths it was given, joined the
// way the real program joins them, and records how it was called.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace zanfer {

// Installs `program` ("zenity" or "kdialog") in `dir`, answering `paths` and exiting with `status`. Call it
// before putting `dir` on PATH. The program writes its arguments to `dir`/called and the CHARSET it saw to
// `dir`/charset.
inline void install_fake_picker(const TempDir& dir, const std::string& program, const std::vector<std::string>& paths,
                                int status) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        dir.write("answer." + std::to_string(i), paths[i]);
    }
    // Only shell built-ins and /bin/cat by its full path: the tests' PATH may hold nothing else.
    const std::string script =
        "#!/bin/sh\n"
        "dir=${0%/*}\n"
        "printf '%s' \"${0##*/} $*\" > \"$dir/called\"\n"
        "printf '%s' \"${CHARSET-}\" > \"$dir/charset\"\n"
        "separator='\n'\n"
        "for argument in \"$@\"; do\n"
        "  case \"$argument\" in --separator=*) separator=${argument#--separator=} ;; esac\n"
        "done\n"
        "first=yes\n"
        "for answer in \"$dir\"/answer.*; do\n"
        "  [ -e \"$answer\" ] || continue\n"
        "  [ $first = yes ] || printf '%s' \"$separator\"\n"
        "  /bin/cat \"$answer\"\n"
        "  first=no\n"
        "done\n"
        "printf '\\n'\n"
        "exit " +
        std::to_string(status) + "\n";
    const auto file = dir.write(program, script);
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

}  // namespace zanfer
