// The window's keyboard, driven headless through whole frames against the loopback service: Escape closes each
// dialog as its close button does, Enter gives its main action (the allow-list's Enter is a line of its own),
// Tab moves a focus that Enter and Space press, and the shortcuts (Ctrl+V, Ctrl+O) still reach the window.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/support/app_harness.h"
#include "gui/support/state_setup.h"
#include "imgui_internal.h"

namespace zanfer::test_support {
namespace keyboard_cases {
namespace {

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        StoredFile stored;
        stored.filename = "report.pdf";
        stored.comment = "old";
        file_.id = harness_.service().add_file(TEST_KEY, stored);
        file_.filename = stored.filename;
        file_.comment = stored.comment;
        std::filesystem::create_directories(harness_.dir() / "folder");
        std::ofstream(harness_.dir() / "folder" / "one.txt") << "one";
        std::ofstream(harness_.dir() / "pasted.txt") << "pasted";
        harness_.frame();
    }

    gui::UploaderApp& app() { return harness_.app(); }
    UiDriver& driver() { return harness_.driver(); }
    const UiDriver::Body& body() { return harness_.body(); }
    std::size_t requests(const std::string& method) {
        harness_.settle();
        return harness_.requests(method).size();
    }
    // The control Tab's focus is on, by its label; empty when the focus is on none or does not show.
    std::string focused() {
        const ImGuiContext& g = *GImGui;
        for (const auto& item : harness_.driver().items()) {
            if (item.id == g.NavId && item.has_info && !g.NavDisableHighlight) {
                return std::string(visible_label(item.label));
            }
        }
        return {};
    }

    AppHarness harness_;
    api::ZanferFile file_;
};

struct DialogCase {
    const char* name;
    std::function<void(gui::UploaderApp&, Keyboard&)> open;
    std::function<bool(const gui::UploaderApp&)> is_open;
};

std::vector<DialogCase> dialogs(const api::ZanferFile& file, const std::filesystem::path& dir) {
    return {
        {"settings", [](gui::UploaderApp& app, Keyboard&) { app.open_settings(); },
         [](const gui::UploaderApp& app) { return app.state().show_settings; }},
        {"edit", [file](gui::UploaderApp& app, Keyboard&) { app.open_edit(file); },
         [](const gui::UploaderApp& app) { return app.state().edit.has_value(); }},
        {"delete", [file](gui::UploaderApp& app, Keyboard&) { app.ask_delete(file); },
         [](const gui::UploaderApp& app) { return app.state().delete_confirm.has_value(); }},
        {"QR", [](gui::UploaderApp& app, Keyboard&) { app.open_qr("https://files.example.com/f/abc"); },
         [](const gui::UploaderApp& app) { return app.state().qr.has_value(); }},
        {"paste",
         [dir](gui::UploaderApp& app, Keyboard&) {
             gui::set_up(app).paste_confirm = gui::PasteConfirm{{dir / "pasted.txt"}};
         },
         [](const gui::UploaderApp& app) { return app.state().paste_confirm.has_value(); }},
        {"folder",
         [dir](gui::UploaderApp& app, Keyboard&) { gui::set_up(app).folder_questions.push_back(dir / "folder"); },
         [](const gui::UploaderApp& app) { return !app.state().folder_questions.empty(); }},
    };
}

TEST_F(Keyboard, EscapeClosesEveryDialogAndSendsNothing) {
    for (const auto& dialog : dialogs(file_, harness_.dir().path())) {
        SCOPED_TRACE(dialog.name);
        dialog.open(app(), *this);
        driver().frames(2, body());
        ASSERT_TRUE(dialog.is_open(app()));
        driver().press_key(ImGuiKey_Escape, body());
        EXPECT_FALSE(dialog.is_open(app()));
    }
    EXPECT_EQ(harness_.settings_writes(), 0);
    EXPECT_EQ(requests("PATCH") + requests("DELETE") + requests("POST"), 0U);
    EXPECT_TRUE(app().state().uploads.empty());
    EXPECT_FALSE(app().state().copied_text);
}

TEST_F(Keyboard, EnterGivesEachDialogsMainAction) {
    const struct {
        const char* name;
        std::function<bool()> done;
        bool closes;  // the main action ends the dialog (the QR code's copy leaves it open, as its button does)
    } done[] = {
        {"settings", [&] { return harness_.settings_writes() == 1; }, true},
        {"edit", [&] { return requests("PATCH") == 1; }, true},
        {"delete", [&] { return requests("DELETE") == 1; }, true},
        {"QR", [&] { return app().state().copied_text == "https://files.example.com/f/abc"; }, false},
        {"paste", [&] { return app().state().uploads.size() == 1; }, true},
        {"folder", [&] { return app().state().uploads.size() == 2; }, true},
    };
    const auto cases = dialogs(file_, harness_.dir().path());
    ASSERT_EQ(cases.size(), std::size(done));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        cases[i].open(app(), *this);
        driver().frames(2, body());
        // In a text field too: the settings window opens with the domain field taking the keyboard.
        driver().press_key(ImGuiKey_Enter, body());
        EXPECT_TRUE(done[i].done());
        if (std::string(cases[i].name) == "edit") {
            ASSERT_TRUE(harness_.frames_until([&] { return !app().state().edit; }));
        }
        harness_.frame();
        EXPECT_EQ(cases[i].is_open(app()), !done[i].closes);
        if (!done[i].closes) {
            driver().press_key(ImGuiKey_Escape, body());
        }
    }
    ASSERT_EQ(app().state().uploads.size(), 2U);
    EXPECT_EQ(gui::snapshot(*app().state().uploads.front()).file_name, "folder.zip") << "as one archive";
}

TEST_F(Keyboard, EnterInTheAllowListStartsALineAndSavesNothing) {
    app().open_edit(file_);
    driver().frames(2, body());
    ASSERT_TRUE(driver().type_into("##ip_allowlist", "203.0.113.1", body()));
    driver().press_key(ImGuiKey_Enter, body());
    ImGui::GetIO().AddInputCharactersUTF8("198.51.100.7");
    harness_.frame();
    EXPECT_EQ(app().drafts().edit.ip_text, "203.0.113.1\n198.51.100.7");
    EXPECT_FALSE(app().state().edit->saving);

    // Enter in the comment saves.
    ASSERT_TRUE(driver().type_into("##comment", "!", body()));
    driver().press_key(ImGuiKey_Enter, body());
    EXPECT_TRUE(app().state().edit->saving);
}

// Tab goes from control to control, buttons included, and back round; Enter presses the one it is on, which
// is not always the main action.
TEST_F(Keyboard, TabMovesAFocusThatEnterPresses) {
    app().ask_delete(file_);
    driver().frames(2, body());
    EXPECT_EQ(focused(), "");
    driver().press_key(ImGuiKey_Tab, body());
    EXPECT_EQ(focused(), "削除する");
    driver().press_key(ImGuiKey_Tab, body());
    EXPECT_EQ(focused(), "キャンセル");
    driver().press_key(ImGuiKey_Tab, body());
    EXPECT_EQ(focused(), "削除する") << "round to the first, past the title bar's close box";
    driver().press_key(ImGuiKey_Tab, body(), false, true);
    EXPECT_EQ(focused(), "キャンセル") << "Shift+Tab goes back";
    driver().press_key(ImGuiKey_Enter, body());
    EXPECT_FALSE(app().state().delete_confirm);
    EXPECT_EQ(requests("DELETE"), 0U);

    // Through the settings window's fields, which take typing as before, on to its buttons; Space presses one.
    app().open_settings();
    driver().frames(2, body());
    ASSERT_TRUE(driver().type_into("##domain", "x", body()));
    // Tab selects the next field's text, as on a desktop: typing replaces it.
    driver().press_key(ImGuiKey_Tab, body());
    ImGui::GetIO().AddInputCharactersUTF8("zf_other");
    harness_.frame();
    EXPECT_EQ(app().drafts().settings.domain, harness_.domain() + "x");
    EXPECT_EQ(app().drafts().settings.api_key, "zf_other");
    driver().press_key(ImGuiKey_Tab, body());
    EXPECT_EQ(focused(), "接続を確認");
    driver().press_key(ImGuiKey_Tab, body());
    EXPECT_EQ(focused(), "💾 保存");
    driver().press_key(ImGuiKey_Tab, body());
    EXPECT_EQ(focused(), "キャンセル");
    driver().press_key(ImGuiKey_Space, body());
    EXPECT_FALSE(app().state().show_settings);
    EXPECT_EQ(harness_.settings_writes(), 0);
}

// Tab goes on from the controls above the upload list into its rows (a scrolled area of their own), whose
// buttons Space presses. The file list's Tab starts from the focus the QR window gave back, a control the other
// tab no longer draws.
TEST_F(Keyboard, TabReachesTheUploadRowsAndStartsAgainWhereItsFocusIsGone) {
    auto sent = std::make_shared<gui::UploadEntry>("sent.txt");
    sent->url = "https://files.example.com/f/sent";
    gui::set_up(app()).uploads.push_front(sent);
    gui::set_up(app()).files = {file_};
    gui::set_up(app()).quota = api::QuotaInfo{};
    harness_.settle();
    const std::size_t gets = harness_.requests("GET").size();
    const struct {
        const char* name;
        gui::Tab tab;
        const char* button;
        std::function<bool()> opened;
    } cases[] = {
        {"the upload list", gui::Tab::Upload, "QR", [&] { return app().state().qr.has_value(); }},
        {"the file list", gui::Tab::Files, "🔄 更新", [&] { return harness_.requests("GET").size() > gets; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gui::set_up(app()).tab = c.tab;
        driver().frames(2, body());
        int presses = 0;
        while (focused() != c.button && presses < 20) {
            driver().press_key(ImGuiKey_Tab, body());
            ++presses;
        }
        ASSERT_EQ(focused(), c.button);
        driver().press_key(ImGuiKey_Space, body());
        harness_.settle();
        EXPECT_TRUE(c.opened());
        driver().press_key(ImGuiKey_Escape, body());
    }
}

TEST_F(Keyboard, CtrlVPastesAndCtrlOPicksOutsideTextFields) {
    std::atomic<int> reads = 0;
    app().use_clipboard_reader([&](std::uint64_t /*cap*/) {
        ++reads;
        return platform::Paste{};
    });
    const auto picked = harness_.dir() / "picked.txt";
    std::ofstream(picked) << "picked";
    std::atomic<int> picks = 0;
    app().use_file_picker([&] {
        ++picks;
        return std::vector<std::filesystem::path>{picked};
    });

    // In the comment field Ctrl+V is the field's paste; Ctrl+O, which no field knows, still picks.
    ASSERT_TRUE(driver().type_into("##upload_comment", "a", body()));
    driver().press_key(ImGuiKey_V, body(), true);
    driver().press_letter('O', body(), true);
    harness_.settle();
    EXPECT_EQ(reads.load(), 0);
    EXPECT_EQ(picks.load(), 1);
    ASSERT_TRUE(harness_.frames_until([&] { return app().state().uploads.size() == 1; }));

    // Out of the field (Escape lets it go), Ctrl+V is the window's.
    driver().press_key(ImGuiKey_Escape, body());
    driver().press_key(ImGuiKey_V, body(), true);
    harness_.settle();
    EXPECT_EQ(reads.load(), 1);
}

}  // namespace
}  // namespace keyboard_cases
}  // namespace zanfer::test_support
