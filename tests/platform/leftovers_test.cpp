// What killed runs left, removed at a later run's start: only the program's own names, the user's alone, no
// links, made before the run by a process that is gone. Everything else in the folders stays.
#include "platform/files/leftovers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zanfer::platform {
namespace {

namespace fs = std::filesystem;

// The number of a process that has ended.
std::string ended_process() {
    const pid_t child = ::fork();
    // _exit leaves at once, so the child runs none of the exit handlers and flushes none of the
    // output buffers it shares in copy with the test program.
    if (child == 0) {
        ::_exit(0);
    }
    // Until it is waited for, an ended child stays a zombie that still holds its number, and a
    // check by number could take it for running.
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child);
}

// O_EXCL makes this fail on a path that exists already, so a row cannot pass with a file left by
// another one.
bool private_file(const fs::path& path, mode_t mode = 0600) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    // The mode given to open is cut down by the umask: 0644 under umask 077 would become 0600, and
    // the file others may read would be staged as a private one. fchmod sets it exactly.
    return descriptor >= 0 && ::write(descriptor, "key", 3) == 3 && ::fchmod(descriptor, mode) == 0 &&
           ::close(descriptor) == 0;
}

bool folder(const fs::path& path, mode_t mode = 0700) {
    // chmod for the same reason: mkdir's mode passes through the umask, and 0755 could come out as
    // 0700.
    return ::mkdir(path.c_str(), mode) == 0 && ::chmod(path.c_str(), mode) == 0;
}

bool folder_with_image(const fs::path& path, mode_t mode = 0700) {
    return folder(path, mode) && private_file(path / "clipboard-20250102-030405.png");
}

// An earlier version's hand-off to a terminal window: its folder had the shape of its temporary folders.
bool folder_with_socket(const fs::path& path) {
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Zeroed, because the copy below writes no terminator; it stops one byte short of the array,
    // so the last byte stays zero.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    (path / "hand-off").string().copy(static_cast<char*>(address.sun_path), sizeof address.sun_path - 1);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket interface's own cast
    const bool bound = folder(path) && ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    // Closing the socket does not remove its name: the entry that bind made stays in the folder,
    // as after a killed run.
    return bound;
}

// Someone else's: a user this one is not (staged only where the test may give files away, as root).
bool given_away(const fs::path& path) { return ::lchown(path.c_str(), 65534, 65534) == 0 && ::geteuid() != 65534; }

struct Entry {
    const char* what;
    std::string name;
    std::function<bool(const fs::path&)> make;  // false: cannot be staged here
    // Whether the entry has to be gone after the run that starts later; the earlier run must leave
    // it either way.
    bool removed;
};

// symlink_status looks at the link itself. fs::exists would follow it and report on the target.
bool present(const fs::path& path) { return fs::symlink_status(path).type() != fs::file_type::not_found; }

// Makes the entries in `where`; a run that started before they were made leaves them all; one that starts after
// (`clean` given that start) removes those marked so.
void check(const fs::path& where, const std::vector<Entry>& entries,
           const std::function<void(std::chrono::system_clock::time_point)>& clean) {
    // Ten seconds back, so that every entry made below is clearly newer than this run's start.
    const auto before = std::chrono::system_clock::now() - std::chrono::seconds(10);
    std::vector<bool> staged;
    for (const auto& entry : entries) {
        // Failed staging is noted, not reported: without root, given_away cannot change the owner.
        staged.push_back(entry.make(where / entry.name));
    }
    clean(before);
    // Checked without regard to `staged`: an entry that could not be given away was still made
    // before that step failed.
    for (const auto& entry : entries) {
        EXPECT_TRUE(present(where / entry.name)) << entry.what << ", made after the run started";
    }
    // One second ahead, so the entries just made count as older than this run. This pass has to
    // come second, as it deletes what the first must find.
    clean(std::chrono::system_clock::now() + std::chrono::seconds(1));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An entry that could not be given away still belongs to this user, so it would be a
        // proper one to remove and says nothing about another user's.
        if (staged[i]) {
            EXPECT_EQ(present(where / entries[i].name), !entries[i].removed) << entries[i].what;
        }
    }
}

// Each test gets a fresh fixture with its own folders. Members are built in the order they are
// declared, so `dir` has to stand before `temporary`, which takes its path.
class Leftovers : public ::testing::Test {
  protected:
    // Runs after the members are built, so TMPDIR names its folder slightly before the folder
    // exists; the test body starts after both.
    void SetUp() override {
        fs::create_directory(dir / "tmp");
        fs::create_directory(dir / "conf");
        fs::create_directory(dir / "elsewhere");
    }

    const TempDir dir;
    const ScopedEnv temporary{"TMPDIR", (dir / "tmp").string()};
    const std::string gone = ended_process();
    // The process that started this test, which is another one than the test itself and still
    // there while it runs.
    const std::string running = std::to_string(::getppid());
};

// Most rows with the ended process's number change one thing against the first row, such as the
// mode, the owner or an inner folder. Their last six characters differ so that they can lie side
// by side.
TEST_F(Leftovers, TemporaryFoldersOfKilledRunsGoAndNothingElse) {
    // Outside the cleaned folder, so that only following the link could reach it.
    const fs::path image = dir / "elsewhere" / "image";
    const std::vector<Entry> entries = {
        {"a killed run's pasted image", "zanfer-uploader-" + gone + "-Ab3dE9",
         [](auto& p) { return folder_with_image(p); }, true},
        {"an earlier version's", "zanfer-uploader-Ab3dE9", [](auto& p) { return folder_with_image(p); }, true},
        {"one killed before its file", "zanfer-uploader-" + gone + "-Em3tY0", [](auto& p) { return folder(p); }, true},
        {"a running run's", "zanfer-uploader-" + running + "-Ab3dE9", [](auto& p) { return folder_with_image(p); },
         false},
        {"one others may enter", "zanfer-uploader-" + gone + "-0p3nE9",
         [](auto& p) { return folder_with_image(p, 0755); }, false},
        {"another user's", "zanfer-uploader-" + gone + "-Ot4erE",
         [](auto& p) { return folder_with_image(p) && given_away(p); }, false},
        {"a link to a private folder", "zanfer-uploader-" + gone + "-L1nkE9",
         [&image](auto& p) { return folder_with_image(image) && ::symlink(image.c_str(), p.c_str()) == 0; }, false},
        {"one holding a folder", "zanfer-uploader-" + gone + "-Ne5tE9",
         [](auto& p) { return folder(p) && folder(p / "inner"); }, false},
        {"another program's", "zanfer-uploaded-" + gone + "-Ab3dE9", [](auto& p) { return folder_with_image(p); },
         false},
        {"an earlier version's hand-off", "zanfer-uploader-S0ck3t", [](auto& p) { return folder_with_socket(p); },
         false},
        {"a hand-off's mark of files taken back", "zanfer-uploader-hand-off-Ab3dE9", [](auto& p) { return folder(p); },
         false},
    };
    // Passed as it is: the function takes only the run's start and has to find the folder through
    // TMPDIR.
    check(dir / "tmp", entries, remove_stale_temporary_folders);
    // Leaving the link in place is not enough; the contents behind it must survive as well.
    EXPECT_TRUE(fs::exists(image / "clipboard-20250102-030405.png"));
}

TEST_F(Leftovers, SettingsSavesOfKilledRunsGoAndNothingElse) {
    // Only the path is needed here. The last row makes the file itself, to show that a save's
    // cleaning spares it.
    const fs::path settings = dir / "conf" / "ZanferUploader.setting";
    const fs::path secret = dir / "elsewhere" / "secret";
    const std::vector<Entry> entries = {
        {"a killed save's", "ZanferUploader.setting." + gone + "-Ab3dE9", [](auto& p) { return private_file(p); },
         true},
        {"a running save's", "ZanferUploader.setting." + running + "-Ab3dE9", [](auto& p) { return private_file(p); },
         false},
        {"a backup", "ZanferUploader.setting.backup", [](auto& p) { return private_file(p); }, false},
        {"one others may read", "ZanferUploader.setting." + gone + "-R3adE9",
         [](auto& p) { return private_file(p, 0644); }, false},
        {"another user's", "ZanferUploader.setting." + gone + "-Ot4erE",
         [](auto& p) { return private_file(p) && given_away(p); }, false},
        {"a link", "ZanferUploader.setting." + gone + "-L1nkE9",
         [&secret](auto& p) { return private_file(secret) && ::symlink(secret.c_str(), p.c_str()) == 0; }, false},
        {"a folder", "ZanferUploader.setting." + gone + "-F0ldE9", [](auto& p) { return folder(p); }, false},
        {"another file's", "Other.setting." + gone + "-Ab3dE9", [](auto& p) { return private_file(p); }, false},
        {"the settings file", "ZanferUploader.setting", [](auto& p) { return private_file(p); }, false},
    };
    // The lambda supplies the settings path, since `check` hands over the run's start alone.
    check(dir / "conf", entries, [&settings](auto run_start) { remove_stale_save_files(settings, run_start); });
    EXPECT_TRUE(fs::exists(secret));
}

}  // namespace
}  // namespace zanfer::platform
