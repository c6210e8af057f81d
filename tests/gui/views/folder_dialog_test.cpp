// The folder dialog driven headless through whole window frames against the loopback service: folders dropped on
// the window are asked about one at a time, and each answer, clicked or typed, does what it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gui/support/app_harness.h"

namespace zanfer::test_support {
namespace folder_dialog_cases {
namespace {

class FolderDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"first", "second", "third"}) {
            std::filesystem::create_directories(harness_.dir() / folder / "inner");
            std::ofstream(harness_.dir() / folder / "one.txt") << folder;
            std::ofstream(harness_.dir() / folder / "inner" / "two.txt") << folder;
        }
        body_ = [this] {
            harness_.body()();
            // Where the shell puts dropped files: taken in the next frame, as a drop is.
            if (!dropped_.empty()) {
                harness_.app().take_dropped_files(dropped_);
                dropped_.clear();
            }
        };
    }

    void drop_folders() {
        dropped_ = {harness_.dir() / "first", harness_.dir() / "second", harness_.dir() / "third"};
        // The frame that takes the drop, then the dialog's first, which only lays it out.
        driver().frames(3, body_);
    }

    std::vector<std::string> rows() {
        std::vector<std::string> names;
        for (const auto& entry : harness_.app().state().uploads) {
            names.push_back(gui::snapshot(*entry).file_name);
        }
        return names;
    }

    UiDriver& driver() { return harness_.driver(); }

    AppHarness harness_;
    std::vector<std::filesystem::path> dropped_;
    UiDriver::Body body_;
};

TEST_F(FolderDialog, EachFolderIsAskedAboutInTurnAndEachAnswerDoesWhatItSays) {
    drop_folders();
    ASSERT_TRUE(driver().seen("ZIPにまとめる"));
    EXPECT_TRUE(driver().seen("中のファイルを個別に"));
    EXPECT_TRUE(driver().seen("キャンセル##folder"));
    EXPECT_TRUE(rows().empty());

    ASSERT_TRUE(driver().click("中のファイルを個別に", body_));
    EXPECT_EQ(rows(), (std::vector<std::string>{"two.txt", "one.txt"}));
    ASSERT_EQ(harness_.app().state().folder_questions.size(), 2U);

    // The default answer is Enter's.
    driver().press_key(ImGuiKey_Enter, body_);
    EXPECT_EQ(rows(), (std::vector<std::string>{"second.zip", "two.txt", "one.txt"}));
    ASSERT_EQ(harness_.app().state().folder_questions.size(), 1U);

    ASSERT_TRUE(driver().click("キャンセル##folder", body_));
    EXPECT_TRUE(harness_.app().state().folder_questions.empty());
    driver().frame(body_);
    EXPECT_FALSE(driver().seen("ZIPにまとめる"));
    EXPECT_EQ(rows().size(), 3U);

    ASSERT_TRUE(harness_.frames_until([this] {
        for (const auto& entry : harness_.app().state().uploads) {
            if (!gui::snapshot(*entry).url) {
                return false;
            }
        }
        return true;
    }));
    EXPECT_EQ(harness_.requests("POST").size(), 3U);
}

TEST_F(FolderDialog, EscapeAnswersCancel) {
    drop_folders();
    driver().press_key(ImGuiKey_Escape, body_);
    EXPECT_EQ(harness_.app().state().folder_questions.size(), 2U);
    EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace folder_dialog_cases
}  // namespace zanfer::test_support
