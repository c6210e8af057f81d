// The QR code window driven headless through whole window frames: opened by a finished upload row's "QR" and by a
// file row's "QR", showing the URL's code and the URL, copying it, closed by its close button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/state/qr_matrix.h"
#include "gui/state/state_text.h"
#include "gui/support/app_harness.h"
#include "gui/support/state_setup.h"

namespace zanfer::test_support {
namespace {

// Checks the window through two things at once: the app's qr state, which holds the URL and its
// matrix, and the labels drawn in the last frame. A test first puts a row into the state or a file
// into the service, draws a frame so that its button exists, then clicks it. The last test skips
// the rows and opens the window directly.
class QrCodeWindow : public ::testing::Test {
  protected:
    const UiDriver::Body& body() { return harness_.body(); }
    UiDriver& driver() { return harness_.driver(); }
    gui::UploaderApp& app() { return harness_.app(); }

    AppHarness harness_;
};

TEST_F(QrCodeWindow, AFinishedUploadRowOpensItsUrlsCode) {
    const auto done = std::make_shared<gui::UploadEntry>("done.txt");
    done->url = "https://up.example/f/ab12";
    gui::set_up(app()).uploads.push_front(done);
    // Pushed in front, this row stands on top, yet its button would be "QR##1": the numbers count
    // from the bottom, so "done.txt", added first, keeps 0.
    gui::set_up(app()).uploads.push_front(std::make_shared<gui::UploadEntry>("running.txt"));
    harness_.frame();
    EXPECT_FALSE(driver().seen("QR##1")) << "a row without a URL has no QR button";

    ASSERT_TRUE(driver().click("QR##0", body()));
    ASSERT_TRUE(app().state().qr.has_value());
    EXPECT_EQ(app().state().qr->url, "https://up.example/f/ab12");
    // Comparing with a matrix made straight from the URL shows that the window encodes exactly
    // that text.
    EXPECT_EQ(app().state().qr->matrix, gui::qr_matrix("https://up.example/f/ab12"));
    harness_.frame();
    EXPECT_TRUE(driver().seen("URLコピー##qr"));

    ASSERT_TRUE(driver().click("URLコピー##qr", body()));
    EXPECT_EQ(app().state().copied_text, "https://up.example/f/ab12");
    EXPECT_EQ(app().state().status.text, "URLをコピーしました");
    EXPECT_TRUE(app().state().qr.has_value()) << "copying leaves the window open";

    ASSERT_TRUE(driver().close_window("QRコード", body()));
    EXPECT_FALSE(app().state().qr.has_value());
}

TEST_F(QrCodeWindow, AFileRowOpensTheCodeOfItsDownloadUrl) {
    StoredFile file;
    file.filename = "report.pdf";
    const std::string id = harness_.service().add_file(TEST_KEY, file);
    gui::set_up(app()).tab = gui::Tab::Files;
    // The file must be in the service before the list is loaded, or no row would carry the button.
    ASSERT_TRUE(harness_.load_files());
    harness_.frame();

    ASSERT_TRUE(driver().click("QR", body()));
    ASSERT_TRUE(app().state().qr.has_value());
    EXPECT_EQ(app().state().qr->url, gui::file_url(harness_.domain(), id));
    ASSERT_TRUE(app().state().qr->matrix.has_value());
}

TEST_F(QrCodeWindow, AUrlTooLongForACodeStillShowsTheUrl) {
    // The prefix's 21 characters and 3000 more make 3021 bytes, above the 2953 that the largest QR
    // code holds in byte mode.
    app().open_qr("https://up.example/f/" + std::string(3000, 'x'));
    ASSERT_TRUE(app().state().qr.has_value());
    EXPECT_FALSE(app().state().qr->matrix.has_value());
    harness_.frame();
    harness_.frame();
    EXPECT_TRUE(driver().seen("URLコピー##qr"));
}

}  // namespace
}  // namespace zanfer::test_support
