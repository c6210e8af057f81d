// The settings file as Windows keeps it: a save waits out a program that holds the file for a moment, and a file
// rewritten in place (a folder that may not be written) is never left half-written.
#include <gtest/gtest.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>

#include "core/settings.h"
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
