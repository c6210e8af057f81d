// A paste through UploaderApp with a clipboard reader of the test's own: what it finds is uploaded as a drop of
// the same files is, an image's temporary file goes once its upload has ended, nothing usable only says so, and
// files that plain text names wait for the user's yes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"
#include "gui/support/app_state.h"
#include "gui/support/state_setup.h"

namespace zanfer::gui {
namespace {

class Paste : public AppState {
  protected:
    // The app with a reader that gives `found` (made ready as the real one makes it) and counts its calls.
    UploaderApp& app_reading(platform::ClipboardContents found, const std::string& key = "") {
        auto& uploader = app(key);
        uploader.use_clipboard_reader([this, found](std::uint64_t cap) {
            ++reads_;
            cap_ = cap;
            std::tm time{};
            time.tm_year = 2026 - 1900;
            time.tm_mon = 1;
            time.tm_mday = 3;
            time.tm_hour = 4;
            time.tm_min = 5;
            time.tm_sec = 6;
            return platform::prepare_paste(found, time);
        });
        return uploader;
    }

    // Runs the paste's job and applies what it sent.
    void paste_and_apply(UploaderApp& uploader) {
        uploader.paste_clipboard();
        runtime_.handle().wait_idle();
        uploader.drain_events();
    }

    std::atomic<int> reads_{0};
    std::atomic<std::uint64_t> cap_{0};
};

TEST_F(Paste, CopiedFilesUploadAsADropWithTheTabsCommentAndPassword) {
    const auto first = dir_.write("a b.txt", "first");
    const auto second = dir_.write("日本語.txt", "second!");
    auto& uploader = app_reading(platform::found_files({first, second}), STATE_KEY);
    set_up(uploader).tab = Tab::Files;
    uploader.drafts().upload_comment = "メモ";
    uploader.drafts().download_password = "pw";
    set_up(uploader).status = {"前の表示"};

    paste_and_apply(uploader);

    EXPECT_EQ(uploader.state().tab, Tab::Upload);
    // The note of the read goes with it; the rows show the rest.
    EXPECT_EQ(uploader.state().status.text, "");
    ASSERT_EQ(uploader.state().uploads.size(), 2U);
    EXPECT_EQ(snapshot(*uploader.state().uploads[0]).file_name, "日本語.txt");  // the last on top, as a drop
    EXPECT_EQ(snapshot(*uploader.state().uploads[1]).file_name, "a b.txt");
    EXPECT_EQ(upload_requests(), 2U);
    for (const auto& request : service_.requests()) {
        if (request.path() == "/upload/raw") {
            EXPECT_EQ(request.header("X-Download-Password"), "pw");
            EXPECT_TRUE(request.header("X-Comment").has_value());
        }
    }
    uploader.drain_events();
    EXPECT_TRUE(snapshot(*uploader.state().uploads[0]).url);
    EXPECT_TRUE(snapshot(*uploader.state().uploads[1]).url);
}

TEST_F(Paste, AnImageUploadsUnderItsNameAndItsFileGoesWhenTheUploadHasEnded) {
    const std::string png = "\x89PNG\r\n\x1a\n pixels";
    auto& uploader = app_reading(platform::found_image(platform::ImageType::png, png));

    paste_and_apply(uploader);

    ASSERT_EQ(uploader.state().uploads.size(), 1U);
    EXPECT_EQ(snapshot(*uploader.state().uploads[0]).file_name, "clipboard-20260203-040506.png");
    ASSERT_EQ(upload_requests(), 1U);
    const auto requests = service_.requests();
    const auto& request = requests.back();
    EXPECT_EQ(request.header("X-Filename"), "clipboard-20260203-040506.png");
    EXPECT_EQ(request.body, png);
    uploader.drain_events();
    EXPECT_TRUE(snapshot(*uploader.state().uploads[0]).url);
    // Nothing of the image is left in the folder for temporary files.
    const auto temporary = std::filesystem::temp_directory_path();
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        if (entry.path().filename().string().starts_with("zanfer-uploader-")) {
            EXPECT_FALSE(std::filesystem::exists(entry.path() / "clipboard-20260203-040506.png")) << entry.path();
        }
    }
}

TEST_F(Paste, NothingUsableOnlySaysSo) {
    auto& uploader = app_reading({});
    set_up(uploader).tab = Tab::Files;
    paste_and_apply(uploader);
    EXPECT_EQ(uploader.state().status.text, "クリップボードにファイルも画像もありません");
    EXPECT_TRUE(uploader.state().uploads.empty());
    EXPECT_EQ(uploader.state().tab, Tab::Files);
    EXPECT_FALSE(uploader.state().reading_clipboard);
    EXPECT_EQ(upload_requests(), 0U);
}

TEST_F(Paste, AnImageOverTheLimitIsRefusedInItsRowWithTheSizeMessage) {
    auto& uploader = app_reading(platform::found_too_large_image(platform::ImageType::jpeg));
    set_up(uploader).upload_limit = 100 * MIB;
    paste_and_apply(uploader);
    EXPECT_EQ(cap_, 100 * MIB) << "the image is held to the account's limit";
    ASSERT_EQ(uploader.state().uploads.size(), 1U);
    EXPECT_EQ(snapshot(*uploader.state().uploads[0]).file_name, "clipboard-20260203-040506.jpg");
    EXPECT_EQ(snapshot(*uploader.state().uploads[0]).error, size_limit_message(100 * MIB));
    EXPECT_EQ(upload_requests(), 0U);
}

TEST_F(Paste, WithoutAKnownLimitTheCapIsOneGibibyte) {
    auto& uploader = app_reading({});
    paste_and_apply(uploader);
    EXPECT_EQ(cap_, 1024 * MIB);
}

TEST_F(Paste, CopiedFilesOverTheLimitAreRefusedAsDroppedOnesAre) {
    const auto over = dir_.write("over.bin", std::string(2000, 'x'));
    auto& uploader = app_reading(platform::found_files({over}));
    set_up(uploader).upload_limit = 1000;
    paste_and_apply(uploader);
    ASSERT_EQ(uploader.state().uploads.size(), 1U);
    EXPECT_EQ(snapshot(*uploader.state().uploads[0]).error, size_limit_message(1000));
    EXPECT_EQ(upload_requests(), 0U);
}

TEST_F(Paste, APasteWhileOneIsReadWaitsForIt) {
    auto& uploader = app_reading({});
    uploader.paste_clipboard();
    EXPECT_EQ(uploader.state().status.text, READING_CLIPBOARD_MESSAGE);
    set_up(uploader).status = {"完了 — URLをクリップボードにコピーしました: https://x/f/1"};
    uploader.paste_clipboard();
    EXPECT_TRUE(uploader.state().reading_clipboard);
    EXPECT_EQ(uploader.state().status.text, READING_CLIPBOARD_MESSAGE)
        << "the second paste says the first is still read";
    runtime_.handle().wait_idle();
    uploader.drain_events();
    EXPECT_EQ(reads_, 1);
    EXPECT_FALSE(uploader.state().reading_clipboard);
    paste_and_apply(uploader);
    EXPECT_EQ(reads_, 2);
}

TEST_F(Paste, AReadGivenUpAsTooSlowSaysSoAndUploadsNothing) {
    auto& uploader = app_reading(platform::found_too_slow());
    paste_and_apply(uploader);
    EXPECT_EQ(uploader.state().status.text, "エラー: " + std::string(CLIPBOARD_TOO_SLOW_MESSAGE));
    EXPECT_TRUE(uploader.state().uploads.empty());
    EXPECT_FALSE(uploader.state().reading_clipboard);
    EXPECT_EQ(upload_requests(), 0U);
}

// Text that names files is any program's: they wait for the user's answer, and only "アップロード" sends them.
TEST_F(Paste, FilesNamedByTextWaitForTheUsersAnswer) {
    const auto key = dir_.write("id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----");
    const auto notes = dir_.write("notes.txt", "notes");
    struct Answer {
        const char* what;
        void (UploaderApp::*answer)();
        std::size_t uploads;
    };
    const Answer answers[] = {{"キャンセル", &UploaderApp::cancel_paste, 0},
                              {"アップロード", &UploaderApp::confirm_paste, 2}};
    auto& uploader = app_reading(platform::found_text_files({key, notes}));
    std::size_t sent = 0;
    for (const auto& row : answers) {
        SCOPED_TRACE(row.what);
        set_up(uploader).tab = Tab::Files;
        paste_and_apply(uploader);
        ASSERT_TRUE(uploader.state().paste_confirm);
        EXPECT_EQ(uploader.state().paste_confirm->files, (std::vector<std::filesystem::path>{key, notes}));
        EXPECT_TRUE(uploader.state().uploads.empty()) << "nothing before the answer";
        EXPECT_EQ(upload_requests(), sent);
        EXPECT_EQ(uploader.state().tab, Tab::Files);

        (uploader.*row.answer)();
        EXPECT_FALSE(uploader.state().paste_confirm);
        sent += row.uploads;
        EXPECT_EQ(upload_requests(), sent);
        EXPECT_EQ(uploader.state().uploads.size(), sent);
        EXPECT_EQ(uploader.state().tab, row.uploads == 0 ? Tab::Files : Tab::Upload);
    }
}

}  // namespace
}  // namespace zanfer::gui
