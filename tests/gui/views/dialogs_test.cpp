// The edit-file dialog, the delete confirmation and the settings window driven headless through whole window
// frames against the loopback service: what each sends, and what it leaves behind when it sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gui/fonts/bidi_text.h"
#include "gui/support/app_harness.h"
#include "gui/support/state_setup.h"
#include "gui/views/password_field.h"
#include "gui/views/settings_view.h"
#include "gui/views/view_text.h"
#include "imgui_internal.h"
#include "imgui_stdlib.h"

namespace zanfer::test_support {
namespace {

class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        StoredFile file;
        file.filename = "report.pdf";
        file.size = 2048;
        file.comment = "old";
        file.ip_allowlist = {"203.0.113.1"};
        id_ = harness_.service().add_file(TEST_KEY, file);
        StoredFile other;
        other.filename = "other.txt";
        other_id_ = harness_.service().add_file(TEST_KEY, other);
        gui::set_up(harness_.app()).tab = gui::Tab::Files;
        ASSERT_TRUE(harness_.load_files());
        harness_.frame();
    }

    const UiDriver::Body& body() { return harness_.body(); }
    UiDriver& driver() { return harness_.driver(); }
    gui::UploaderApp& app() { return harness_.app(); }
    StoredFile service_file(const std::string& id) {
        for (auto& file : harness_.service().files()) {
            if (file.id == id) {
                return file;
            }
        }
        ADD_FAILURE() << "no file " << id;
        return {};
    }

    AppHarness harness_;
    std::string id_;
    std::string other_id_;
};

TEST_F(Dialogs, EditSavesTheFormAndReloadsTheList) {
    ASSERT_TRUE(driver().click("編集", body()));
    harness_.frame();
    ASSERT_TRUE(driver().seen("💾 保存"));
    ASSERT_TRUE(driver().type_into("##comment", " 新しい\"", body()));
    // Typed characters outside printable ASCII never reach the password.
    ASSERT_TRUE(driver().type_into("##password", "pw あ1", body()));
    EXPECT_EQ(app().drafts().edit.password, "pw 1");
    ASSERT_TRUE(driver().type_into("##ip_allowlist", ", 198.51.100.0/24\n\u3000\n", body()));

    ASSERT_TRUE(driver().click("💾 保存", body()));
    ASSERT_TRUE(harness_.frames_until([&] { return !app().state().edit.has_value(); }));
    const auto patches = harness_.requests("PATCH");
    ASSERT_EQ(patches.size(), 1U);
    EXPECT_EQ(patches[0].target, "/f/" + id_ + "/meta");
    EXPECT_EQ(
        patches[0].body,
        R"({"comment":"old 新しい\"","download_password":"pw 1","ip_allowlist":["203.0.113.1","198.51.100.0/24"]})");

    // The saved values come back with the reloaded list, which leaves the save's line standing.
    ASSERT_TRUE(harness_.frames_until([&] { return !app().state().loading; }));
    EXPECT_EQ(app().state().status.text, "保存しました");
    ASSERT_EQ(app().state().files.size(), 2U);
    EXPECT_EQ(app().state().files[0].comment, "old 新しい\"");
    EXPECT_TRUE(app().state().files[0].has_password);
}

TEST_F(Dialogs, EmptiedFormStillSendsAllThreeMembers) {
    ASSERT_TRUE(driver().click("編集", body()));
    harness_.frame();
    app().drafts().edit.comment.clear();
    app().drafts().edit.ip_text = " \n,\n";
    ASSERT_TRUE(driver().click("💾 保存", body()));
    ASSERT_TRUE(harness_.frames_until([&] { return !app().state().edit.has_value(); }));
    const auto patches = harness_.requests("PATCH");
    ASSERT_EQ(patches.size(), 1U);
    EXPECT_EQ(patches[0].body, R"({"comment":"","download_password":"","ip_allowlist":[]})");
    EXPECT_TRUE(service_file(id_).ip_allowlist.empty());
}

TEST_F(Dialogs, FailedSaveMakesTheFormUsableAgain) {
    ScriptedAnswer held = answer(500, R"({"detail":"boom"})");
    held.behaviour = AnswerBehaviour::stall;
    harness_.service().script("PATCH", "/f/" + id_ + "/meta", held);
    ASSERT_TRUE(driver().click("編集", body()));
    harness_.frame();
    ASSERT_TRUE(driver().click("💾 保存", body()));
    EXPECT_TRUE(app().state().edit->saving);
    // While the save runs the button is off: a second click sends nothing.
    ASSERT_TRUE(harness_.service().wait_for_stalled(1, std::chrono::seconds(10)));
    ASSERT_TRUE(driver().click("💾 保存", body()));
    harness_.service().release_stalled();

    ASSERT_TRUE(harness_.frames_until([&] { return !app().state().edit->saving; }));
    EXPECT_EQ(app().state().status.text, "エラー: Update failed: 500 Internal Server Error");
    EXPECT_EQ(harness_.requests("PATCH").size(), 1U);

    // Corrected and saved again: the service's own answer this time.
    app().drafts().edit.comment = "retry";
    ASSERT_TRUE(driver().click("💾 保存", body()));
    ASSERT_TRUE(harness_.frames_until([&] { return !app().state().edit.has_value(); }));
    EXPECT_EQ(harness_.requests("PATCH").size(), 2U);
    EXPECT_EQ(service_file(id_).comment, "retry");
}

TEST_F(Dialogs, ClosingTheEditWindowSendsNothing) {
    ASSERT_TRUE(driver().click("編集", body()));
    harness_.frame();
    ASSERT_TRUE(driver().type_into("##comment", "unsaved", body()));
    ASSERT_TRUE(driver().close_window("ファイル設定を編集", body()));
    EXPECT_FALSE(app().state().edit.has_value());
    harness_.settle();
    EXPECT_TRUE(harness_.requests("PATCH").empty());
    EXPECT_EQ(service_file(id_).comment, "old");
}

TEST_F(Dialogs, ConfirmedDeleteRemovesTheRow) {
    ASSERT_TRUE(driver().click("削除", body(), 0));
    harness_.frame();
    ASSERT_TRUE(driver().seen("削除する"));
    ASSERT_TRUE(driver().click("削除する", body()));
    // The question closes at once, before the service has answered.
    EXPECT_FALSE(app().state().delete_confirm.has_value());
    harness_.frame();
    EXPECT_FALSE(driver().seen("削除する"));

    ASSERT_TRUE(harness_.frames_until([&] { return app().state().files.size() == 1; }));
    EXPECT_EQ(app().state().status.text, "削除しました");
    EXPECT_EQ(app().state().files[0].id, other_id_);
    const auto deletes = harness_.requests("DELETE");
    ASSERT_EQ(deletes.size(), 1U);
    EXPECT_EQ(deletes[0].target, "/f/" + id_);
}

TEST_F(Dialogs, CancelledOrClosedDeleteSendsNothing) {
    ASSERT_TRUE(driver().click("削除", body(), 0));
    harness_.frame();
    ASSERT_TRUE(driver().click("キャンセル", body()));
    EXPECT_FALSE(app().state().delete_confirm.has_value());

    ASSERT_TRUE(driver().click("削除", body(), 1));
    harness_.frame();
    ASSERT_TRUE(driver().close_window("削除の確認", body()));
    EXPECT_FALSE(app().state().delete_confirm.has_value());

    harness_.settle();
    EXPECT_TRUE(harness_.requests("DELETE").empty());
    EXPECT_EQ(app().state().files.size(), 2U);
    EXPECT_EQ(harness_.service().files().size(), 2U);
}

TEST_F(Dialogs, SettingsSaveWritesTheTrimmedFileAndFetchesTheLimitAgain) {
    gui::set_up(app()).upload_limit = 1;
    app().open_settings();
    // Set before the window shows: once drawn, its domain field has the keyboard and keeps its own text.
    app().drafts().settings.domain = "\u3000" + harness_.domain() + " ";
    // A new window takes a frame to find its size before its items can be reached.
    driver().frames(2, body());
    // A key pasted with Japanese characters and a line break keeps only its printable ASCII.
    ASSERT_TRUE(driver().type_into("##api_key", "キー\n", body()));
    EXPECT_EQ(app().drafts().settings.api_key, TEST_KEY);

    ASSERT_TRUE(driver().click("💾 保存", body()));
    EXPECT_FALSE(app().state().show_settings);
    EXPECT_EQ(app().state().status.text, "設定を保存しました");
    EXPECT_EQ(app().state().settings.domain, harness_.domain());
    EXPECT_EQ(harness_.dir().read("ZanferUploader.setting"),
              "DOMAIN=" + harness_.domain() + "\nAPI_KEY=" + TEST_KEY + "\n");
    EXPECT_FALSE(app().state().upload_limit.has_value());

    ASSERT_TRUE(harness_.frames_until([&] { return app().state().upload_limit.has_value(); }));
    EXPECT_EQ(*app().state().upload_limit, 100U * 1024 * 1024);
    std::size_t limit_requests = 0;
    for (const auto& request : harness_.requests("GET")) {
        limit_requests += request.path() == "/upload_limit" ? 1U : 0U;
    }
    EXPECT_EQ(limit_requests, 1U);
}

std::size_t limit_requests(const AppHarness& harness) {
    std::size_t n = 0;
    for (const auto& request : harness.requests("GET")) {
        n += request.path() == "/upload_limit" ? 1U : 0U;
    }
    return n;
}

// "💾 保存" with a domain as people type it: what is kept of it, and what is refused with the reason in the window,
// which then stays open with the typed values and puts nothing in force.
TEST_F(Dialogs, SettingsSaveTakesDomainsAsTypedAndSaysWhyItRefuses) {
    const std::string domain = harness_.domain();
    // The domain as an input method that is on types it: each character in its full-width form (U+FF01..U+FF5E).
    std::string full_width;
    for (const char c : domain) {
        const unsigned code = 0xFEE0U + static_cast<unsigned char>(c);
        full_width += static_cast<char>(0xE0U | (code >> 12U));
        full_width += static_cast<char>(0x80U | ((code >> 6U) & 0x3FU));
        full_width += static_cast<char>(0x80U | (code & 0x3FU));
    }
    const struct {
        const char* name;
        std::string typed;
        bool file_writable;
        std::string message;  // empty: saved
    } cases[] = {
        {"scheme, slash and blanks", " https://" + domain + "/ ", true, ""},
        {"a path", domain + "/upload", true, "ドメインの形式が正しくありません"},
        {"empty", "\u3000", true, "ドメインの形式が正しくありません"},
        {"typed with the input method on", full_width, true, ""},
        {"a name no IDNA rule takes", "\uE000.example", true, "ドメインの形式が正しくありません"},
        {"the file cannot be written", domain, false, "設定を保存できませんでした: Is a directory (os error 21)"},
    };
    namespace fs = std::filesystem;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(harness_.settings_file());
        if (!c.file_writable) {
            fs::create_directory(harness_.settings_file());
        }
        gui::set_up(app()).upload_limit = 1;
        const auto before = app().state().settings;
        const auto limits_before = limit_requests(harness_);
        app().open_settings();
        app().drafts().settings.domain = c.typed;
        driver().frames(2, body());
        ASSERT_TRUE(driver().type_into("##api_key", "-new", body()));

        ASSERT_TRUE(driver().click("💾 保存", body()));
        if (c.message.empty()) {
            EXPECT_FALSE(app().state().show_settings);
            EXPECT_EQ(app().state().status.text, "設定を保存しました");
            EXPECT_EQ(app().state().settings, (Settings{domain, std::string(TEST_KEY) + "-new"}));
            EXPECT_EQ(harness_.dir().read("ZanferUploader.setting"),
                      "DOMAIN=" + domain + "\nAPI_KEY=" + TEST_KEY + "-new\n");
            ASSERT_TRUE(harness_.frames_until([&] { return app().state().upload_limit == 100U * 1024 * 1024; }));
            app().open_settings();
            EXPECT_EQ(app().drafts().settings.domain, domain) << "reopened, the window shows what was kept";
        } else {
            EXPECT_TRUE(app().state().show_settings);
            EXPECT_EQ(app().state().settings_message, c.message);
            EXPECT_EQ(app().drafts().settings.domain, c.typed);
            EXPECT_EQ(app().drafts().settings.api_key, std::string(TEST_KEY) + "-new");
            EXPECT_EQ(app().state().settings, before);
            EXPECT_EQ(app().state().upload_limit, 1U);
            harness_.settle();
            EXPECT_EQ(limit_requests(harness_), limits_before) << "no limit is fetched for settings not stored";
            EXPECT_EQ(fs::is_directory(harness_.settings_file()), !c.file_writable);
            // The message is drawn inside the window, which takes the frames to fit it.
            driver().frames(2, body());
            EXPECT_TRUE(driver().seen("💾 保存"));
            if (c.message == "ドメインの形式が正しくありません") {
                // The domain field has the keyboard again, the click on the button notwithstanding: what is typed
                // next mends the refused domain.
                driver().press_key(ImGuiKey_End, body());
                ImGui::GetIO().AddInputCharactersUTF8("x");
                driver().frame(body());
                EXPECT_EQ(app().drafts().settings.domain, c.typed + "x");
                EXPECT_EQ(app().drafts().settings.api_key, std::string(TEST_KEY) + "-new");
            }
        }
        // Each case starts from the first account again, with no field left active.
        gui::set_up(app()).settings = before;
        gui::set_up(app()).show_settings = false;
        driver().frames(2, body());
    }
    fs::remove_all(harness_.settings_file());
    app().drafts().settings.domain = domain;
    app().drafts().settings.api_key = TEST_KEY;
    ASSERT_TRUE(driver().click("⚙ 設定", body()));
    EXPECT_TRUE(app().state().settings_message.empty()) << "opening the window anew drops the old message";
}

// A changed domain or key empties the account's quota and table at once, and loads them for the new settings.
TEST_F(Dialogs, SettingsChangeReplacesTheAccountShown) {
    const std::string second_key = "zf_second_key";
    harness_.service().add_account(second_key, "second", 2048, 100);
    StoredFile theirs;
    theirs.filename = "theirs.txt";
    harness_.service().add_file(second_key, theirs);
    const std::string localhost = "localhost:" + harness_.domain().substr(harness_.domain().rfind(':') + 1);
    const struct {
        const char* name;
        std::string domain;
        std::string key;
        bool emptied;
        std::vector<std::string> listed;  // after the reload, when there is one
        std::string user;
    } cases[] = {
        {"same values with blanks",
         " " + harness_.domain(),
         std::string(TEST_KEY) + " ",
         false,
         {"report.pdf", "other.txt"},
         "tester"},
        {"another key", harness_.domain(), second_key, true, {"theirs.txt"}, "second"},
        {"the same service by another name", localhost, second_key, true, {"theirs.txt"}, "second"},
        {"back to the first key", harness_.domain(), TEST_KEY, true, {"report.pdf", "other.txt"}, "tester"},
        {"guest mode", harness_.domain(), "", true, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gets_before = harness_.requests("GET").size();
        app().open_settings();
        app().drafts().settings.domain = c.domain;
        app().drafts().settings.api_key = c.key;
        driver().frames(2, body());
        ASSERT_TRUE(driver().click("💾 保存", body()));
        EXPECT_EQ(app().state().files.empty(), c.emptied);
        EXPECT_EQ(!app().state().quota, c.emptied);
        harness_.settle();
        ASSERT_TRUE(harness_.frames_until([&] { return !app().state().loading; }));
        harness_.settle();
        std::vector<std::string> names;
        for (const auto& file : app().state().files) {
            names.push_back(file.filename);
        }
        if (c.key.empty()) {
            EXPECT_TRUE(names.empty());
            EXPECT_FALSE(app().state().quota);
            EXPECT_EQ(app().state().status.text, "設定を保存しました");
            continue;
        }
        std::sort(names.begin(), names.end());
        auto expected = c.listed;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        ASSERT_TRUE(app().state().quota);
        EXPECT_EQ(app().state().quota->username, c.user);
        if (!c.emptied) {
            // Nothing changed: no reload, only the limit fetched again.
            EXPECT_EQ(harness_.requests("GET").size(), gets_before + 1);
        }
    }
}

// The window opens with the domain field taking the keyboard, and Enter in a field saves, so a first start needs
// nothing but typing the domain and Enter.
TEST_F(Dialogs, SettingsWindowTakesTheDomainFromTheKeyboardAndEnterSaves) {
    app().ask_for_domain();
    driver().frames(3, body());
    ImGui::GetIO().AddInputCharactersUTF8((harness_.domain() + "/x").c_str());
    harness_.frame();
    EXPECT_EQ(app().drafts().settings.domain, harness_.domain() + "/x");
    EXPECT_TRUE(app().state().show_settings);

    // Refused, the domain keeps the keyboard, its text selected: the keys mend it without a click (once the
    // frame the window asks for itself has given the field the keyboard).
    driver().press_key(ImGuiKey_Enter, body());
    EXPECT_EQ(app().state().settings_message, "ドメインの形式が正しくありません");
    harness_.frame();
    driver().press_key(ImGuiKey_End, body());
    driver().press_key(ImGuiKey_Backspace, body());
    driver().press_key(ImGuiKey_Backspace, body());
    EXPECT_EQ(app().drafts().settings.domain, harness_.domain());
    EXPECT_TRUE(app().state().show_settings);

    driver().press_key(ImGuiKey_Enter, body());
    EXPECT_FALSE(app().state().show_settings);
    EXPECT_FALSE(app().state().domain_needed);
    EXPECT_EQ(app().state().settings.domain, harness_.domain());
    EXPECT_EQ(app().state().status.text, "設定を保存しました");
    EXPECT_EQ(harness_.settings_writes(), 1);
}

// "接続を確認" tries the typed domain and key before anything is saved: the limit, and with a key the quota, whose
// account it names; a failure says its message and cause; a domain that cannot be one is refused without a request,
// its field given the keyboard again.
TEST_F(Dialogs, TheConnectionCheckTriesTheTypedValuesAndSavesNothing) {
    const std::string domain = harness_.domain();
    const struct {
        const char* name;
        std::string domain;
        std::string key;
        std::vector<std::string> paths;  // asked of the service, in order
        std::string shown;               // the line under the button
        api::FailureCause cause;
    } cases[] = {
        {"a key",
         " https://" + domain + "/ ",
         TEST_KEY,
         {"/upload_limit", "/quota"},
         gui::visual_text(gui::connection_ok_text(gui::bidi_isolate("tester"))),
         api::FailureCause::None},
        {"no key", domain, "", {"/upload_limit"}, "接続できました", api::FailureCause::None},
        {"a key the service does not know",
         domain,
         "zf_unknown",
         {"/upload_limit", "/quota"},
         "エラー: error decoding response body",
         api::FailureCause::ApiKeyRejected},
        {"nothing listening", "127.0.0.1:1", TEST_KEY, {}, "", api::FailureCause::CannotConnect},
    };
    const Settings before = app().state().settings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app().open_settings();
        app().drafts().settings = gui::SettingsDraft{c.domain, c.key};
        driver().frames(2, body());
        const std::size_t requests_before = harness_.service().requests().size();
        ASSERT_TRUE(driver().click("接続を確認", body()));
        ASSERT_TRUE(harness_.frames_until([&] { return !app().state().connection_check.running; }));
        harness_.frame();

        const gui::ConnectionCheck& check = app().state().connection_check;
        ASSERT_TRUE(check.answered);
        EXPECT_EQ(check.failure ? check.failure->cause : api::FailureCause::None, c.cause);
        if (!c.shown.empty()) {
            EXPECT_TRUE(driver().seen(c.shown)) << c.shown;
        }
        if (c.cause != api::FailureCause::None) {
            EXPECT_TRUE(driver().seen(std::string(gui::cause_text(c.cause)))) << "its cause line";
        }
        std::vector<std::string> paths;
        const auto requests = harness_.service().requests();
        for (std::size_t i = requests_before; i < requests.size(); ++i) {
            paths.push_back(requests[i].path());
            EXPECT_EQ(requests[i].header("X-API-Key"), c.key.empty() ? std::nullopt : std::optional(c.key));
        }
        EXPECT_EQ(paths, c.paths);
        // Nothing saved, nothing put in force.
        EXPECT_TRUE(app().state().show_settings);
        EXPECT_EQ(app().state().settings, before);
        EXPECT_EQ(harness_.settings_writes(), 0);

        // The line is about the values tried: edited, they are not what it found.
        ASSERT_TRUE(driver().type_into("##domain", "x", body()));
        harness_.frame();
        EXPECT_FALSE(driver().seen(c.shown.empty() ? std::string(gui::cause_text(c.cause)) : c.shown));
        app().cancel_settings();
        harness_.frame();
    }

    // A domain that cannot be one: refused at once, and its field has the keyboard again.
    app().open_settings();
    app().drafts().settings.domain = "files example com";
    driver().frames(2, body());
    const std::size_t requests_before = harness_.service().requests().size();
    ASSERT_TRUE(driver().click("接続を確認", body()));
    EXPECT_FALSE(app().state().connection_check.running);
    EXPECT_EQ(app().state().settings_message, "ドメインの形式が正しくありません");
    driver().frames(2, body());
    const auto field = driver().find("##domain");
    ASSERT_TRUE(field);
    EXPECT_EQ(ImGui::GetActiveID(), field->id) << "the domain field takes the keyboard";
    harness_.settle();
    EXPECT_EQ(harness_.service().requests().size(), requests_before);
}

TEST_F(Dialogs, SettingsCancelChangesNothing) {
    const auto before = app().state().settings;
    app().open_settings();
    driver().frames(2, body());
    ASSERT_TRUE(driver().type_into("##domain", "x", body()));
    ASSERT_TRUE(driver().click("キャンセル", body()));
    EXPECT_FALSE(app().state().show_settings);
    EXPECT_EQ(app().state().settings, before);
    EXPECT_EQ(harness_.settings_writes(), 0);

    // Reopened, the window shows the active values again.
    app().open_settings();
    EXPECT_EQ(app().drafts().settings.domain, before.domain);
}

}  // namespace
}  // namespace zanfer::test_support

namespace zanfer::test_support {
namespace {

// ImGui masks with "*"; the window's secrets show bullets, and "*" keeps its own glyph everywhere else.
TEST(PasswordField, MasksWithBulletsAndKeepsOnlyPrintableAscii) {
    UiDriver driver;
    // ImGui's own font lacks the bullet: give it one, as the window's fonts have.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    ImFont* font = atlas->AddFontDefault();
    atlas->AddCustomRectFontGlyph(font, 0x2022, 5, 5, 7.0F);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);

    std::string secret = "abc";
    const auto body = [&] {
        ImGui::Begin("panel");
        gui::password_field("##secret", "hint", secret);
        ImGui::End();
    };
    driver.frame(body);

    const ImFontGlyph* mask = ImGui::GetCurrentContext()->InputTextPasswordFont.FallbackGlyph;
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->Codepoint, 0x2022U);
    EXPECT_EQ(ImGui::GetFont()->FindGlyph('*')->Codepoint, static_cast<unsigned>('*'));

    ASSERT_TRUE(driver.type_into("##secret", "dé\tf~", body));
    EXPECT_EQ(secret, "abcdf~");
}

// The shell keeps the input method off exactly while a password field has the keyboard.
TEST(PasswordField, TellsTheShellWhileItHasTheKeyboard) {
    UiDriver driver;
    std::string secret;
    std::string comment;
    const auto body = [&] {
        ImGui::Begin("panel");
        gui::password_field("##secret", "", secret);
        ImGui::InputText("##comment", &comment);
        ImGui::End();
    };
    driver.frame(body);
    gui::take_secret_field_focus();  // whatever earlier frames left
    driver.frame(body);
    EXPECT_FALSE(gui::take_secret_field_focus());

    ASSERT_TRUE(driver.type_into("##secret", "a", body));
    driver.frame(body);
    EXPECT_TRUE(gui::take_secret_field_focus());
    EXPECT_FALSE(gui::take_secret_field_focus());  // taken: the next frame tells again

    ASSERT_TRUE(driver.type_into("##comment", "b", body));
    gui::take_secret_field_focus();  // the frames of the click, as the secret field let go
    driver.frame(body);
    EXPECT_FALSE(gui::take_secret_field_focus());
    EXPECT_EQ(secret, "a");
    EXPECT_EQ(comment, "b");
}

// The Send-to box shows what the folder holds, only where the system has that menu, and a click asks for the
// other state; the view itself changes nothing.
TEST(SettingsView, SendToBoxOnlyWhereOfferedAndAClickAsksForTheOtherState) {
    struct Case {
        std::optional<bool> shortcut;
        std::optional<bool> asked;  // what a click on the box asks for; nothing: no box
    };
    for (const Case& row : {Case{std::nullopt, std::nullopt}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(row.shortcut ? (*row.shortcut ? "present" : "absent") : "not offered");
        UiDriver driver;
        Runtime runtime;
        auto [tx, rx] = gui::make_channel<gui::TaskEvent>();
        gui::UploaderApp app(runtime.handle(), std::move(tx), std::move(rx), Settings{"files.example.com", ""},
                             gui::RepaintHandle{}, [](const Settings&) { return std::nullopt; });
        gui::set_up(app).show_settings = true;
        gui::set_up(app).send_to_shortcut = row.shortcut;
        gui::SettingsClicks clicks;
        std::optional<bool> asked;
        const auto body = [&] {
            clicks = gui::draw_settings_view(app, app.drafts());
            if (clicks.send_to) {
                asked = clicks.send_to;
            }
        };
        driver.frames(2, body);
        EXPECT_EQ(driver.seen("「送る」メニューに追加"), row.asked.has_value());
        if (row.asked) {
            ASSERT_TRUE(driver.click("「送る」メニューに追加", body));
            EXPECT_EQ(asked, row.asked);
        }
        EXPECT_FALSE(clicks.save || clicks.cancel);
    }
}

}  // namespace
}  // namespace zanfer::test_support
