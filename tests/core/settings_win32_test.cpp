// The settings file as Windows keeps it: a save waits out a program that holds the file for a moment, and a file
// rewritten in place (a folder that may not be written) is never left half-written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <future>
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

}  // namespace
}  // namespace zanfer
