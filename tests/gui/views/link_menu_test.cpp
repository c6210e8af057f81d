// The link menus driven headless through whole window frames against the loopback service: a right click on a
// finished row's URL, on a file row's "URLコピー" and on "すべてのURLをコピー" copies the link in the format chosen,
// named after the file; "QRコード" opens the QR code window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/state/link_text.h"
#include "gui/support/app_harness.h"
#include "gui/support/state_setup.h"

namespace zanfer::test_support {
namespace link_menu_cases {
namespace {

class LinkMenus : public ::testing::Test {
  protected:
    // Uploads files of these names and waits until their rows show their URLs.
    std::vector<std::string> upload(const std::vector<std::string>& names) {
        std::vector<std::filesystem::path> paths;
        for (const auto& name : names) {
            paths.push_back(harness_.dir().write(name, "bytes of " + name));
        }
        harness_.app().start_uploads(paths);
        EXPECT_TRUE(harness_.frames_until([&] {
            for (const auto& entry : harness_.app().state().uploads) {
                if (!gui::snapshot(*entry).url) {
                    return false;
                }
            }
            return true;
        }));
        harness_.frame();
        std::vector<std::string> urls;
        for (const auto& entry : harness_.app().state().uploads) {
            urls.push_back(*gui::snapshot(*entry).url);
        }
        return urls;
    }

    // A right click on `item`, then `choice` in the menu it opened.
    bool choose(const std::string& item, const char* choice) {
        harness_.app().take_copied_text();
        return driver().right_click(item, body()) && driver().click(choice, body());
    }

    const UiDriver::Body& body() { return harness_.body(); }
    UiDriver& driver() { return harness_.driver(); }

    AppHarness harness_;
};

TEST_F(LinkMenus, ARowsUrlCopiesInEachFormatNamedAfterItsFile) {
    const std::string url = upload({"photo <1>.png"}).front();
    const struct {
        const char* choice;
        gui::LinkFormat format;
    } copies[] = {{"URLをコピー", gui::LinkFormat::Url},
                  {"Markdownでコピー", gui::LinkFormat::Markdown},
                  {"HTMLでコピー", gui::LinkFormat::Html},
                  {"BBCodeでコピー", gui::LinkFormat::BbCode}};
    for (const auto& copy : copies) {
        ASSERT_TRUE(choose(url, copy.choice)) << copy.choice;
        EXPECT_EQ(harness_.app().state().copied_text, gui::link_text(copy.format, url, "photo <1>.png")) << copy.choice;
    }
    EXPECT_EQ(harness_.app().state().copied_text, "[img]" + url + "[/img]");

    ASSERT_TRUE(choose(url, "QRコード"));
    ASSERT_TRUE(harness_.app().state().qr);
    EXPECT_EQ(harness_.app().state().qr->url, url);
}

TEST_F(LinkMenus, EveryUrlCopiesInTheFormatChosen) {
    const auto urls = upload({"a.txt", "b.txt"});
    ASSERT_TRUE(choose("すべてのURLをコピー", "Markdownでコピー"));
    // In the order the files were dropped, the rows' order upwards (the last file dropped is on top).
    EXPECT_EQ(harness_.app().state().copied_text, "[a.txt](" + urls[1] + ")\n[b.txt](" + urls[0] + ")");
    EXPECT_EQ(harness_.app().state().status.text, "2件のURLをコピーしました");
    // That menu only copies.
    ASSERT_TRUE(driver().right_click("すべてのURLをコピー", body()));
    harness_.frame();
    EXPECT_FALSE(driver().seen("QRコード"));
}

TEST_F(LinkMenus, AFileRowsUrlCopyCopiesItsLinkInTheFormatChosen) {
    StoredFile file;
    file.filename = "Tom & Jerry.txt";
    const std::string id = harness_.service().add_file(TEST_KEY, file);
    gui::set_up(harness_.app()).tab = gui::Tab::Files;
    ASSERT_TRUE(harness_.load_files());
    harness_.frame();
    ASSERT_TRUE(choose("URLコピー", "HTMLでコピー"));
    const std::string url = "https://" + harness_.domain() + "/f/" + id;
    EXPECT_EQ(harness_.app().state().copied_text, "<a href=\"" + url + "\">Tom &amp; Jerry.txt</a>");
    EXPECT_EQ(harness_.app().state().status.text, "URLをコピーしました");
    ASSERT_TRUE(choose("URLコピー", "QRコード"));
    ASSERT_TRUE(harness_.app().state().qr);
    EXPECT_EQ(harness_.app().state().qr->url, url);
}

}  // namespace
}  // namespace link_menu_cases
}  // namespace zanfer::test_support
