// The real executable against the loopback test service, with standard output on a pseudo-terminal and on a pipe;
// each run's whole output is compared byte for byte. When the environment names a Windows build (ZANFER_WINDOWS_BUILD,
// the windows preset's build directory), the same runs are made with its executable under Wine.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/settings.h"
#include "support/command_output.h"
#include "support/console_layout.h"
#include "support/temp_dir.h"
#include "support/windows_build.h"
#include "test_service/test_service.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;
using test_support::ScriptedAnswer;
using test_support::TestService;

std::string banner(const std::string& domain, bool authenticated) {
    return DOUBLE_RULE + "  Zanfer Uploader\n" + DOUBLE_RULE + "\n  Domain : " + domain +
           "\n  Mode   : " + (authenticated ? "Authenticated" : "Guest (no API key)") + "\n\n";
}

ScriptedAnswer answer(int status, std::string body,
                      test_support::AnswerBehaviour behaviour = test_support::AnswerBehaviour::normal) {
    ScriptedAnswer scripted;
    scripted.status = status;
    scripted.body = std::move(body);
    scripted.behaviour = behaviour;
    return scripted;
}

enum class Clipboard { recorder, none };

// Which executable runs, and where its standard output goes.
struct Face {
    std::string mode;  // run_console.py's --pty or --pipe
    bool windows = false;

    // What a terminal shows of the output. Wine draws the console of a Windows program on a Unix terminal in its own
    // way: it hides the cursor while it writes, ends lines with CR LF, leaves out a CR where the cursor already is
    // at the start of a line, and clears the rest of a line and moves over blanks rather than writing them. Both
    // the output and the expected bytes are brought to that form, so what is compared is what the user sees.
    std::string shown(const std::string& output) const {
        if (!windows || mode != "--pty") {
            return output;
        }
        static const std::regex cursor("\x1B\\[\\?25[hl]");
        static const std::regex line_end("\r\n");
        static const std::regex needless_return("\n\r");
        std::string text = std::regex_replace(output, cursor, "");
        text = std::regex_replace(text, line_end, "\n");
        text = std::regex_replace(text, needless_return, "\n");
        // "\x1B[K\x1B[<n>C" after a line's last character: n blanks on the screen.
        static const std::regex cleared_blanks("\x1B\\[K\x1B\\[([0-9]+)C");
        std::smatch match;
        std::string shown_text;
        auto from = text.cbegin();
        while (std::regex_search(from, text.cend(), match, cleared_blanks)) {
            shown_text.append(from, match[0].first);
            shown_text.append(std::stoul(match[1].str()), ' ');
            from = match[0].second;
        }
        shown_text.append(from, text.cend());
        return shown_text;
    }

    // A Windows program whose standard output is no console opens a console of its own and shows the prompt
    // there, where it waits for the key: the output it redirected holds no prompt.
    std::string expected(const std::string& output) const {
        if (windows && mode == "--pipe") {
            return output;
        }
        return shown(output);
    }

    // The system's text for a missing file.
    std::string missing_file_text() const {
        return windows ? WINDOWS_FILE_NOT_FOUND : "No such file or directory (os error 2)";
    }
    static constexpr const char* WINDOWS_FILE_NOT_FOUND = "File not found. (os error 2)";
};

// Test names show the face in words.
void PrintTo(const Face& face, std::ostream* out) { *out << (face.windows ? "Windows, " : "") << face.mode; }

// The Windows path Wine gives a Unix one: the Unix root is its drive Z:.
std::string wine_path(const fs::path& path) {
    std::string text = "Z:" + path.string();
    for (char& c : text) {
        c = c == '/' ? '\\' : c;
    }
    return text;
}

// Wine has no clip.exe: the stand-in goes into the prefix's system directory, once, and records where the
// environment tells it to.
void install_clip_stand_in() {
    const fs::path system = fs::path(windows_build()) / "wine-prefix/drive_c/windows/system32";
    const fs::path installed = system / "clip.exe";
    const fs::path recorder = fs::path(windows_build()) / "tests/clip_recorder.exe";
    if (fs::exists(installed) && fs::file_size(installed) == fs::file_size(recorder)) {
        return;
    }
    const fs::path incoming = system / ("clip.exe." + std::to_string(::getpid()));
    fs::copy_file(recorder, incoming, fs::copy_options::overwrite_existing);
    fs::rename(incoming, installed);
}

// One installation of the program: its own directory with the executable, the settings file (unless there are no
// settings) and a bin directory that is the program's whole PATH.
class Installation {
  public:
    Installation(const std::optional<Settings>& settings, Clipboard clipboard, const Face& face)
        : face_(face), clipboard_(clipboard) {
        fs::copy_file(face.windows ? fs::path(windows_build()) / "zanfer-uploader.exe" : fs::path(ZANFER_UPLOADER_PATH),
                      executable());
        fs::permissions(executable(), fs::perms::owner_all);
        if (settings) {
            EXPECT_EQ(settings->save_to(dir_ / std::string(SETTINGS_FILE_NAME)), std::nullopt);
        }
        fs::create_directory(dir_ / "bin");
        if (clipboard == Clipboard::recorder && !face.windows) {
            const auto helper = dir_.write("bin/xclip", "#!/bin/sh\n/bin/cat > \"${0%/*}/../clipboard\"\n");
            fs::permissions(helper, fs::perms::owner_all);
        }
    }

    fs::path executable() const { return dir_ / (face_.windows ? "zanfer-uploader.exe" : "zanfer-uploader"); }
    fs::path file(const std::string& name) const { return dir_ / name; }
    fs::path write(const std::string& name, std::string_view contents) const { return dir_.write(name, contents); }
    bool clipboard_used() const { return fs::exists(dir_ / "clipboard"); }
    // The stand-in clip.exe records its own path on a first line; it must be the system directory's.
    std::string clipboard() const {
        const std::string recorded = dir_.read("clipboard");
        if (!face_.windows) {
            return recorded;
        }
        const auto line_end = recorded.find('\n');
        EXPECT_EQ(recorded.substr(0, line_end), "C:\\windows\\system32\\clip.exe");
        return line_end == std::string::npos ? std::string() : recorded.substr(line_end + 1);
    }

    CommandOutput run(const std::string& mode, const fs::path& ca, const std::vector<fs::path>& files,
                      const std::string& options = "") const {
        std::string command = "python3 " + shell_quoted(ZANFER_RUN_CONSOLE_SCRIPT) + " " + mode + options;
        if (face_.windows) {
            command += windows_environment();
        } else {
            command += " --env " + shell_quoted("SSL_CERT_FILE=" + ca.string());
            command += " --env " + shell_quoted("PATH=" + (dir_ / "bin").string());
            command += " --env DISPLAY=:99";
        }
        command += " --cwd " + shell_quoted(dir_.path().string()) + " -- ";
        command += face_.windows ? shell_quoted(ZANFER_WINE_RUN) + " " : std::string();
        command += shell_quoted(executable().string());
        for (const auto& f : files) {
            command += " " + shell_quoted(face_.windows ? wine_path(f) : f.string());
        }
        return run_command(command);
    }

  private:
    // Wine needs a home, its prefix and a UTF-8 locale (it turns the Unix arguments into UTF-16 by the locale).
    std::string windows_environment() const {
        const char* home = std::getenv("HOME");  // NOLINT(concurrency-mt-unsafe)
        std::string env = " --env LANG=C.UTF-8 --env PATH=/usr/local/bin:/usr/bin:/bin";
        env += " --env " + shell_quoted(std::string("HOME=") + (home != nullptr ? home : "/root"));
        env += " --env " + shell_quoted("ZANFER_WINE_PREFIX=" + windows_build() + "/wine-prefix");
        if (clipboard_ == Clipboard::recorder) {
            install_clip_stand_in();
            env += " --env " + shell_quoted("ZANFER_CLIP_RECORD=" + wine_path(dir_ / "clipboard"));
        } else {
            // clip.exe is there, but fails: the program must then say nothing about the clipboard.
            env += " --env ZANFER_CLIP_STATUS=1";
        }
        return env;
    }

    Face face_;
    Clipboard clipboard_;
    TempDir dir_;
};

// A Windows program under Wine trusts the CA kept in its prefix (and no other test CA), and reaches the service by
// the name "localhost": Wine's WinHTTP matches certificates by host names only.
test_support::TestServiceOptions service_options(const Face& face) {
    test_support::TestServiceOptions options;
    if (face.windows && !windows_build().empty()) {
        options.ca_dir = fs::path(windows_build()) / "wine-prefix" / "zanfer-test-ca";
        options.host_name = "localhost";
    }
    return options;
}

// The prefix's store trusts the kept CA once it has been added to it; scripts/with-test-service does that (and
// nothing more when it is done) before it runs the program it is given, here one that does nothing.
bool prefix_trusts_kept_ca() {
    static const bool trusted = [] {
        const std::string command = "python3 " + shell_quoted(ZANFER_WITH_TEST_SERVICE) + " " +
                                    shell_quoted(ZANFER_TEST_SERVICE_PATH) + " " +
                                    shell_quoted(windows_build() + "/tools/trust_ca/zanfer-trust-ca.exe") + " true";
        const std::string prefix = "ZANFER_WINE_PREFIX=" + shell_quoted(windows_build() + "/wine-prefix") + " ";
        return std::system((prefix + command).c_str()) == 0;  // NOLINT(concurrency-mt-unsafe,cert-env33-c)
    }();
    return trusted;
}

class ConsoleEndToEnd : public ::testing::TestWithParam<Face> {
  protected:
    void SetUp() override {
        if (GetParam().windows && windows_build().empty()) {
            GTEST_SKIP() << "ZANFER_WINDOWS_BUILD names no Windows build";
        }
        if (GetParam().windows) {
            ASSERT_TRUE(prefix_trusts_kept_ca());
        }
    }

    std::string url_of(std::size_t stored) const {
        return "https://" + service.domain() + "/f/" + service.files().at(stored).id;
    }

    TestService service{service_options(GetParam())};
};

// The progress lines drawn after `file_line` in `shown`, when they are bars that only grow and end at 100 %; the
// lines and why otherwise.
std::string growing_bars(const std::string& shown, const std::string& file_line) {
    const auto start = shown.find(file_line);
    const auto end = shown.find("\n      [OK] ");
    if (start == std::string::npos || end == std::string::npos || end < start + file_line.size()) {
        return "no progress lines in: " + shown;
    }
    const std::string bars = shown.substr(start + file_line.size(), end - start - file_line.size());
    static const std::regex bar("\r      \\[#*\\.*\\] +([0-9]+)%  ");
    int before = -1;
    std::size_t at = 0;
    for (std::smatch match;
         at < bars.size() && std::regex_search(bars.cbegin() + static_cast<std::ptrdiff_t>(at), bars.cend(), match, bar,
                                               std::regex_constants::match_continuous);
         at += static_cast<std::size_t>(match.length(0))) {
        const int percent = std::stoi(match[1].str());
        if (percent <= before) {
            return "a bar that did not grow: " + bars;
        }
        before = percent;
    }
    return at == bars.size() && before == 100 ? bars : "not bars growing to 100 %: " + bars;
}

TEST_P(ConsoleEndToEnd, OneFileSucceedsWithProgressAndReachesTheClipboard) {
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder, GetParam());
    const auto file = app.write("sample.bin", std::string(200000, 's'));

    const auto run = app.run(GetParam().mode, service.ca_path(), {file});

    ASSERT_EQ(service.files().size(), 1U);
    const std::string url = url_of(0);
    // WinHTTP's progress is what it was handed, piece by piece; libcurl's is what has left the machine, which on
    // loopback follows at its own pace.
    const std::string file_line = "[1/1] sample.bin  (195.3 KB)\n";
    const std::string bars = GetParam().windows ? "\r      [########.................]  33%  "
                                                  "\r      [################.........]  66%  "
                                                  "\r      [########################.]  98%  "
                                                  "\r      [#########################] 100%  "
                                                : growing_bars(GetParam().shown(run.output), file_line);
    EXPECT_EQ(GetParam().shown(run.output),
              GetParam().expected(banner(service.domain(), false) + file_line + bars + "\n      [OK] " + url + "\n\n" +
                                  RULE + "  Done: 1/1 succeeded\n  Last URL copied to clipboard\n" + RULE + "\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(app.clipboard(), url);
    const auto request = service.requests().at(0);
    EXPECT_EQ(request.header_count("X-API-Key"), 0U);
    EXPECT_EQ(request.header_count("X-Comment"), 0U);
    EXPECT_EQ(request.header_count("X-Download-Password"), 0U);
}

TEST_P(ConsoleEndToEnd, SecondOfThreeRefusedGivesFailureSummaryAndCopiesTheThird) {
    service.script("POST", "/upload/raw", answer(200, R"({"url":"https://u.example/f/1"})"));
    service.script("POST", "/upload/raw", answer(413, R"({"detail":"File too large"})"));
    service.script("POST", "/upload/raw", answer(200, R"({"url":"https://u.example/f/3"})"));
    const Installation app(Settings{service.domain(), "k-123"}, Clipboard::recorder, GetParam());
    const auto one = app.write("one.txt", "0123456789");
    const auto two = app.write("two.txt", "0123456789");
    const auto three = app.write("three.txt", "0123456789");

    const auto run = app.run(GetParam().mode, service.ca_path(), {one, two, three});

    EXPECT_EQ(GetParam().shown(run.output),
              GetParam().expected(banner(service.domain(), true) + "[1/3] one.txt  (10 B)\n" + FULL_BAR +
                                  "\n      [OK] https://u.example/f/1\n\n" + "[2/3] two.txt  (10 B)\n" + FULL_BAR +
                                  "\n      [NG] File too large\n\n" + "[3/3] three.txt  (10 B)\n" + FULL_BAR +
                                  "\n      [OK] https://u.example/f/3\n\n" + RULE +
                                  "  Done: 2 succeeded  1 failed  (total 3)\n  Last URL copied to clipboard\n" + RULE +
                                  "\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(app.clipboard(), "https://u.example/f/3");
    for (const auto& request : service.requests()) {
        EXPECT_EQ(request.header("X-API-Key"), "k-123");
    }
}

TEST_P(ConsoleEndToEnd, EmptyFileAndJapaneseNameWithoutClipboardHelper) {
    service.add_account("k-9", "hanako", 1024, 100);
    const Installation app(Settings{service.domain(), "k-9"}, Clipboard::none, GetParam());
    const auto empty = app.write("empty.dat", "");
    const auto japanese = app.write("写真 2024.txt", "hello");

    const auto run = app.run(GetParam().mode, service.ca_path(), {empty, japanese});

    ASSERT_EQ(service.files().size(), 2U);
    EXPECT_EQ(GetParam().shown(run.output),
              GetParam().expected(banner(service.domain(), true) + "[1/2] empty.dat  (0 B)\n\n      [OK] " + url_of(0) +
                                  "\n\n" + "[2/2] 写真 2024.txt  (5 B)\n" + FULL_BAR + "\n      [OK] " + url_of(1) +
                                  "\n\n" + RULE + "  Done: 2/2 succeeded\n" + RULE + "\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(service.files().at(1).filename, "写真 2024.txt");
    EXPECT_EQ(service.requests().at(1).header("X-Filename"), "%E5%86%99%E7%9C%9F%202024.txt");
    EXPECT_EQ(service.requests().at(0).header("Content-Length"), "0");
    EXPECT_EQ(service.requests().at(0).header("X-API-Key"), "k-9");
}

TEST_P(ConsoleEndToEnd, FileRemovedAfterStartIsListedEmptyAndFails) {
    // The first answer is held back until the second file is gone, so the program has already checked it.
    service.script("POST", "/upload/raw",
                   answer(200, R"({"url":"https://u.example/f/kept"})", test_support::AnswerBehaviour::stall));
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder, GetParam());
    const auto kept = app.write("kept.txt", "k");
    const auto gone = app.write("gone.txt", "g");

    auto pending = std::async(std::launch::async, [&] {
        return app.run(GetParam().mode, service.ca_path(), {kept, gone});
    });
    ASSERT_TRUE(service.wait_for_stalled(1, std::chrono::minutes(2)));
    fs::remove(gone);
    service.release_stalled();
    const auto run = pending.get();

    EXPECT_EQ(GetParam().shown(run.output),
              GetParam().expected(banner(service.domain(), false) + "[1/2] kept.txt  (1 B)\n" + FULL_BAR +
                                  "\n      [OK] https://u.example/f/kept\n\n" + "[2/2] gone.txt  (0 B)\n\n      [NG] " +
                                  GetParam().missing_file_text() + "\n\n" + RULE +
                                  "  Done: 1 succeeded  1 failed  (total 2)\n  Last URL copied to clipboard\n" + RULE +
                                  "\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(app.clipboard(), "https://u.example/f/kept");
}

TEST_P(ConsoleEndToEnd, NamedPipeWithoutWriterIsRefusedAndTheNextFileIsSent) {
    if (GetParam().windows) {
        GTEST_SKIP() << "a Unix named pipe is no file a Windows program is given";
    }
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder, GetParam());
    const auto before = app.write("before.txt", "b");
    const auto pipe = app.file("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto after = app.write("after.txt", "a");

    const auto run = app.run(GetParam().mode, service.ca_path(), {before, pipe, after});

    ASSERT_EQ(service.files().size(), 2U);
    EXPECT_EQ(run.output, banner(service.domain(), false) + "[1/3] before.txt  (1 B)\n" + FULL_BAR + "\n      [OK] " +
                              url_of(0) + "\n\n" + "[2/3] pipe  (0 B)\n\n      [NG] Not a regular file\n\n" +
                              "[3/3] after.txt  (1 B)\n" + FULL_BAR + "\n      [OK] " + url_of(1) + "\n\n" + RULE +
                              "  Done: 2 succeeded  1 failed  (total 3)\n  Last URL copied to clipboard\n" + RULE +
                              "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(app.clipboard(), url_of(1));
}

// A name or an answer that holds escape sequences must not retitle the terminal or clear it: the controls show.
TEST_P(ConsoleEndToEnd, ControlCharactersInNamesAndAnswersAreShownEscaped) {
    service.script("POST", "/upload/raw", answer(400, R"({"detail":"bad\u001b[2J\u001b]0;owned\u0007 name"})"));
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder, GetParam());
    // Windows forbids controls in file names; there the answer alone carries them.
    const std::string name = GetParam().windows ? "plain.txt" : "a\x1B]0;owned\x07\x1B[2J\xC2\x9B.txt";
    const std::string shown_name = GetParam().windows ? "plain.txt" : "a\\x1B]0;owned\\x07\\x1B[2J\\u009B.txt";
    const auto file = app.write(name, "0123456789");

    const auto run = app.run(GetParam().mode, service.ca_path(), {file});

    EXPECT_EQ(GetParam().shown(run.output),
              GetParam().expected(banner(service.domain(), false) + "[1/1] " + shown_name + "  (10 B)\n" + FULL_BAR +
                                  "\n      [NG] bad\\x1B[2J\\x1B]0;owned\\x07 name\n\n" + RULE +
                                  "  Done: 0 succeeded  1 failed  (total 1)\n" + RULE + "\n"));
    EXPECT_EQ(run.status, 0);
}

TEST_P(ConsoleEndToEnd, UnreachableServiceFailsEveryUploadWithoutClipboard) {
    std::string domain;
    {
        const TestService gone(service_options(GetParam()));
        domain = gone.domain();
    }
    const Installation app(Settings{domain, ""}, Clipboard::recorder, GetParam());
    const auto file = app.write("a.txt", "a");

    const auto run = app.run(GetParam().mode, service.ca_path(), {file});

    EXPECT_EQ(GetParam().shown(run.output),
              GetParam().expected(
                  banner(domain, false) + "[1/1] a.txt  (1 B)\n\n      [NG] error sending request for url (https://" +
                  domain + "/upload/raw)\n\n" + RULE + "  Done: 0 succeeded  1 failed  (total 1)\n" + RULE + "\n"));
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(app.clipboard_used());
}

TEST_P(ConsoleEndToEnd, WithoutConsoleItOpensOneAndWaitsForAKey) {
    if (!GetParam().windows || GetParam().mode != "--pipe") {
        GTEST_SKIP() << "only a Windows program opens a console of its own";
    }
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder, GetParam());
    const auto file = app.write("a.txt", "a");

    // On a virtual display Wine shows the console in a window titled with the program's path; run_console.py types
    // the key there, and only while the program is still running a second after the summary. The prompt is in
    // that window, not in the redirected output.
    const auto run = app.run("--pipe", service.ca_path(), {file},
                             " --key x --prompt 'Done: 1/1 succeeded' --window zanfer-uploader.exe");

    EXPECT_TRUE(run.output.ends_with(RULE + "\n")) << run.output;
    EXPECT_EQ(run.output.find("Press any key"), std::string::npos) << run.output;
    EXPECT_EQ(run.status, 0) << "98: it ended without waiting for the key; 97: no console window";
}

// True inside a network of its own that holds the loopback interface alone (tools/loopback-only), where a name
// lookup or a connection can reach nothing beyond this machine.
bool only_loopback() {
    struct if_nameindex* interfaces = ::if_nameindex();
    if (interfaces == nullptr) {
        return false;
    }
    bool loopback_alone = true;
    for (const struct if_nameindex* entry = interfaces; entry->if_index != 0; ++entry) {
        loopback_alone = loopback_alone && std::string_view(entry->if_name) == "lo";
    }
    ::if_freenameindex(interfaces);
    return loopback_alone;
}

// A build that kept the placeholder domain, run with no settings file, sends nothing, not even a name lookup: it
// says so and ends with status 1. The Linux program would send any request to the proxy on loopback that the
// proxy variables name (Wine's WinHTTP does not read them): no connection reaches it. Run under
// tools/loopback-only (tests/CMakeLists.txt), so that even a failure stays on this machine.
TEST_P(ConsoleEndToEnd, WithoutAServiceDomainNothingIsSent) {
    if (!only_loopback()) {
        GTEST_SKIP() << "outside a network of loopback alone (tools/loopback-only runs it)";
    }
    if (std::string(DEFAULT_DOMAIN) != std::string(PLACEHOLDER_DOMAIN)) {
        GTEST_SKIP() << "this build has a service's domain built in";
    }
    if (GetParam().windows && GetParam().mode != "--pty") {
        GTEST_SKIP() << "without a console the Windows program shows the message in one of its own and waits for a key";
    }
    const int proxy = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the socket interface's own casts
    ASSERT_EQ(::bind(proxy, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(proxy, 8), 0);
    ASSERT_EQ(::getsockname(proxy, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const Installation app(std::nullopt, Clipboard::recorder, GetParam());
    const auto file = app.write("a.txt", "a");

    const auto run =
        app.run(GetParam().mode, service.ca_path(), {file},
                " --env " + shell_quoted("https_proxy=" + url) + " --env " + shell_quoted("http_proxy=" + url));

    EXPECT_EQ(GetParam().shown(run.output),
              GetParam().shown("No service domain is set: run zanfer-uploader without files to set one\n"));
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.status;
    EXPECT_LT(::accept(proxy, nullptr, nullptr), 0) << "a request was sent";
    ::close(proxy);
    EXPECT_FALSE(app.clipboard_used());
}

// A run killed with its pasted image in its temporary folder, or in the middle of a settings save, left them; the
// next run removes them before anything else, and leaves those of a run still going (this test process's number).
TEST_P(ConsoleEndToEnd, ARunRemovesWhatKilledRunsLeft) {
    if (GetParam().windows) {
        GTEST_SKIP() << "Wine gives a Windows program its temporary folder from the prefix's registry";
    }
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder, GetParam());
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int ended = 0;
    ::waitpid(child, &ended, 0);
    const std::string killed = std::to_string(child);
    const std::string running = std::to_string(::getpid());
    const auto owner_only = [](const fs::path& path, fs::perms perms) {
        fs::permissions(path, perms, fs::perm_options::replace);
        return path;
    };
    const fs::path temporary = app.file("tmp");
    fs::create_directory(temporary);
    const auto left = [&](const std::string& maker) {
        const fs::path folder = temporary / ("zanfer-uploader-" + maker + "-Ab3dE9");
        fs::create_directory(folder);
        owner_only(folder, fs::perms::owner_all);
        owner_only(app.write("tmp/" + folder.filename().string() + "/clipboard-20250102-030405.png", "png"),
                   fs::perms::owner_read | fs::perms::owner_write);
        owner_only(app.write("ZanferUploader.setting." + maker + "-Ab3dE9", "DOMAIN=a.test\nAPI_KEY=secret\n"),
                   fs::perms::owner_read | fs::perms::owner_write);
        return folder;
    };
    const fs::path killed_folder = left(killed);
    const fs::path running_folder = left(running);
    const auto file = app.write("a.txt", "a");

    const auto run =
        app.run(GetParam().mode, service.ca_path(), {file}, " --env " + shell_quoted("TMPDIR=" + temporary.string()));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(service.files().size(), 1U);
    EXPECT_FALSE(fs::exists(killed_folder));
    EXPECT_FALSE(fs::exists(app.file("ZanferUploader.setting." + killed + "-Ab3dE9")));
    EXPECT_TRUE(fs::exists(running_folder / "clipboard-20250102-030405.png"));
    EXPECT_TRUE(fs::exists(app.file("ZanferUploader.setting." + running + "-Ab3dE9")));
    EXPECT_EQ(Settings::load_from(app.file("ZanferUploader.setting")).domain, service.domain());
}

std::string mode_name(const ::testing::TestParamInfo<Face>& face) { return face.param.mode.substr(2); }

INSTANTIATE_TEST_SUITE_P(StandardOutput, ConsoleEndToEnd, ::testing::Values(Face{"--pty"}, Face{"--pipe"}), mode_name);
INSTANTIATE_TEST_SUITE_P(Windows, ConsoleEndToEnd, ::testing::Values(Face{"--pty", true}, Face{"--pipe", true}),
                         mode_name);

}  // namespace
}  // namespace zanfer
