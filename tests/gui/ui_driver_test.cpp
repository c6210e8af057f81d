// The headless driver itself, on plain ImGui widgets: the other window tests rely on it finding, clicking and
// typing exactly as a user's mouse and keyboard would.
#include "gui/support/ui_driver.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zanfer::test_support {
namespace {

// Each test hands the driver a lambda that draws one window and is called again for every frame,
// so the captured locals carry what the widgets reported out to the assertions. At least one frame
// is drawn before anything is looked up or acted on, because lookups go by what has been drawn.
TEST(UiDriver, ClicksTheItemWithTheVisibleLabelOnceAcrossFrames) {
    UiDriver driver;
    int first = 0;
    int second = 0;
    const auto body = [&] {
        ImGui::Begin("panel");
        // ImGui hides the text from "##" on but hashes it into the ID, so both buttons read the
        // same yet stay distinct. Summing the presses would expose a click reported in two frames.
        first += ImGui::Button("同じ##one") ? 1 : 0;
        second += ImGui::Button("同じ##two") ? 1 : 0;
        ImGui::End();
    };
    driver.frames(2, body);
    ASSERT_TRUE(driver.seen("同じ"));
    EXPECT_EQ(driver.count("同じ"), 2U);

    ASSERT_TRUE(driver.click("同じ", body, 1));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    ASSERT_TRUE(driver.click("同じ##one", body));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    EXPECT_FALSE(driver.click("ない", body));
    EXPECT_FALSE(driver.seen("ない"));
}

TEST(UiDriver, SeesOnlyWhatTheLastFrameDrew) {
    UiDriver driver;
    bool show = true;
    const auto body = [&] {
        ImGui::Begin("panel");
        if (show) {
            ImGui::Button("消える");
        }
        // End stays outside the condition because ImGui needs it for every Begin.
        ImGui::End();
    };
    driver.frame(body);
    EXPECT_TRUE(driver.seen("消える"));
    show = false;
    driver.frame(body);
    EXPECT_FALSE(driver.seen("消える"));
}

TEST(UiDriver, TypesUtf8AtTheEndOfAField) {
    UiDriver driver;
    std::array<char, 64> buffer{"abc"};
    const auto body = [&] {
        ImGui::Begin("panel");
        ImGui::InputText("名前", buffer.data(), buffer.size());
        ImGui::End();
    };
    driver.frame(body);
    ASSERT_TRUE(driver.type_into("名前", "日本😀", body));
    EXPECT_EQ(std::string(buffer.data()), "abc日本😀");

    // One Backspace removes the whole four-byte emoji, taking the text from 13 bytes to 9.
    driver.press_key(ImGuiKey_Backspace, body);
    EXPECT_EQ(std::string(buffer.data()), "abc日本");
}

TEST(UiDriver, ClosesAWindowThroughItsTitleBarButton) {
    UiDriver driver;
    bool open = true;
    const auto body = [&] {
        if (open) {
            ImGui::SetNextWindowPos(ImVec2(550, 320), ImGuiCond_Always, ImVec2(0.5F, 0.5F));
            ImGui::Begin("閉じる窓", &open, ImGuiWindowFlags_AlwaysAutoResize);
            ImGui::TextUnformatted("中身");
            ImGui::End();
        }
    };
    // The auto-resized window is centred on its position by its size, so its title bar can still
    // shift after the first frame.
    driver.frames(2, body);
    ASSERT_TRUE(driver.close_window("閉じる窓", body));
    EXPECT_FALSE(open);
    EXPECT_FALSE(driver.close_window("まだない窓", body));
}

}  // namespace
}  // namespace zanfer::test_support
