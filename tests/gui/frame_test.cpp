// The whole frame drawn headless and clicked through the driver: the top bar's controls, the dialogs' close
// buttons, dropped files and the drop overlay.
#include "gui/frame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime.h"
#include "gui/state/event_channel.h"
#include "gui/state/pending_paths.h"
#include "gui/state/uploader_app.h"
#include "gui/support/state_setup.h"
#include "gui/support/ui_driver.h"
#include "imgui_internal.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/waits.h"
#include "test_service/test_service.h"

namespace zanfer::gui {
namespace {

constexpr const char* FRAME_KEY = "zf_frame_key";

// The members are built in declaration order and destroyed in reverse, and that order matters: the
// service is up before it is trusted, and the runtime and channel exist before the app that takes
// the handle and both channel ends. Tests change state between frames, then draw through body_.
class Frame : public ::testing::Test {
  protected:
    Frame() { service_.add_account(FRAME_KEY, "tester", 1024, 100); }
    // Runs before the members are destroyed. A test that stops early at a failed ASSERT may leave
    // an answer stalled, and its job would still be running; releasing first lets the wait for
    // idle end.
    ~Frame() override {
        service_.release_stalled();
        runtime_.handle().wait_idle();
    }

    // Waits for the running jobs before counting, so a request that a click or drop has just
    // started is included in the number.
    std::size_t requests_to(const std::string& method, const std::string& path) {
        runtime_.handle().wait_idle();
        std::size_t n = 0;
        for (const auto& request : service_.requests()) {
            // The conditional binds more loosely than the comparisons and &&, so method and path
            // must both match for a request to add 1.
            n += request.method == method && request.path() == path ? 1U : 0U;
        }
        return n;
    }

    // The window this frame drew with that title, if any.
    static const ImGuiWindow* shown_window(const char* title) {
        // ImGui still finds a window by name after it has stopped being drawn. Active tells
        // whether the current frame submitted it, so a closed dialog gives null here.
        const ImGuiWindow* window = ImGui::FindWindowByName(title);
        return window != nullptr && window->Active ? window : nullptr;
    }

    test_support::TestService service_;
    // The comma expression is run for its side effect and then yields true. Being a member
    // initialiser puts the call after service_ is built and before the runtime and the app.
    bool trusted_ = (trust_services({&service_}), true);
    TempDir dir_;
    Runtime runtime_;
    // Kept as a member only so that both ends come from one call; app_ moves them out, and the
    // pair is not used afterwards.
    std::pair<EventSender, EventReceiver> channel_ = make_channel<TaskEvent>();
    UploaderApp app_{runtime_.handle(),
                     std::move(channel_.first),
                     std::move(channel_.second),
                     Settings{service_.domain(), FRAME_KEY},
                     RepaintHandle{},
                     [](const Settings&) { return std::nullopt; }};
    FrameInput input_;
    test_support::UiDriver driver_;
    // Captures this, not copies, so a change a test makes to app_ or input_ is seen by the next
    // frame drawn.
    test_support::UiDriver::Body body_ = [this] { draw_frame(app_, input_); };
};

TEST_F(Frame, TheFilesTabLoadsAnEmptyListOnceWhileALoadRuns) {
    // The stalled answer holds the load open, which gives the test a stretch where loading is
    // surely true and a second click can be tried.
    service_.script("GET", "/quota",
                    test_support::with_behaviour(test_support::answer(200, R"({"username":"tester",)"
                                                                           R"("used_bytes":0,"max_mb":1024,)"
                                                                           R"("file_max_mb":100})"),
                                                 test_support::AnswerBehaviour::stall));
    driver_.frame(body_);
    ASSERT_TRUE(driver_.click("📄 ファイル一覧", body_));
    EXPECT_EQ(app_.state().tab, Tab::Files);
    EXPECT_TRUE(app_.state().loading);
    ASSERT_TRUE(service_.wait_for_stalled(1, PATIENCE));

    // A second click while the first load is held must not start another: one job is still
    // running, and later just one quota request is counted.
    ASSERT_TRUE(driver_.click("📄 ファイル一覧", body_));
    EXPECT_EQ(runtime_.handle().running_jobs(), 1U);

    service_.release_stalled();
    runtime_.handle().wait_idle();
    // The job being idle is not enough: the state is checked after one more frame, which lets the
    // app take in what the job reported.
    driver_.frame(body_);
    ASSERT_FALSE(app_.state().loading);
    ASSERT_TRUE(app_.state().files.empty());
    EXPECT_EQ(requests_to("GET", "/quota"), 1U);

    // The list came back empty: the tab loads it again.
    ASSERT_TRUE(driver_.click("📄 ファイル一覧", body_));
    EXPECT_EQ(requests_to("GET", "/quota"), 2U);

    ASSERT_TRUE(driver_.click("⬆ アップロード", body_));
    EXPECT_EQ(app_.state().tab, Tab::Upload);
}

TEST_F(Frame, TheSettingsButtonStartsTheFormFromTheActiveSettings) {
    // The drafts are made to differ from the active settings, so the checks below can pass only if
    // the click overwrites them.
    app_.drafts().settings.domain = "unsaved.example";
    app_.drafts().settings.api_key = "unsaved";
    driver_.frame(body_);
    ASSERT_TRUE(driver_.click("⚙ 設定", body_));
    EXPECT_TRUE(app_.state().show_settings);
    EXPECT_EQ(app_.drafts().settings.domain, service_.domain());
    EXPECT_EQ(app_.drafts().settings.api_key, FRAME_KEY);
    driver_.frame(body_);
    EXPECT_NE(shown_window("⚙ 設定"), nullptr);
}

TEST_F(Frame, TheOverlayCoversTheWindowOnlyWhileFilesAreOver) {
    // Starts at -1, a size no buffer has, so the check for 0 cannot pass unless the body ran.
    int foreground_vertices = -1;
    std::optional<ImDrawVert> first;
    const auto body = [&] {
        draw_frame(app_, input_);
        const ImDrawList* foreground = ImGui::GetForegroundDrawList();
        foreground_vertices = foreground->VtxBuffer.Size;
        // Copies the vertex out during the frame, since ImGui reuses the draw list's buffer for
        // the next one. The optional stays empty when nothing was drawn.
        first = foreground->VtxBuffer.empty() ? std::nullopt : std::optional(foreground->VtxBuffer[0]);
    };
    driver_.frame(body);
    EXPECT_EQ(foreground_vertices, 0);

    input_.files_hovered = true;
    driver_.frame(body);
    // The dark rectangle spans the whole window, with the hint's glyphs after it.
    EXPECT_GT(foreground_vertices, 4);
    ASSERT_TRUE(first);
    // The overlay's rectangle must be drawn first for this to hold: vertex 0 is then its top left
    // corner, black at alpha 100 of 255.
    EXPECT_EQ(first->col, IM_COL32(0, 0, 0, 100));
    EXPECT_EQ(first->pos.x, 0.0F);
    EXPECT_EQ(first->pos.y, 0.0F);

    // It takes no input: the controls under it still answer.
    ASSERT_TRUE(driver_.click("⚙ 設定", body));
    EXPECT_TRUE(app_.state().show_settings);

    input_.files_hovered = false;
    driver_.frame(body);
    EXPECT_EQ(foreground_vertices, 0);
}

// A close ends the program at once with nothing under way; with an upload under way it asks first, and only
// "終了する" (or Enter) ends it. The question's "キャンセル", Escape and its own close button leave the window open.
TEST_F(Frame, ACloseWithAnUploadUnderWayAsksFirst) {
    const char* question = "終了の確認";
    input_.close_requested = true;
    driver_.frame(body_);
    EXPECT_TRUE(app_.state().closing) << "nothing under way";
    EXPECT_FALSE(input_.close_requested) << "the request is taken once";
    // Undoes the first close, so that the later checks on closing start from an open window.
    set_up(app_).closing = false;

    // A bare row with progress 0.12 and no url, error or cancellation counts as under way. No job
    // stands behind it, so it cannot finish between the rounds.
    auto sending = std::make_shared<UploadEntry>("big.bin");
    sending->progress = 0.12;
    set_up(app_).uploads.push_front(sending);
    // Each answer is a void lambda because ASSERT_TRUE returns from its function. A failed click
    // therefore leaves the lambda, and the checks in the loop still run.
    const struct {
        const char* what;
        std::function<void()> answer;
        bool closing;
    } answers[] = {
        {"キャンセル", [&] { ASSERT_TRUE(driver_.click("キャンセル", body_)); }, false},
        {"Escape", [&] { driver_.press_key(ImGuiKey_Escape, body_); }, false},
        {"its close button", [&] { ASSERT_TRUE(driver_.close_window(question, body_)); }, false},
        {"終了する", [&] { ASSERT_TRUE(driver_.click("終了する", body_)); }, true},
        {"Enter", [&] { driver_.press_key(ImGuiKey_Enter, body_); }, true},
    };
    for (const auto& a : answers) {
        SCOPED_TRACE(a.what);
        // Needed between the two accepting answers: "終了する" leaves closing true, which would spoil
        // the Enter round's check that the question comes first.
        set_up(app_).closing = false;
        input_.close_requested = true;
        driver_.frames(2, body_);
        EXPECT_FALSE(app_.state().closing);
        ASSERT_NE(shown_window(question), nullptr);
        // Asked again while it asks: the one question stays.
        input_.close_requested = true;
        driver_.frame(body_);
        EXPECT_TRUE(app_.state().close_question);

        a.answer();
        EXPECT_EQ(app_.state().closing, a.closing);
        EXPECT_FALSE(app_.state().close_question);
        // The answer may come in a frame that has already drawn the question, so its window is
        // looked for after one more.
        driver_.frame(body_);
        EXPECT_EQ(shown_window(question), nullptr);
    }
    EXPECT_TRUE(snapshot(*sending).error == std::nullopt && !snapshot(*sending).cancelled)
        << "the question leaves the upload alone";
}

TEST_F(Frame, DroppedFilesGoToTheUploadTabNewestFirst) {
    set_up(app_).tab = Tab::Files;
    set_up(app_).loading = true;  // no list load of its own in this test
    // The empty path in the middle must give no row: three paths go in and two uploads come out.
    input_.dropped_files = {dir_.write("first.txt", "1"), std::filesystem::path(), dir_.write("second.txt", "2")};
    driver_.frame(body_);
    input_.dropped_files.clear();

    EXPECT_EQ(app_.state().tab, Tab::Upload);
    ASSERT_EQ(app_.state().uploads.size(), 2U);
    EXPECT_EQ(snapshot(*app_.state().uploads[0]).file_name, "second.txt");
    EXPECT_EQ(snapshot(*app_.state().uploads[1]).file_name, "first.txt");
    EXPECT_EQ(requests_to("POST", "/upload/raw"), 2U);
}

// A drop larger than a frame's slice is made into rows over the next frames, in drop order; a drop that comes
// meanwhile waits behind it, and each keeps the comment it was dropped with. (The files are not there: each upload
// fails at its open, without a connection.)
TEST_F(Frame, ALongDropIsMadeIntoRowsOverSeveralFramesInDropOrder) {
    set_up(app_).loading = true;  // no list load of its own in this test
    const std::size_t slice = UPLOAD_ROWS_PER_FRAME;
    std::vector<std::string> names;
    // With a slice of 10 this gives 25 names, and the second drop makes 28. The frames then end at
    // 10, 20 and 28 rows, the last one making the 5 left of the first drop and the 3 of the
    // second.
    for (std::size_t i = 0; i < 2 * slice + 5; ++i) {
        names.push_back("a-" + std::to_string(i));
    }
    const std::size_t first_drop = names.size();
    for (const char* name : {"b-0", "b-1", "b-2"}) {
        names.emplace_back(name);
    }
    // Takes the half-open range from..to, so first_drop ends the first drop and starts the second
    // without repeating a name.
    const auto paths = [&](std::size_t from, std::size_t to) {
        std::vector<std::filesystem::path> dropped;
        for (std::size_t i = from; i < to; ++i) {
            dropped.push_back(dir_ / names[i]);
        }
        return dropped;
    };

    app_.drafts().upload_comment = "一回目";
    input_.dropped_files = paths(0, first_drop);
    driver_.frame(body_);
    EXPECT_EQ(app_.state().uploads.size(), slice);
    // Changed while rows of the first drop are still waiting. They must keep the earlier comment,
    // so it has to be stored with the drop and not read when a row is made.
    app_.drafts().upload_comment = "二回目";
    input_.dropped_files = paths(first_drop, names.size());
    driver_.frame(body_);
    EXPECT_EQ(app_.state().uploads.size(), 2 * slice);
    // dropped_files is not cleared before this frame, so the exact count below also shows that a
    // drop is taken once.
    driver_.frame(body_);
    ASSERT_EQ(app_.state().uploads.size(), names.size());
    EXPECT_EQ(app_.rows_pending(), 0U);

    // Newest first: the oldest row is the last.
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Maps drop order onto the newest-first list: name 0 is at the last index, and the last
        // name at index 0.
        const SharedUploadEntry& row = app_.state().uploads[names.size() - 1 - i];
        ASSERT_EQ(row->file_name, names[i]);
        EXPECT_EQ(row->order->comment, i < first_drop ? "一回目" : "二回目") << names[i];
    }
}

// The two actions are plain function pointers, so the lambdas in the table can capture nothing and
// get the app as an argument.
struct DialogCase {
    const char* name;
    const char* title;
    void (*open)(UploaderApp&);
    bool (*is_open)(const UploaderApp&);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

class Dialog : public Frame, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(Dialog, IsCentredAboveThePanelsAndItsCloseButtonClosesIt) {
    const auto& c = GetParam();
    c.open(app_);
    // A new dialog needs more than one frame to settle its size, and its centre depends on that
    // size.
    driver_.frames(2, body_);
    const ImGuiWindow* window = shown_window(c.title);
    ASSERT_NE(window, nullptr);
    // Pos is the top left corner, so half the size is added to get the centre. A dialog 300 wide,
    // for example, has to start at about 400 to be centred on 550.
    EXPECT_NEAR(window->Pos.x + window->Size.x / 2.0F, 550.0F, 1.0F);
    EXPECT_NEAR(window->Pos.y + window->Size.y / 2.0F, 320.0F, 1.0F);

    ASSERT_TRUE(driver_.close_window(c.title, body_));
    EXPECT_FALSE(c.is_open(app_));
    driver_.frame(body_);
    EXPECT_EQ(shown_window(c.title), nullptr);
    // Closing starts nothing: no update, no delete.
    EXPECT_EQ(service_.requests().size(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Dialog,
    ::testing::Values(DialogCase{"settings", "⚙ 設定", [](UploaderApp& app) { app.open_settings(); },
                                 [](const UploaderApp& app) { return app.state().show_settings; }},
                      DialogCase{"edit", "ファイル設定を編集",
                                 [](UploaderApp& app) {
                                     // The dialog is open while this optional holds a value; the
                                     // text of its fields lives apart, in the drafts, so both are
                                     // set.
                                     set_up(app).edit = EditState{"abc", false};
                                     app.drafts().edit = EditDraft{"コメント", "", "10.0.0.1"};
                                 },
                                 [](const UploaderApp& app) { return app.state().edit.has_value(); }},
                      DialogCase{"delete", "削除の確認",
                                 [](UploaderApp& app) {
                                     set_up(app).delete_confirm = DeleteConfirm{"abc", "写真.jpg"};
                                 },
                                 [](const UploaderApp& app) { return app.state().delete_confirm.has_value(); }}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace zanfer::gui
