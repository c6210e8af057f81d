// The real executable against the loopback test service, with standard output on a pseudo-terminal and on a pipe;
// each run's whole output is compared byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "main/settings.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedAnswer;
using testing::TestService;

const std::string DOUBLE_RULE = "======================================\n";
const std::string RULE = "--------------------------------------\n";
const std::string FULL_BAR = "\r      [#########################] 100%  ";

std::string banner(const std::string& domain, bool authenticated) {
    return DOUBLE_RULE + "  Zanfer Uploader\n" + DOUBLE_RULE + "\n  Domain : " + domain +
           "\n  Mode   : " + (authenticated ? "Authenticated" : "Guest (no API key)") + "\n\n";
}

std::string quoted(const std::string& word) {
    std::string out = "'";
    for (const char c : word) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

ScriptedAnswer answer(int status, std::string body,
                      testing::AnswerBehaviour behaviour = testing::AnswerBehaviour::normal) {
    ScriptedAnswer scripted;
    scripted.status = status;
    scripted.body = std::move(body);
    scripted.behaviour = behaviour;
    return scripted;
}

struct RunResult {
    std::string output;
    int status = -1;
};

enum class Clipboard { recorder, none };

// One installation of the program: its own directory with the executable, the settings file and a bin directory
// that is the program's whole PATH.
class Installation {
  public:
    Installation(const Settings& settings, Clipboard clipboard) {
        fs::copy_file(ZANFER_UPLOADER_PATH, executable());
        fs::permissions(executable(), fs::perms::owner_all);
        settings.save_to(dir_ / std::string(SETTINGS_FILE_NAME));
        fs::create_directory(dir_ / "bin");
        if (clipboard == Clipboard::recorder) {
            const auto helper = dir_.write("bin/xclip", "#!/bin/sh\n/bin/cat > \"${0%/*}/../clipboard\"\n");
            fs::permissions(helper, fs::perms::owner_all);
        }
    }

    fs::path executable() const { return dir_ / "zanfer-uploader"; }
    fs::path file(const std::string& name) const { return dir_ / name; }
    fs::path write(const std::string& name, std::string_view contents) const { return dir_.write(name, contents); }
    bool clipboard_used() const { return fs::exists(dir_ / "clipboard"); }
    std::string clipboard() const { return dir_.read("clipboard"); }

    RunResult run(const std::string& mode, const fs::path& ca, const std::vector<fs::path>& files) const {
        std::string command = "python3 " + quoted(ZANFER_RUN_CONSOLE_SCRIPT) + " " + mode;
        command += " --env " + quoted("SSL_CERT_FILE=" + ca.string());
        command += " --env " + quoted("PATH=" + (dir_ / "bin").string());
        command += " --env DISPLAY=:99 --cwd " + quoted(dir_.path().string()) + " -- " + quoted(executable().string());
        for (const auto& f : files) {
            command += " " + quoted(f.string());
        }
        RunResult result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return result;
        }
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            result.output.append(buffer, count);
        }
        result.status = ::pclose(pipe);
        return result;
    }

  private:
    TempDir dir_;
};

class ConsoleEndToEnd : public ::testing::TestWithParam<std::string> {
  protected:
    std::string url_of(std::size_t stored) const {
        return "https://" + service.domain() + "/f/" + service.files().at(stored).id;
    }

    TestService service;
};

TEST_P(ConsoleEndToEnd, OneFileSucceedsWithProgressAndReachesTheClipboard) {
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder);
    const auto file = app.write("sample.bin", std::string(200000, 's'));

    const auto run = app.run(GetParam(), service.ca_path(), {file});

    ASSERT_EQ(service.files().size(), 1U);
    const std::string url = url_of(0);
    EXPECT_EQ(run.output, banner(service.domain(), false) +
                              "[1/1] sample.bin  (195.3 KB)\n"
                              "\r      [########.................]  33%  "
                              "\r      [################.........]  66%  "
                              "\r      [########################.]  98%  "
                              "\r      [#########################] 100%  "
                              "\n      [OK] " +
                              url + "\n\n" + RULE + "  Done: 1/1 succeeded\n  Last URL copied to clipboard\n" + RULE +
                              "\n");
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
    const Installation app(Settings{service.domain(), "k-123"}, Clipboard::recorder);
    const auto one = app.write("one.txt", "0123456789");
    const auto two = app.write("two.txt", "0123456789");
    const auto three = app.write("three.txt", "0123456789");

    const auto run = app.run(GetParam(), service.ca_path(), {one, two, three});

    EXPECT_EQ(run.output, banner(service.domain(), true) + "[1/3] one.txt  (10 B)\n" + FULL_BAR +
                              "\n      [OK] https://u.example/f/1\n\n" + "[2/3] two.txt  (10 B)\n" + FULL_BAR +
                              "\n      [NG] File too large\n\n" + "[3/3] three.txt  (10 B)\n" + FULL_BAR +
                              "\n      [OK] https://u.example/f/3\n\n" + RULE +
                              "  Done: 2 succeeded  1 failed  (total 3)\n  Last URL copied to clipboard\n" + RULE +
                              "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(app.clipboard(), "https://u.example/f/3");
    for (const auto& request : service.requests()) {
        EXPECT_EQ(request.header("X-API-Key"), "k-123");
    }
}

TEST_P(ConsoleEndToEnd, EmptyFileAndJapaneseNameWithoutClipboardHelper) {
    service.add_account("k-9", "hanako", 1024, 100);
    const Installation app(Settings{service.domain(), "k-9"}, Clipboard::none);
    const auto empty = app.write("empty.dat", "");
    const auto japanese = app.write("写真 2024.txt", "hello");

    const auto run = app.run(GetParam(), service.ca_path(), {empty, japanese});

    ASSERT_EQ(service.files().size(), 2U);
    EXPECT_EQ(run.output, banner(service.domain(), true) + "[1/2] empty.dat  (0 B)\n\n      [OK] " + url_of(0) +
                              "\n\n" + "[2/2] 写真 2024.txt  (5 B)\n" + FULL_BAR + "\n      [OK] " + url_of(1) +
                              "\n\n" + RULE + "  Done: 2/2 succeeded\n" + RULE + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(service.files().at(1).filename, "写真 2024.txt");
    EXPECT_EQ(service.requests().at(0).header("Content-Length"), "0");
    EXPECT_EQ(service.requests().at(0).header("X-API-Key"), "k-9");
}

TEST_P(ConsoleEndToEnd, FileRemovedAfterStartIsListedEmptyAndFails) {
    // The first answer is held back until the second file is gone, so the program has already checked it.
    service.script("POST", "/upload/raw",
                   answer(200, R"({"url":"https://u.example/f/kept"})", testing::AnswerBehaviour::stall));
    const Installation app(Settings{service.domain(), ""}, Clipboard::recorder);
    const auto kept = app.write("kept.txt", "k");
    const auto gone = app.write("gone.txt", "g");

    auto pending = std::async(std::launch::async, [&] { return app.run(GetParam(), service.ca_path(), {kept, gone}); });
    ASSERT_TRUE(service.wait_for_stalled(1, std::chrono::minutes(2)));
    fs::remove(gone);
    service.release_stalled();
    const auto run = pending.get();

    EXPECT_EQ(run.output, banner(service.domain(), false) + "[1/2] kept.txt  (1 B)\n" + FULL_BAR +
                              "\n      [OK] https://u.example/f/kept\n\n" +
                              "[2/2] gone.txt  (0 B)\n\n      [NG] No such file or directory (os error 2)\n\n" + RULE +
                              "  Done: 1 succeeded  1 failed  (total 2)\n  Last URL copied to clipboard\n" + RULE +
                              "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(app.clipboard(), "https://u.example/f/kept");
}

TEST_P(ConsoleEndToEnd, UnreachableServiceFailsEveryUploadWithoutClipboard) {
    std::string domain;
    {
        const TestService gone;
        domain = gone.domain();
    }
    const Installation app(Settings{domain, ""}, Clipboard::recorder);
    const auto file = app.write("a.txt", "a");

    const auto run = app.run(GetParam(), service.ca_path(), {file});

    EXPECT_EQ(run.output, banner(domain, false) +
                              "[1/1] a.txt  (1 B)\n\n      [NG] error sending request for url (https://" + domain +
                              "/upload/raw)\n\n" + RULE + "  Done: 0 succeeded  1 failed  (total 1)\n" + RULE + "\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(app.clipboard_used());
}

std::string mode_name(const ::testing::TestParamInfo<std::string>& mode) { return mode.param.substr(2); }

INSTANTIATE_TEST_SUITE_P(StandardOutput, ConsoleEndToEnd, ::testing::Values("--pty", "--pipe"), mode_name);

}  // namespace
}  // namespace zanfer
