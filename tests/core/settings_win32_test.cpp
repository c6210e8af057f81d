// The settings file as Windows keeps it: a save waits out a program that holds the file for a moment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/settings.h"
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
    Settings{"new.test", "new"}.save_to(path);
    holder.join();
    EXPECT_EQ(Settings::load_from(path), (Settings{"new.test", "new"}));
    EXPECT_FALSE(std::filesystem::exists(dir / "ZanferUploader.setting.tmp"));
}

}  // namespace
}  // namespace zanfer
