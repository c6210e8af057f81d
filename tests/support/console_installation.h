// One installation of the built program for tests of the console face: its own directory with the executable,
// the settings file and a bin directory that is the program's whole PATH; runs go through run_console.py with
// standard output on a pseudo-terminal or a pipe.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "support/command_output.h"
#include "support/temp_dir.h"

namespace zanfer {

struct RunResult {
    std::string output;  // standard output, byte for byte
    std::string errors;  // standard error
    int status = -1;
};

enum class Clipboard { recorder, none };

class Installation {
  public:
    Installation(const Settings& settings, Clipboard clipboard) {
        namespace fs = std::filesystem;
        fs::copy_file(ZANFER_UPLOADER_PATH, executable());
        fs::permissions(executable(), fs::perms::owner_all);
        EXPECT_EQ(settings.save_to(dir_ / std::string(SETTINGS_FILE_NAME)), std::nullopt);
        fs::create_directory(dir_ / "bin");
        if (clipboard == Clipboard::recorder) {
            const auto helper = dir_.write("bin/xclip", "#!/bin/sh\n/bin/cat > \"${0%/*}/../clipboard\"\n");
            fs::permissions(helper, fs::perms::owner_all);
        }
    }

    std::filesystem::path executable() const { return dir_ / "zanfer-uploader"; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }
    std::filesystem::path write(const std::string& name, std::string_view contents) const {
        return dir_.write(name, contents);
    }
    bool clipboard_used() const { return std::filesystem::exists(dir_ / "clipboard"); }
    std::string clipboard() const { return dir_.read("clipboard"); }

    // `mode` is "--pty" or "--pipe"; `ca` the certificates the program trusts.
    RunResult run(const std::string& mode, const std::filesystem::path& ca,
                  const std::vector<std::filesystem::path>& files) const {
        std::string command = "python3 " + shell_quoted(ZANFER_RUN_CONSOLE_SCRIPT) + " " + mode;
        command += " --env " + shell_quoted("SSL_CERT_FILE=" + ca.string());
        command += " --env " + shell_quoted("PATH=" + (dir_ / "bin").string());
        command += " --env DISPLAY=:99 --cwd " + shell_quoted(dir_.path().string()) + " -- " +
                   shell_quoted(executable().string());
        for (const auto& f : files) {
            command += " " + shell_quoted(f.string());
        }
        command += " 2>" + shell_quoted((dir_ / "stderr").string());
        const CommandOutput run = run_command(command);
        RunResult result;
        result.output = run.output;
        result.status = run.status;
        result.errors = dir_.read("stderr");
        return result;
    }

  private:
    TempDir dir_;
};

}  // namespace zanfer
