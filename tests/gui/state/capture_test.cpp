// The window's screenshot through UploaderApp with a capturer of the test's own: the window is to leave the screen
// before the job starts and to come back with its answer, a picture goes up as a pasted image does (its file gone
// once the upload has ended), and a picture not taken says why.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "gui/state/capture_flow.h"
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"
#include "gui/support/app_state.h"
#include "gui/support/state_setup.h"

namespace zanfer::gui {
namespace {

constexpr const char* PICTURE = "\x89PNG\r\n\x1a\n screen";

class Screenshot : public AppState {
  protected:
    // The app with a capturer that answers `answer` (a picture when it is `none`) and counts its calls.
    UploaderApp& app_capturing(platform::CaptureFailure answer) {
        auto& state = app();
        state.use_screen_capturer([this, answer](platform::CaptureMode mode, const platform::CaptureOptions& options) {
            ++captures_;
            mode_ = mode;
            settle_ = options.settle;
            max_bytes_ = options.max_bytes;
            if (answer == platform::CaptureFailure::too_large) {
                platform::Capture refused = platform::capture_failure(answer);
                refused.name = "screenshot-20260203-040507.png";
                return refused;
            }
            if (answer != platform::CaptureFailure::none) {
                return platform::capture_failure(answer, "the X server did not hand over the screen's pixels");
            }
            std::string error;
            std::shared_ptr<const platform::TemporaryFile> file =
                platform::TemporaryFile::write("screenshot-20260203-040506.png", PICTURE, error);
            path_ = file->path();
            return platform::Capture{file, platform::CaptureFailure::none, {}, {}};
        });
        return state;
    }

    // The click, the run loop's hiding of the window, the job, and the next frame's drain.
    void click_and_apply(UploaderApp& state) {
        const int before = captures_;
        state.take_screenshot();
        EXPECT_TRUE(state.wants_window_hidden()) << "the window leaves the screen first";
        runtime_.handle().wait_idle();
        EXPECT_EQ(captures_, before) << "nothing is taken while the window is still there";
        state.window_hidden();
        runtime_.handle().wait_idle();
        EXPECT_TRUE(state.wants_window_hidden()) << "it stays away until the answer is applied";
        state.drain_events();
        EXPECT_FALSE(state.wants_window_hidden()) << "and comes back with it";
    }

    std::atomic<int> captures_{0};
    platform::CaptureMode mode_ = platform::CaptureMode::screen;
    std::chrono::milliseconds settle_{0};
    std::uint64_t max_bytes_ = 0;
    std::filesystem::path path_;
};

TEST_F(Screenshot, APictureUploadsAsAPastedImageAndItsFileGoesWhenTheUploadHasEnded) {
    auto& state = app_capturing(platform::CaptureFailure::none);
    set_up(state).tab = Tab::Files;
    state.drafts().upload_comment = "画面";
    click_and_apply(state);
    EXPECT_EQ(mode_, platform::CaptureMode::region);
    EXPECT_EQ(settle_, CAPTURE_SETTLE);
    EXPECT_EQ(state.state().tab, Tab::Upload);
    ASSERT_EQ(state.state().uploads.size(), 1U);
    EXPECT_EQ(snapshot(*state.state().uploads[0]).file_name, "screenshot-20260203-040506.png");
    ASSERT_EQ(upload_requests(), 1U);
    const auto requests = service_.requests();
    EXPECT_EQ(requests.back().header("X-Filename"), "screenshot-20260203-040506.png");
    EXPECT_EQ(requests.back().body, PICTURE);
    EXPECT_TRUE(requests.back().header("X-Comment").has_value());
    state.drain_events();
    EXPECT_TRUE(snapshot(*state.state().uploads[0]).url);
    EXPECT_FALSE(std::filesystem::exists(path_)) << "the picture's file went with its upload";
}

// A picture over the account's limit gets the row a dropped file of its size gets: one written here, by the size
// check of every upload, and one a portal made, held to the limit while it is read.
TEST_F(Screenshot, APictureOverTheLimitIsRefusedInItsRow) {
    struct Case {
        platform::CaptureFailure answer;
        std::string name;
    };
    const Case cases[] = {
        {platform::CaptureFailure::none, "screenshot-20260203-040506.png"},
        {platform::CaptureFailure::too_large, "screenshot-20260203-040507.png"},
    };
    std::size_t rows = 0;
    for (const Case& c : cases) {
        auto& state = app_capturing(c.answer);
        set_up(state).upload_limit = 4;
        set_up(state).tab = Tab::Files;
        click_and_apply(state);
        EXPECT_EQ(max_bytes_, 4U) << "the portal's picture is held to the limit";
        EXPECT_EQ(state.state().tab, Tab::Upload);
        ASSERT_EQ(state.state().uploads.size(), ++rows);
        EXPECT_EQ(snapshot(*state.state().uploads[0]).file_name, c.name);
        EXPECT_EQ(snapshot(*state.state().uploads[0]).error, size_limit_message(4));
    }
    EXPECT_EQ(upload_requests(), 0U);
}

TEST_F(Screenshot, APictureNotTakenSaysWhy) {
    struct Case {
        platform::CaptureFailure failure;
        std::string status;
    };
    const Case cases[] = {
        {platform::CaptureFailure::cancelled, std::string(CAPTURE_CANCELLED_MESSAGE)},
        {platform::CaptureFailure::refused, "エラー: " + std::string(CAPTURE_REFUSED_MESSAGE)},
        {platform::CaptureFailure::no_portal, "エラー: " + std::string(NO_SCREENSHOT_PORTAL_MESSAGE)},
        {platform::CaptureFailure::no_screen, "エラー: " + std::string(NO_SCREEN_MESSAGE)},
        {platform::CaptureFailure::failed,
         "エラー: " + std::string(CAPTURE_FAILED_PREFIX) + "the X server did not hand over the screen's pixels"},
    };
    for (const Case& c : cases) {
        auto& state = app_capturing(c.failure);
        click_and_apply(state);
        EXPECT_EQ(state.state().status.text, c.status);
        EXPECT_TRUE(state.state().uploads.empty());
    }
    EXPECT_EQ(upload_requests(), 0U);
}

TEST_F(Screenshot, OneAtATimeAndNoneWithoutADomain) {
    auto& state = app_capturing(platform::CaptureFailure::cancelled);
    state.take_screenshot();
    state.take_screenshot();
    state.window_hidden();
    state.window_hidden();
    runtime_.handle().wait_idle();
    EXPECT_EQ(captures_, 1);
    state.drain_events();

    state.ask_for_domain();
    state.take_screenshot();
    EXPECT_FALSE(state.wants_window_hidden());
    EXPECT_EQ(state.state().status.text, DOMAIN_NEEDED_MESSAGE);
}

}  // namespace
}  // namespace zanfer::gui
