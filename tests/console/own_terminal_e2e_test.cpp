// The console face started from the desktop without a terminal, as for files dropped on the launcher: the real
// executable in a session of its own (setsid, so no controlling terminal) with DISPLAY set, against the loopback
// test service. Stand-ins for the terminal programs and notify-send sit alone on PATH: each records how it was
// called, and a terminal runs the command it was given with that command's output in a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/settings.h"
#include "support/command_output.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;
using testing::TestService;

const std::string DOUBLE_RULE = "======================================\n";
const std::string RULE = "--------------------------------------\n";
const std::string FULL_BAR = "\r      [#########################] 100%  ";
// Quotes, a blank, a command substitution and a semicolon: harmless only when no shell ever reads the name.
const std::string AWKWARD_NAME = "it's \"a\" $(touch pwned);.txt";

// The run's output for one ten-byte file that is uploaded (and its URL copied, where there is a display).
std::string one_file_run(const std::string& domain, const std::string& name, const std::string& url,
                         bool copied = true) {
    return DOUBLE_RULE + "  Zanfer Uploader\n" + DOUBLE_RULE + "\n  Domain : " + domain +
           "\n  Mode   : Guest (no API key)\n\n[1/1] " + name + "  (10 B)\n" + FULL_BAR + "\n      [OK] " + url +
           "\n\n" + RULE + "  Done: 1/1 succeeded\n" + (copied ? "  Last URL copied to clipboard\n" : "") + RULE + "\n";
}

// Where the detached run's standard output goes.
enum class Output { null_device, file, pipe };

// A copy of the program with its settings file beside it, a bin directory that is its whole PATH, and the
// stand-ins put there.
class Desktop {
  public:
    explicit Desktop(const Settings& settings) {
        fs::copy_file(ZANFER_UPLOADER_PATH, executable());
        fs::permissions(executable(), fs::perms::owner_all);
        EXPECT_EQ(settings.save_to(dir_ / std::string(SETTINGS_FILE_NAME)), std::nullopt);
        fs::create_directory(dir_ / "bin");
        add_program("xclip", "/bin/cat > \"$home/clipboard\"\n");
    }

    // A terminal that takes the command after `options`; it writes its arguments to <name>.argv.
    void add_terminal(const std::string& name, int options) {
        add_program(name, "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$home/" + name + ".argv\"\nshift " +
                              std::to_string(options) + "\n\"$@\" > \"$home/terminal-output\" 2>&1\n");
    }
    void add_notifier() {
        add_program("notify-send", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$home/notification\"\n");
    }

    fs::path write(const std::string& name, const std::string& contents) const { return dir_.write(name, contents); }
    bool has(const std::string& name) const { return fs::exists(dir_ / name); }
    std::string read(const std::string& name) const { return dir_.read(name); }
    fs::path executable() const { return dir_ / "zanfer-uploader"; }

    // Starts the program with `files` in a new session and waits for it; what it wrote to a pipe or a file.
    CommandOutput run(const std::vector<fs::path>& files, const fs::path& ca, Output output,
                      bool display = true) const {
        std::string command = "cd " + shell_quoted(dir_.path().string()) + " && setsid env -i " +
                              shell_quoted("PATH=" + (dir_ / "bin").string()) + " " +
                              shell_quoted("SSL_CERT_FILE=" + ca.string()) + (display ? " DISPLAY=:99 " : " ") +
                              shell_quoted(executable().string());
        for (const auto& file : files) {
            command += " " + shell_quoted(file.string());
        }
        command += " </dev/null 2>stderr";
        if (output == Output::null_device) {
            command += " >/dev/null";
        } else if (output == Output::file) {
            command += " >output";
        }
        CommandOutput result = run_command(command);
        if (output == Output::file) {
            result.output = read("output");
        }
        return result;
    }

  private:
    void add_program(const std::string& name, const std::string& body) {
        const auto path = dir_.write("bin/" + name, "#!/bin/sh\nhome=\"${0%/*}/..\"\n" + body);
        fs::permissions(path, fs::perms::owner_all);
    }

    TempDir dir_;
};

std::string recorded(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        text += "[" + argument + "]\n";
    }
    return text;
}

class OwnTerminal : public ::testing::Test {
  protected:
    std::string url_of(std::size_t stored) const {
        return "https://" + service.domain() + "/f/" + service.files().at(stored).id;
    }
    TestService service;
};

// The desktop's own choice comes first, then Debian's, then the terminals themselves; each gets the command as
// separate arguments after its own option. The run in the window ends with the prompt and the key wait.
TEST_F(OwnTerminal, DroppedFilesRunInTheDesktopsTerminalAndWaitForAKeyThere) {
    const struct {
        std::vector<std::pair<std::string, int>> installed;  // name, options before the command
        std::string used;
        std::vector<std::string> lead;
    } cases[] = {
        {{{"xdg-terminal-exec", 0}, {"x-terminal-emulator", 1}, {"xterm", 1}}, "xdg-terminal-exec", {}},
        {{{"x-terminal-emulator", 1}, {"gnome-terminal", 1}, {"xterm", 1}}, "x-terminal-emulator", {"-e"}},
        {{{"gnome-terminal", 1}, {"xterm", 1}}, "gnome-terminal", {"--"}},
        {{{"xfce4-terminal", 1}, {"xterm", 1}}, "xfce4-terminal", {"-x"}},
        {{{"xterm", 1}}, "xterm", {"-e"}},
    };
    std::size_t stored = 0;
    for (const auto& c : cases) {
        Desktop desktop(Settings{service.domain(), ""});
        for (const auto& [name, options] : c.installed) {
            desktop.add_terminal(name, options);
        }
        const auto file = desktop.write(AWKWARD_NAME, "0123456789");

        const auto run = desktop.run({file}, service.ca_path(), Output::null_device);

        EXPECT_EQ(run.status, 0) << c.used << desktop.read("stderr");
        auto arguments = c.lead;
        arguments.push_back(desktop.executable().string());
        arguments.push_back(file.string());
        EXPECT_EQ(desktop.read(c.used + ".argv"), recorded(arguments)) << c.used;
        for (const auto& [name, options] : c.installed) {
            EXPECT_EQ(desktop.has(name + ".argv"), name == c.used) << name;
        }
        ASSERT_EQ(service.files().size(), stored + 1) << c.used;
        EXPECT_EQ(service.files().at(stored).filename, AWKWARD_NAME);
        EXPECT_EQ(desktop.read("terminal-output"),
                  one_file_run(service.domain(), AWKWARD_NAME, url_of(stored)) + "  Press any key to exit...\n")
            << c.used;
        EXPECT_EQ(desktop.read("clipboard"), url_of(stored));
        EXPECT_FALSE(desktop.has("pwned"));
        EXPECT_FALSE(desktop.has("notification"));
        ++stored;
    }
}

// Where no terminal can be had the files still go, and the summary comes as a desktop notification.
TEST_F(OwnTerminal, WithoutATerminalTheSummaryComesAsANotification) {
    Desktop desktop(Settings{service.domain(), ""});
    desktop.add_notifier();
    const auto file = desktop.write("photo.jpg", "0123456789");

    const auto run = desktop.run({file}, service.ca_path(), Output::null_device);

    EXPECT_EQ(run.status, 0) << desktop.read("stderr");
    ASSERT_EQ(service.files().size(), 1U);
    EXPECT_EQ(desktop.read("clipboard"), url_of(0));
    EXPECT_EQ(desktop.read("notification"),
              recorded({"--app-name=Zanfer Uploader", "--icon=zanfer-uploader", "--", "Zanfer Uploader",
                        "Done: 1/1 succeeded\n" + url_of(0) + "\nLast URL copied to clipboard"}));
}

// Output on a pipe or a file stays there, and a run away from any desktop writes where it was told, even with a
// terminal program at hand. A file may be the session's log, which nobody reads: the summary is notified too.
TEST_F(OwnTerminal, OutputOnAPipeOrAFileOrWithoutADesktopStaysWhereItIs) {
    const struct {
        const char* name;
        Output output;
        bool display;
        bool notified;
    } cases[] = {
        {"pipe", Output::pipe, true, false},
        {"file", Output::file, true, true},
        {"no desktop, pipe", Output::pipe, false, false},
        {"no desktop, nothing watching", Output::null_device, false, false},
    };
    std::size_t stored = 0;
    for (const auto& c : cases) {
        Desktop desktop(Settings{service.domain(), ""});
        desktop.add_terminal("x-terminal-emulator", 1);
        desktop.add_notifier();
        const auto file = desktop.write("notes.txt", "0123456789");

        const auto run = desktop.run({file}, service.ca_path(), c.output, c.display);

        EXPECT_EQ(run.status, 0) << c.name << desktop.read("stderr");
        ASSERT_EQ(service.files().size(), stored + 1) << c.name;
        if (c.output != Output::null_device) {
            EXPECT_EQ(run.output, one_file_run(service.domain(), "notes.txt", url_of(stored), c.display)) << c.name;
        }
        EXPECT_FALSE(desktop.has("x-terminal-emulator.argv")) << c.name;
        EXPECT_EQ(desktop.has("notification"), c.notified) << c.name;
        ++stored;
    }
}

}  // namespace
}  // namespace zanfer
