// The console face started from the desktop without a terminal, as for files dropped on the launcher: the real
// executable in a session of its own (setsid, so no controlling terminal) with DISPLAY set, against the loopback
// test service. Stand-ins for the terminal programs and notify-send sit alone on PATH: each records how it was
// called, and a terminal runs the command it was given (or not, or late) with that command's output in a file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/console_window.h"
#include "core/settings.h"
#include "support/command_output.h"
#include "support/console_layout.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;
using test_support::TestService;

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
enum class Output { null_device, file, pipe, socket, terminal };

struct RunOptions {
    Output output = Output::null_device;
    bool display = true;
    std::string desktop;  // XDG_CURRENT_DESKTOP, when not empty
};

// How a stand-in terminal treats the command it is given.
enum class Terminal {
    runs,    // runs it and ends with it, as xterm does
    server,  // hands it to a server of its own and ends at once with status 0, as gnome-terminal does
    fails,   // ends with status 1 without running it: unconfigured, no display it can use
    late,    // runs it only once the program has given up waiting (its notification is there)
};

// The soft open-file limit the detached run starts with, below the hard one where there is room.
rlim_t starting_limit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    return std::min<rlim_t>(limit.rlim_max, 256);
}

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

    // A terminal that takes the command after `options`; it writes its arguments to <name>.argv and its open-file
    // limit to <name>.limit, and the command's output to terminal-output; terminal-done marks the command's end.
    void add_terminal(const std::string& name, int options, Terminal kind = Terminal::runs) {
        std::string body = "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$home/" + name +
                           ".argv\"\nulimit -S -n > \"$home/" + name + ".limit\"\nshift " + std::to_string(options) +
                           "\n";
        const std::string run = "\"$@\" > \"$home/terminal-output\" 2>&1; : > \"$home/terminal-done\"";
        switch (kind) {
            case Terminal::runs:
                body += run + "\n";
                break;
            case Terminal::server:
                body += "( " + run + " ) &\nexit 0\n";
                break;
            case Terminal::fails:
                body += "exit 1\n";
                break;
            case Terminal::late:
                body +=
                    "i=0\nwhile [ ! -e \"$home/notification\" ] && [ $i -lt 600 ]; do /bin/sleep 0.1; i=$((i+1)); "
                    "done\n" +
                    run + "\n";
                break;
        }
        add_program(name, body);
    }
    // A notify-send that prints no id, as one before libnotify 0.7.10 does; each call's arguments are added to
    // `notification`, followed by an empty line.
    void add_notifier() {
        add_program("notify-send",
                    "{ for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; echo; } >> \"$home/notification\"\n");
    }
    // The system's own program of that name on the run's PATH; false when it has none.
    bool add_system_program(const std::string& name, const fs::path& system_path) {
        if (!fs::exists(system_path)) {
            return false;
        }
        fs::create_symlink(system_path, dir_ / "bin" / name);
        return true;
    }

    fs::path write(const std::string& name, const std::string& contents) const { return dir_.write(name, contents); }
    // The runs have a session bus of their own, where a mock notification service writes down what it is sent to
    // `log` (tests/support/notification_bus.py).
    void serve_notifications(const fs::path& log) { notification_log_ = log; }
    // The runs get ZANFER_UPLOADER_OWN_TERMINAL set to `mark`, as though started in a terminal window.
    void set_mark(const std::string& mark) { mark_ = mark; }
    bool has(const std::string& name) const { return fs::exists(dir_ / name); }
    std::string read(const std::string& name) const { return dir_.read(name); }
    fs::path executable() const { return dir_ / "zanfer-uploader"; }
    fs::path path(const std::string& name) const { return dir_ / name; }

    // Waits for a file that something the run left behind writes; the deadline only ends a broken run.
    bool wait_for(const std::string& name) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!has(name) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return has(name);
    }

    // Starts the program with `files` in a new session, with the soft open-file limit of starting_limit(), and
    // waits for it; what it wrote to a pipe, a file or a socket.
    CommandOutput run(const std::vector<fs::path>& files, const fs::path& ca, const RunOptions& options) const {
        std::vector<std::string> variables = {"PATH=" + (dir_ / "bin").string(), "SSL_CERT_FILE=" + ca.string()};
        if (options.display) {
            variables.emplace_back("DISPLAY=:99");
        }
        if (!options.desktop.empty()) {
            variables.push_back("XDG_CURRENT_DESKTOP=" + options.desktop);
        }
        if (!mark_.empty()) {
            variables.push_back(std::string(console::OWN_WINDOW_VARIABLE) + "=" + mark_);
        }
        std::string command = "cd " + shell_quoted(dir_.path().string()) + " && ulimit -S -n " +
                              std::to_string(starting_limit()) + " && setsid ";
        if (options.output == Output::socket || options.output == Output::terminal) {
            command += "python3 " + shell_quoted(ZANFER_RUN_CONSOLE_SCRIPT) +
                       (options.output == Output::socket ? " --socket" : " --pty");
            for (const auto& variable : variables) {
                command += " --env " + shell_quoted(variable);
            }
            command += " --";
        } else {
            command += "env -i";
            for (const auto& variable : variables) {
                command += " " + shell_quoted(variable);
            }
            if (!notification_log_.empty()) {
                command += " \"DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS\"";
            }
        }
        command += " " + shell_quoted(executable().string());
        for (const auto& file : files) {
            command += " " + shell_quoted(file.string());
        }
        command += " </dev/null 2>stderr";
        if (options.output == Output::null_device) {
            command += " >/dev/null";
        } else if (options.output == Output::file) {
            command += " >output";
        }
        if (!notification_log_.empty()) {
            command = "python3 " + shell_quoted(ZANFER_NOTIFICATION_BUS_SCRIPT) + " " +
                      shell_quoted(notification_log_.string()) + " -- sh -c " + shell_quoted(command);
        }
        CommandOutput result = run_command(command);
        if (options.output == Output::file) {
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
    std::string mark_;
    fs::path notification_log_;
};

std::string recorded(const std::vector<std::string>& arguments) {
    std::string text;
    for (const auto& argument : arguments) {
        text += "[" + argument + "]\n";
    }
    return text;
}

// The stand-in notify-send's record of the calls that showed these bodies, one after the other: each asks for the
// notification's id, which the stand-in does not print, so none is replaced.
std::string notified(const std::vector<std::string>& bodies) {
    std::string text;
    for (const auto& body : bodies) {
        text += recorded({"--app-name=Zanfer Uploader", "--icon=zanfer-uploader", "--print-id", "--", "Zanfer Uploader",
                          body}) +
                "\n";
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

// The desktop's chosen terminal (xdg-terminal-exec) comes first, then the desktop's own, then Debian's alternative,
// then the terminals themselves; each gets the command as separate arguments after its own option, and the
// open-file limit the program started with. The run in the window ends with the prompt and the key wait.
TEST_F(OwnTerminal, DroppedFilesRunInTheDesktopsTerminalAndWaitForAKeyThere) {
    const struct {
        std::vector<std::pair<std::string, int>> installed;  // name, options before the command
        std::string desktop;
        std::string used;
        std::vector<std::string> lead;
    } cases[] = {
        {{{"xdg-terminal-exec", 0}, {"x-terminal-emulator", 1}, {"xterm", 1}}, "", "xdg-terminal-exec", {}},
        {{{"xdg-terminal-exec", 0}, {"konsole", 1}}, "KDE", "xdg-terminal-exec", {}},
        {{{"x-terminal-emulator", 1}, {"gnome-terminal", 1}, {"xterm", 1}}, "", "x-terminal-emulator", {"-e"}},
        {{{"x-terminal-emulator", 1}, {"kgx", 1}, {"gnome-terminal", 1}}, "GNOME", "kgx", {"--"}},
        {{{"x-terminal-emulator", 1}, {"gnome-terminal", 1}}, "ubuntu:GNOME", "gnome-terminal", {"--"}},
        {{{"x-terminal-emulator", 1}, {"konsole", 1}}, "KDE", "konsole", {"-e"}},
        {{{"x-terminal-emulator", 1}, {"xfce4-terminal", 1}}, "XFCE", "xfce4-terminal", {"-x"}},
        {{{"gnome-terminal", 1}, {"xterm", 1}}, "", "gnome-terminal", {"--"}},
        {{{"xfce4-terminal", 1}, {"xterm", 1}}, "", "xfce4-terminal", {"-x"}},
        {{{"xterm", 1}}, "", "xterm", {"-e"}},
    };
    std::size_t stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used + " on " + (c.desktop.empty() ? "no named desktop" : c.desktop));
        Desktop desktop(Settings{service.domain(), ""});
        for (const auto& [name, options] : c.installed) {
            desktop.add_terminal(name, options);
        }
        const auto file = desktop.write(AWKWARD_NAME, "0123456789");

        const auto run = desktop.run({file}, service.ca_path(), {.desktop = c.desktop});

        EXPECT_EQ(run.status, 0) << desktop.read("stderr");
        auto arguments = c.lead;
        arguments.push_back(desktop.executable().string());
        arguments.push_back(file.string());
        EXPECT_EQ(desktop.read(c.used + ".argv"), recorded(arguments));
        EXPECT_EQ(desktop.read(c.used + ".limit"), std::to_string(starting_limit()) + "\n");
        for (const auto& [name, options] : c.installed) {
            EXPECT_EQ(desktop.has(name + ".argv"), name == c.used) << name;
        }
        ASSERT_EQ(service.files().size(), stored + 1);
        EXPECT_EQ(service.files().at(stored).filename, AWKWARD_NAME);
        EXPECT_EQ(desktop.read("terminal-output"),
                  one_file_run(service.domain(), AWKWARD_NAME, url_of(stored)) + "  Press any key to exit...\n");
        EXPECT_EQ(desktop.read("clipboard"), url_of(stored));
        EXPECT_FALSE(desktop.has("pwned"));
        EXPECT_FALSE(desktop.has("notification"));
        ++stored;
    }
}

// The hand-off is confirmed by the run in the terminal. Whatever the terminal does, the files are uploaded once:
// by that run, or, when the terminal fails or the run in it does not come in time, by the program that was
// dropped on, which then notifies the summary (and the late run in the terminal does nothing).
TEST_F(OwnTerminal, EveryHandOffUploadsOnceAndNotifiesWhenNoTerminalShowsIt) {
    const struct {
        const char* name;
        Terminal terminal;
        Output output;
        bool in_terminal;   // the run in the terminal uploads; otherwise the program dropped on does
        bool terminal_ran;  // the terminal ran the command at all
    } cases[] = {
        {"the terminal runs it and confirms", Terminal::runs, Output::null_device, true, true},
        {"the terminal hands it to its server and ends at once", Terminal::server, Output::null_device, true, true},
        {"the terminal exits 1", Terminal::fails, Output::null_device, false, false},
        {"the run in the terminal never confirms in time", Terminal::late, Output::null_device, false, true},
        {"output to a socket: no terminal", Terminal::runs, Output::socket, false, false},
    };
    std::size_t stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop(Settings{service.domain(), ""});
        desktop.add_terminal("xdg-terminal-exec", 0, c.terminal);
        desktop.add_terminal("x-terminal-emulator", 1);
        desktop.add_notifier();
        const auto file = desktop.write("photo.jpg", "0123456789");

        const auto run = desktop.run({file}, service.ca_path(), {.output = c.output, .display = true, .desktop = ""});
        if (c.terminal_ran) {
            ASSERT_TRUE(desktop.wait_for("terminal-done"));
        }

        EXPECT_EQ(run.status, 0) << desktop.read("stderr");
        ASSERT_EQ(service.files().size(), stored + 1);
        EXPECT_EQ(desktop.read("clipboard"), url_of(stored));
        EXPECT_EQ(desktop.has("xdg-terminal-exec.argv"), c.output != Output::socket);
        EXPECT_FALSE(desktop.has("x-terminal-emulator.argv")) << "a failed hand-off opens no second window";
        const std::string run_text = one_file_run(service.domain(), "photo.jpg", url_of(stored));
        if (c.in_terminal) {
            EXPECT_EQ(desktop.read("terminal-output"), run_text + "  Press any key to exit...\n");
            EXPECT_FALSE(desktop.has("notification"));
        } else {
            EXPECT_EQ(desktop.read("terminal-output"), "") << "the late run takes nothing";
            EXPECT_EQ(desktop.read("notification"),
                      notified({"1 件のファイルをアップロード中…",
                                "Done: 1/1 succeeded\n" + url_of(stored) + "\nLast URL copied to clipboard"}));
        }
        if (c.output == Output::socket) {
            EXPECT_EQ(run.output, run_text);
        }
        ++stored;
    }
}

// Where no terminal can be had the files still go, and the summary comes as a desktop notification that names the
// files that failed and why (as markup, which the notification server reads).
TEST_F(OwnTerminal, WithoutATerminalTheSummaryComesAsANotification) {
    Desktop desktop(Settings{service.domain(), ""});
    desktop.add_notifier();
    const auto file = desktop.write("photo.jpg", "0123456789");
    const auto pipe = desktop.path("<b>&.fifo");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    const auto run = desktop.run({pipe, file}, service.ca_path(), {});

    EXPECT_EQ(run.status, 0) << desktop.read("stderr");
    ASSERT_EQ(service.files().size(), 1U);
    EXPECT_EQ(desktop.read("clipboard"), url_of(0));
    EXPECT_EQ(desktop.read("notification"),
              notified({"2 件のファイルをアップロード中…",
                        "Done: 1 succeeded  1 failed  (total 2)\n&lt;b&gt;&amp;.fifo: Not a regular file\n" +
                            url_of(0) + "\nLast URL copied to clipboard"}));
}

// With the desktop's own notify-send, which prints each notification's id, an unwatched run's notification comes at
// its start and is replaced as each file ends, and at last by the summary: one notification all along, never a
// stack of them. The notification service is python3-dbusmock's on a session bus of the run's own.
TEST_F(OwnTerminal, AnUnwatchedRunsNotificationIsReplacedAsItsFilesEnd) {
    Desktop desktop(Settings{service.domain(), ""});
    if (!desktop.add_system_program("notify-send", "/usr/bin/notify-send")) {
        GTEST_SKIP() << "no notify-send (libnotify-bin)";
    }
    const auto first = desktop.write("first.txt", "0123456789");
    const auto second = desktop.write("it's \"second\".txt", "0123456789");
    const auto third = desktop.write("third.txt", "0123456789");

    desktop.serve_notifications(desktop.path("log"));

    const auto run = desktop.run({first, second, third}, service.ca_path(),
                                 {.output = Output::file, .display = true, .desktop = ""});
    if (run.status == 77 << 8) {
        GTEST_SKIP() << run.output;
    }

    EXPECT_EQ(run.status, 0) << desktop.read("stderr");
    ASSERT_EQ(service.files().size(), 3U);
    EXPECT_EQ(desktop.read("log"),
              "0 3 件のファイルをアップロード中…\n"
              "1 3 件のファイルをアップロード中…\\n1 / 3 件完了\n"
              "1 3 件のファイルをアップロード中…\\n2 / 3 件完了\n"
              "1 Done: 3/3 succeeded\\n" +
                  url_of(2) + "\\nLast URL copied to clipboard\n");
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

        const auto run =
            desktop.run({file}, service.ca_path(), {.output = c.output, .display = c.display, .desktop = ""});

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

// A mark left in a shell's environment (a terminal that stays open after the run it was opened for) or set by hand
// names no run that hands files over: a run from a real terminal says so and uploads the files itself.
TEST_F(OwnTerminal, AMarkThatNamesNoHandOffIsReportedAndTheRunUploads) {
    const TempDir marks;
    // A socket where a hand-off's would be, in a folder of the listener's shape; a listening one stays open.
    const auto socket_at = [&marks](const std::string& folder, bool listening) {
        fs::create_directory(marks / folder);
        fs::permissions(marks / folder, fs::perms::owner_all, fs::perm_options::replace);
        const fs::path path = marks / folder / "hand-off";
        const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.string().copy(static_cast<char*>(address.sun_path), sizeof address.sun_path - 1);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket interface's own cast
        EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        if (!listening) {
            ::close(socket);
            return std::pair{path, -1};
        }
        EXPECT_EQ(::listen(socket, 4), 0);
        return std::pair{path, socket};
    };
    int listener = -1;
    const struct {
        const char* name;
        std::function<fs::path()> mark;  // empty when it cannot be staged here
    } cases[] = {
        {"a path to nothing", [] { return fs::path("/nonexistent/zanfer-uploader-hand-off-Ab3dE9/hand-off"); }},
        {"a plain file", [&marks] { return marks.write("plain", "not a socket"); }},
        // A killed run's: nothing listens on it any more.
        {"a socket nobody listens on", [&] { return socket_at("zanfer-uploader-hand-off-K1lled", false).first; }},
        // Given away where the test may (as root).
        {"another user's socket",
         [&] {
             const auto [path, socket] = socket_at("zanfer-uploader-hand-off-0ther5", true);
             listener = socket;
             return ::lchown(path.c_str(), 65534, 65534) == 0 && ::geteuid() != 65534 ? path : fs::path();
         }},
    };
    std::size_t stored = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path mark = c.mark();
        if (mark.empty()) {
            continue;
        }
        Desktop desktop(Settings{service.domain(), ""});
        const auto file = desktop.write("notes.txt", "0123456789");
        desktop.set_mark(mark.string());

        const auto run =
            desktop.run({file}, service.ca_path(), {.output = Output::terminal, .display = false, .desktop = ""});

        EXPECT_EQ(run.status, 0) << desktop.read("stderr");
        ASSERT_EQ(service.files().size(), stored + 1);
        EXPECT_EQ(run.output, "ZANFER_UPLOADER_OWN_TERMINAL names no run handing files over: uploading here\n" +
                                  one_file_run(service.domain(), "notes.txt", url_of(stored), false));
        ++stored;
    }
    EXPECT_FALSE(fs::exists(marks / "zanfer-uploader-hand-off-K1lled")) << "what the killed run left goes";
    if (listener >= 0) {
        EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "another user's socket was asked";
        ::close(listener);
    }
}

}  // namespace
}  // namespace zanfer
