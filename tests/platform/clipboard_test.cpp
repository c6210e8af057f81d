/*
 * Runs copy_to_clipboard against fake helper programs and checks which one it starts, with what
 * arguments and input, and what result it returns. Each case fills a temporary directory with
 * shell scripts named like the real helpers, then points PATH and the display variables at that
 * setup. The scripts leave their command line and input in files beside themselves, which the test
 * reads afterwards. The environment belongs to the whole process, so guard objects put the old
 * values back when a case ends.
 */
#include "platform/clipboard/text_out.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string before the variable is changed, because the pointer from getenv may
        // not outlive setenv.
        if (const char* old = std::getenv(name)) {
            saved_ = old;
        }
        apply(value);
    }
    // A copy would restore the variable a second time, at the end of its own life, so copying is
    // ruled out.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { apply(saved_); }

  private:
    // An empty string sets the variable to nothing, while nullopt removes it. The cases "empty
    // DISPLAY" and "no display server" depend on that difference.
    void apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // The pointer is kept without a copy and used again in the destructor, so the name must live
    // as long as the object; the callers pass literals.
    const char* name_;
    std::optional<std::string> saved_;
};

// Each fake helper records its name, its arguments and its input in the directory, then exits with `status`.
std::string recorder(int status) {
    // PATH holds only the test directory, so nothing but shell built-ins and /bin/cat by its full path.
    return "#!/bin/sh\n"
           "printf '%s' \"${0##*/} $*\" > \"${0%/*}/called\"\n"
           "/bin/cat > \"${0%/*}/input\"\n"
           "exit " +
           std::to_string(status) + "\n";
}

// `helpers` maps a program's name to its script, and `called` is the command line that script
// records: name, a space, then the arguments. Hence "wl-copy " with a space at the end when there
// are none.
struct CopyCase {
    const char* what;
    std::map<std::string, std::string> helpers;
    std::optional<std::string> wayland;
    std::optional<std::string> display;
    bool copied;
    std::string called;  // "" when no helper may run
};

TEST(Clipboard, ChoosesTheFirstAvailableHelperAndReportsItsStatus) {
    const CopyCase cases[] = {
        {"xclip under X",
         {{"xclip", recorder(0)}, {"xsel", recorder(0)}},
         std::nullopt,
         ":0",
         true,
         "xclip -selection clipboard"},
        {"xsel when xclip is missing", {{"xsel", recorder(0)}}, std::nullopt, ":0", true, "xsel --clipboard --input"},
        {"wl-copy first under Wayland",
         {{"wl-copy", recorder(0)}, {"xclip", recorder(0)}},
         "wayland-0",
         ":0",
         true,
         "wl-copy "},
        {"X helpers after a missing wl-copy",
         {{"xclip", recorder(0)}},
         "wayland-0",
         ":0",
         true,
         "xclip -selection clipboard"},
        {"non-zero status", {{"xclip", recorder(1)}}, std::nullopt, ":0", false, "xclip -selection clipboard"},
        {"no display server",
         {{"xclip", recorder(0)}, {"wl-copy", recorder(0)}},
         std::nullopt,
         std::nullopt,
         false,
         ""},
        {"empty DISPLAY", {{"xclip", recorder(0)}}, std::nullopt, "", false, ""},
        {"no helper installed", {}, "wayland-0", ":0", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [name, script] : c.helpers) {
            const auto file = dir.write(name, script);
            // The file has to be executable, or it could not be started as a helper.
            std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        }
        // Replaces PATH, so helpers installed on the machine cannot be picked. The guards are
        // declared after the directory and are therefore undone before it goes.
        const ScopedEnv path("PATH", dir.path().string());
        const ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedEnv display("DISPLAY", c.display);

        EXPECT_EQ(copy_to_clipboard("https://up.example/f/ab12"), c.copied);
        // Checked apart from the result, because a failing helper and no helper both return false;
        // the recorded command tells them apart.
        EXPECT_EQ(dir.read("called"), c.called);
        EXPECT_EQ(dir.read("input"), c.called.empty() ? "" : "https://up.example/f/ab12");
    }
}

TEST(Clipboard, HelperThatIgnoresItsInputDoesNotKillTheProgram) {
    TempDir dir;
    // The script closes its standard input without reading and exits with 0. Writing to a pipe
    // that has no reader raises SIGPIPE, which ends a process by default; the copy must survive
    // that and still report the helper's success.
    const auto file = dir.write("xclip", "#!/bin/sh\nexec 0<&-\nexit 0\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    const ScopedEnv path("PATH", dir.path().string());
    const ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    const ScopedEnv display("DISPLAY", ":0");

    // Far more than a pipe holds, so the write meets the closed read end.
    EXPECT_TRUE(copy_to_clipboard(std::string(4 << 20, 'u')));
}

}  // namespace
}  // namespace zanfer::platform
