// The settings file as Windows keeps it: a save waits out a program that holds the file for a moment, a file
// rewritten in place (a folder that may not be written) is never left half-written, an installed copy keeps
// it in the user's application data, and a linked settings file is written through.
#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "core/settings.h"
#include "platform/files/settings_folder.h"
#include "support/settings_files.h"
#include "support/temp_dir.h"

namespace zanfer {
namespace {

// A scanner's open: the file held with no sharing at all for a while, as an antivirus does right after a write.
TEST(SettingsWin32, ASaveWaitsOutABriefExclusiveHolder) {
    const TempDir dir;
    const auto path = dir.write("ZanferUploader.setting", "DOMAIN=old.test\nAPI_KEY=old\n");
    std::promise<void> held;
    std::thread holder([&] {
        int descriptor = -1;
        ASSERT_EQ(_wsopen_s(&descriptor, path.c_str(), _O_RDONLY | _O_BINARY, _SH_DENYRW, _S_IREAD), 0);
        held.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        _close(descriptor);
    });
    held.get_future().wait();
    EXPECT_EQ(Settings({"new.test", "new"}).save_to(path), std::nullopt);
    holder.join();
    EXPECT_EQ(Settings::load_from(path), (Settings{"new.test", "new"}));
    EXPECT_EQ(temporary_files_left(dir.path()), 0);
}

// A portable copy in a folder that may not be written keeps its settings file writable: the file is rewritten in
// place. When the new text cannot be written whole (a full disk), the old one is what is left. Run by
// tests/support/in_place_save.py, which names a folder (ZANFER_READ_ONLY_FOLDER) that this process may not create
// files in, holding the settings file, and lets this process write no file past 4096 bytes.
TEST(SettingsWin32, AFailedRewriteInPlaceLeavesTheOldText) {
    const char* folder = std::getenv("ZANFER_READ_ONLY_FOLDER");  // NOLINT(concurrency-mt-unsafe): read-only
    if (folder == nullptr) {
        GTEST_SKIP() << "run by tests/support/in_place_save.py";
    }
    const std::filesystem::path path = std::filesystem::path(folder) / "ZanferUploader.setting";
    const auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    ASSERT_EQ(read(), "DOMAIN=old.test\nAPI_KEY=old\n");

    EXPECT_EQ(Settings({"new.test", "new"}).save_to(path), std::nullopt);
    EXPECT_EQ(read(), "DOMAIN=new.test\nAPI_KEY=new\n");

    const auto refused = Settings({"big.test", std::string(6000, 'k')}).save_to(path);
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(refused->find("(os error "), std::string::npos) << *refused;
    EXPECT_EQ(read(), "DOMAIN=new.test\nAPI_KEY=new\n");
    EXPECT_EQ(temporary_files_left(folder), 0);
}

// The installer leaves installed.txt beside the executable: such a copy keeps its settings in the user's
// %APPDATA%\Zanfer Uploader, though its folder (in the user's own %LOCALAPPDATA%) can be written; a settings file
// put beside it still wins, and a copy without the mark is portable.
TEST(SettingsWin32, AnInstalledCopyKeepsItsSettingsInTheUsersApplicationData) {
    namespace fs = std::filesystem;
    const auto roaming = platform::user_config_directory();
    ASSERT_TRUE(roaming.has_value());
    const wchar_t* app_data = _wgetenv(L"APPDATA");  // NOLINT(concurrency-mt-unsafe): read-only
    ASSERT_NE(app_data, nullptr);
    std::error_code error;
    EXPECT_TRUE(fs::equivalent(*roaming, app_data, error)) << roaming->string();

    const TempDir program;
    const TempDir user;
    EXPECT_FALSE(is_installed_copy(program.path()));
    EXPECT_EQ(settings_file_path_for(program.path(), user.path(), false), program / "ZanferUploader.setting");
    program.write("installed.txt", "installed\n");
    ASSERT_TRUE(is_installed_copy(program.path()));
    EXPECT_EQ(settings_file_path_for(program.path(), user.path(), true),
              user / "Zanfer Uploader" / "ZanferUploader.setting");
    program.write("ZanferUploader.setting", "DOMAIN=beside.test\n");
    EXPECT_EQ(settings_file_path_for(program.path(), user.path(), true), program / "ZanferUploader.setting");

    // The folder is made on the first save.
    const fs::path path = user / "Zanfer Uploader" / "ZanferUploader.setting";
    EXPECT_EQ(Settings({"files.test", "key"}).save_creating_folders(path), std::nullopt);
    EXPECT_EQ(Settings::load_from(path), (Settings{"files.test", "key"}));
}

// A settings file that is a symbolic link (a dotfile manager's) is written through: the file it leads to gets the
// new text, in its own folder, and the link stays a link. Windows makes such links only with a privilege or in
// developer mode, and Wine says it made one and makes nothing: where none can be made, there is nothing to check.
TEST(SettingsWin32, SavingThroughALinkWritesTheFileItLeadsTo) {
    const TempDir dir;
    std::filesystem::create_directory(dir / "conf");
    std::filesystem::create_directory(dir / "dotfiles");
    const auto target = dir.write("dotfiles/ZanferUploader.setting", "DOMAIN=old.test\nAPI_KEY=old\n");
    const auto link = dir / "conf" / "ZanferUploader.setting";
    if (CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0 ||
        GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "no symbolic link can be made here";
    }

    ASSERT_EQ(Settings({"new.test", "new"}).save_to(link), std::nullopt);

    EXPECT_NE(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0U);
    EXPECT_EQ(dir.read("dotfiles/ZanferUploader.setting"), "DOMAIN=new.test\nAPI_KEY=new\n");
    EXPECT_EQ(Settings::load_from(link), (Settings{"new.test", "new"}));
    EXPECT_EQ(temporary_files_left(dir / "conf"), 0);
    EXPECT_EQ(temporary_files_left(dir / "dotfiles"), 0);
}

}  // namespace
}  // namespace zanfer
