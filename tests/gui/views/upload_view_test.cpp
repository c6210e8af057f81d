// The upload tab driven headless against the loopback service: the picker (a fake zenity first on PATH), the
// rows it creates, the key row's buttons, a finished row's copy button and the download-password filter; and, with
// a stand-in service behind the uploads, the rows' own actions and the buttons above them.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/format_size.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "gui/state/event_channel.h"
#include "gui/state/jobs.h"
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"
#include "gui/support/fake_uploads.h"
#include "gui/support/ui_driver.h"
#include "gui/views/upload_view.h"
#include "imgui_internal.h"
#include "support/fake_picker.h"
#include "support/scoped_env.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/waits.h"
#include "test_service/test_service.h"

namespace zanfer::test_support {
namespace {

// The upload tab alone in a full-size panel, with the events applied first as the frame does.
class UploadView : public ::testing::Test {
  protected:
    explicit UploadView(std::string api_key = "zf_test_key") : api_key_(std::move(api_key)) {}

    void SetUp() override {
        trust_services({&service_});
        service_.add_account(api_key_, "tester", 1024, 100);
        auto [tx, rx] = gui::make_channel<gui::TaskEvent>();
        app_ = std::make_unique<gui::UploaderApp>(runtime_.handle(), std::move(tx), std::move(rx),
                                                  Settings{service_.domain(), api_key_}, gui::RepaintHandle{},
                                                  [](const Settings&) { return std::nullopt; });
        body_ = [this] {
            ImGui::SetNextWindowPos(ImVec2(0.0F, 0.0F));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
            app_->drain_events();
            gui::apply(*app_, gui::draw_upload_view(*app_, app_->drafts(), false));
            ImGui::End();
        };
    }

    void TearDown() override {
        // Jobs still talking to the service end before it goes.
        runtime_.handle().wait_idle();
    }

    bool frames_until(const std::function<bool()>& done) { return driver_.frames_until(done, body_); }

    // Puts a fake zenity answering `paths` (exit `status`) alone on PATH.
    void fake_zenity(const std::vector<std::filesystem::path>& paths, int status) {
        std::vector<std::string> answer;
        for (const auto& path : paths) {
            answer.push_back(path.string());
        }
        install_fake_picker(picker_dir_, "zenity", answer, status);
    }

    std::size_t upload_requests() const {
        std::size_t n = 0;
        for (const auto& request : service_.requests()) {
            n += request.method == "POST" && request.path() == "/upload/raw" ? 1U : 0U;
        }
        return n;
    }

    std::string api_key_;
    TestService service_;
    Runtime runtime_;
    std::unique_ptr<gui::UploaderApp> app_;
    UiDriver driver_;
    UiDriver::Body body_;
    TempDir files_;
    TempDir picker_dir_;
    ScopedEnv path_{"PATH", picker_dir_.path().string()};
};

TEST_F(UploadView, PickedFilesGetRowsAtOnceAndOnlyTheFittingOnesUpload) {
    app_->apply(gui::UploadLimitLoaded{1});  // 1 MiB
    const auto first = files_.write("first.txt", "one");
    const auto large = files_.write("large.bin", std::string(MIB + 1, 'x'));
    const auto third = files_.write("third 日本|語.txt", "three");
    fake_zenity({first, large, third}, 0);
    driver_.frame(body_);

    ASSERT_TRUE(driver_.click("📁 ファイルを選択", body_));

    // Once the picker has answered, all three rows exist at once, the last file on top, the large one already
    // refused.
    ASSERT_TRUE(frames_until([&] { return !app_->state().picking_files; }));
    ASSERT_EQ(app_->state().uploads.size(), 3U);
    const auto top = gui::snapshot(*app_->state().uploads[0]);
    const auto middle = gui::snapshot(*app_->state().uploads[1]);
    const auto bottom = gui::snapshot(*app_->state().uploads[2]);
    EXPECT_EQ(top.file_name, "third 日本|語.txt");
    EXPECT_EQ(middle.file_name, "large.bin");
    EXPECT_EQ(middle.error, gui::size_limit_message(MIB));
    EXPECT_EQ(bottom.file_name, "first.txt");
    EXPECT_FALSE(top.error);
    EXPECT_FALSE(bottom.error);

    ASSERT_TRUE(frames_until([&] { return app_->state().uploads[0]->url && app_->state().uploads[2]->url; }));
    driver_.frame(body_);
    EXPECT_EQ(upload_requests(), 2U);
    std::vector<std::string> stored;
    for (const auto& file : service_.files()) {
        stored.push_back(file.filename);
    }
    EXPECT_EQ(stored.size(), 2U);
    EXPECT_NE(std::find(stored.begin(), stored.end(), "first.txt"), stored.end());
    EXPECT_NE(std::find(stored.begin(), stored.end(), "third 日本|語.txt"), stored.end());

    // The finished rows show their link and their own copy button; the refused row has neither.
    EXPECT_TRUE(driver_.seen(*gui::snapshot(*app_->state().uploads[0]).url));
    EXPECT_TRUE(driver_.seen(*gui::snapshot(*app_->state().uploads[2]).url));
    EXPECT_TRUE(driver_.seen("コピー##0"));
    EXPECT_FALSE(driver_.seen("コピー##1"));
    EXPECT_TRUE(driver_.seen("コピー##2"));
}

TEST_F(UploadView, CancelledPickerAddsNothing) {
    fake_zenity({files_.write("ignored.txt", "x")}, 1);
    driver_.frame(body_);
    gui::set_up(*app_).status = {"before"};

    ASSERT_TRUE(driver_.click("📁 ファイルを選択", body_));
    ASSERT_TRUE(frames_until([&] { return !app_->state().picking_files; }));
    driver_.frame(body_);

    EXPECT_TRUE(app_->state().uploads.empty());
    EXPECT_EQ(app_->state().status.text, "before");
    runtime_.handle().wait_idle();
    EXPECT_EQ(upload_requests(), 0U);
}

// The picker runs beside the window: frames go on while it is open, another click on the button opens no second
// one, and the files it chose are uploaded once it answers. (A picker that held the frame would answer only after
// HANG, which the test sees.)
TEST_F(UploadView, TheWindowGoesOnWhileThePickerIsOpen) {
    struct Picker {
        std::promise<void> chosen;
        std::atomic<int> opened{0};
        std::atomic<bool> held_too_long{false};
    };
    const auto picker = std::make_shared<Picker>();
    const auto file = files_.write("late.txt", "late");
    app_->use_file_picker([picker, answer = picker->chosen.get_future().share(), file] {
        ++picker->opened;
        picker->held_too_long = answer.wait_for(HANG) == std::future_status::timeout;
        return std::vector<std::filesystem::path>{file};
    });
    driver_.frame(body_);

    ASSERT_TRUE(driver_.click("📁 ファイルを選択", body_));
    ASSERT_TRUE(driver_.click("📁 ファイルを選択", body_));
    driver_.frames(3, body_);
    EXPECT_TRUE(app_->state().picking_files);
    EXPECT_TRUE(app_->state().uploads.empty());

    picker->chosen.set_value();
    ASSERT_TRUE(
        frames_until([&] { return !app_->state().uploads.empty() && gui::snapshot(*app_->state().uploads[0]).url; }));
    EXPECT_EQ(gui::snapshot(*app_->state().uploads[0]).file_name, "late.txt");
    EXPECT_FALSE(app_->state().picking_files);
    EXPECT_EQ(picker->opened, 1);
    EXPECT_FALSE(picker->held_too_long);
}

// While no domain is set the picker is not even opened: the status line says to set one.
TEST_F(UploadView, WithoutADomainThePickerStaysClosed) {
    fake_zenity({files_.write("first.txt", "x")}, 0);
    app_->ask_for_domain();
    driver_.frame(body_);

    ASSERT_TRUE(driver_.click("📁 ファイルを選択", body_));
    EXPECT_FALSE(std::filesystem::exists(picker_dir_ / "called"));
    EXPECT_TRUE(app_->state().uploads.empty());
    EXPECT_EQ(app_->state().status.text, gui::DOMAIN_NEEDED_MESSAGE);
}

// The screenshot button, after the paste button, asks for the window to leave the screen; nothing is taken yet.
TEST_F(UploadView, TheScreenshotButtonSendsTheWindowAway) {
    driver_.frame(body_);
    ASSERT_TRUE(driver_.click("📷 スクリーンショット", body_));
    EXPECT_TRUE(app_->wants_window_hidden());
    const auto screenshot = driver_.find("📷 スクリーンショット");
    const auto paste = driver_.find("📋 クリップボードから");
    ASSERT_TRUE(screenshot && paste);
    EXPECT_GT(screenshot->min.x, paste->max.x);
}

TEST_F(UploadView, KeyRowShowsHidesAndCopiesTheKey) {
    driver_.frame(body_);
    EXPECT_TRUE(driver_.seen("表示"));
    ASSERT_TRUE(driver_.click("表示", body_));
    EXPECT_TRUE(app_->state().show_api_key);
    driver_.frame(body_);
    EXPECT_TRUE(driver_.seen("隠す"));
    EXPECT_FALSE(driver_.seen("表示"));

    ASSERT_TRUE(driver_.click("コピー##api_key", body_));
    EXPECT_EQ(app_->state().copied_text, "zf_test_key");
    EXPECT_EQ(app_->state().status.text, "APIキーをコピーしました");
}

class GuestUploadView : public UploadView {
  protected:
    GuestUploadView() : UploadView("") {}
};

// Without a key there is nothing to show or copy: the row says it is a guest's, and a copy that would wipe the
// clipboard's URL is not offered.
TEST_F(GuestUploadView, TheKeyRowOffersNeitherShowingNorCopying) {
    driver_.frame(body_);
    EXPECT_TRUE(driver_.seen("（ゲストモード）"));
    EXPECT_FALSE(driver_.seen("表示"));
    EXPECT_FALSE(driver_.seen("コピー##api_key"));
}

TEST_F(UploadView, FinishedRowCopiesItsUrlWithoutAMessage) {
    const auto done = std::make_shared<gui::UploadEntry>("done.txt");
    done->url = "https://up.example/f/ab12";
    gui::set_up(*app_).uploads.push_front(done);
    gui::set_up(*app_).uploads.push_front(std::make_shared<gui::UploadEntry>("running.txt"));
    gui::set_up(*app_).status = {"完了 — URLをクリップボードにコピーしました: https://up.example/f/zz99"};
    driver_.frame(body_);
    EXPECT_FALSE(driver_.seen("コピー##1"));  // the running row has a bar, not a button

    ASSERT_TRUE(driver_.click("コピー##0", body_));
    EXPECT_EQ(app_->state().copied_text, "https://up.example/f/ab12");
    EXPECT_EQ(app_->state().status.text, "完了 — URLをクリップボードにコピーしました: https://up.example/f/zz99");
}

TEST_F(UploadView, PasswordFieldTakesPrintableAsciiOnly) {
    driver_.frame(body_);
    ASSERT_TRUE(driver_.type_into("##download_password", "pä日\tw ~", body_));
    EXPECT_EQ(app_->drafts().download_password, "pw ~");
    // Nothing else reached the field's own buffer either, so no extra mask character was drawn.
    const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->CurLenA, 4);

    ASSERT_TRUE(driver_.type_into("##upload_comment", "メモ\tです", body_));
    EXPECT_EQ(app_->drafts().upload_comment, "メモです");
    EXPECT_EQ(app_->drafts().download_password, "pw ~");
}

// Each row's button acts on its own row; the buttons above the rows show once rows have URLs.
TEST(UploadRowButtons, CancelRetryCopyEveryUrlAndClear) {
    FakeUploads uploads;
    TempDir files;
    Runtime runtime;
    UiDriver driver;
    auto [tx, rx] = gui::make_channel<gui::TaskEvent>();
    gui::UploaderApp app(
        runtime.handle(), std::move(tx), std::move(rx), Settings{"127.0.0.1:1", ""}, gui::RepaintHandle{},
        [](const Settings&) { return std::nullopt; }, uploads.maker());
    const UiDriver::Body body = [&] {
        ImGui::SetNextWindowPos(ImVec2(0.0F, 0.0F));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
        app.drain_events();
        gui::apply(app, gui::draw_upload_view(app, app.drafts(), false));
        ImGui::End();
    };
    uploads.hold("first.bin", Hold::body);
    uploads.hold("second.bin", Hold::body);
    app.start_uploads(
        {files.write("first.bin", std::string(200'000, 'f')), files.write("second.bin", std::string(200'000, 's'))});
    ASSERT_TRUE(uploads.wait_until([](const FakeUploads& f) { return f.held() == 2; }));
    driver.frame(body);
    EXPECT_TRUE(driver.seen("キャンセル##0"));
    EXPECT_FALSE(driver.seen("すべてのURLをコピー"));
    EXPECT_FALSE(driver.seen("完了した行を消去"));

    // "second.bin", on top, is row 1.
    ASSERT_TRUE(driver.click("キャンセル##1", body));
    ASSERT_TRUE(driver.frames_until([&] { return gui::snapshot(*app.state().uploads[0]).cancelled; }, body));
    EXPECT_FALSE(gui::snapshot(*app.state().uploads[1]).cancelled);
    ASSERT_TRUE(driver.click("再試行##1", body));
    uploads.release();
    ASSERT_TRUE(driver.frames_until(
        [&] { return gui::snapshot(*app.state().uploads[0]).url && gui::snapshot(*app.state().uploads[1]).url; },
        body));
    driver.frame(body);
    EXPECT_EQ(uploads.uploads_of("second.bin").size(), 2U);

    ASSERT_TRUE(driver.click("すべてのURLをコピー", body));
    // "first.bin" was dropped first: its row stands below.
    EXPECT_EQ(app.state().copied_text,
              *gui::snapshot(*app.state().uploads[1]).url + "\n" + *gui::snapshot(*app.state().uploads[0]).url);
    EXPECT_EQ(app.state().status.text, "2件のURLをコピーしました");
    ASSERT_TRUE(driver.click("完了した行を消去", body));
    EXPECT_TRUE(app.state().uploads.empty());
    runtime.handle().wait_idle();
}

// The upload tab alone over a stand-in service, for the rows' own buttons.
class UploadRowView : public ::testing::Test {
  protected:
    UploadRowView()
        : channel_(gui::make_channel<gui::TaskEvent>()),
          app_(
              runtime_.handle(), std::move(channel_.first), std::move(channel_.second), Settings{"127.0.0.1:1", ""},
              gui::RepaintHandle{}, [](const Settings&) { return std::nullopt; }, uploads_.maker()) {
        body_ = [this] {
            ImGui::SetNextWindowPos(ImVec2(0.0F, 0.0F));
            ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
            ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
            app_.drain_events();
            gui::apply(app_, gui::draw_upload_view(app_, app_.drafts(), false));
            ImGui::End();
        };
    }
    ~UploadRowView() override {
        uploads_.release();
        runtime_.handle().wait_idle();
    }

    // One press and release of the left button where the mouse is, a frame each, as a quick click is.
    void quick_click() {
        ImGui::GetIO().MouseDown[0] = true;
        driver_.frame(body_);
        ImGui::GetIO().MouseDown[0] = false;
        driver_.frame(body_);
    }

    FakeUploads uploads_;
    TempDir files_;
    Runtime runtime_;
    std::pair<gui::EventSender, gui::EventReceiver> channel_;
    gui::UploaderApp app_;
    UiDriver driver_;
    UiDriver::Body body_;
};

// A double click on a waiting row's "キャンセル": the first click cancels it at once and "再試行" takes its place under
// the pointer; the second click, within the double-click time, does not send the file again. A click once the
// button has stood there that long does.
TEST_F(UploadRowView, TheSecondClickOfADoubleClickDoesNotLandOnTheButtonThatAppeared) {
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "file" + std::to_string(i) + ".bin";
        // Six fill the slots; the seventh waits.
        if (i < 6) {
            uploads_.hold(name, Hold::body);
        }
        paths.push_back(files_.write(name, std::string(200'000, 'x')));
    }
    app_.start_uploads(paths);
    ASSERT_TRUE(uploads_.wait_until([](const FakeUploads& f) { return f.held() == 6; }));
    driver_.frame(body_);
    // The last file dropped waits for a slot, on top: row 6.
    ASSERT_TRUE(driver_.seen("キャンセル##6"));
    const auto waiting = app_.state().uploads.front();

    ASSERT_TRUE(driver_.click("キャンセル##6", body_));
    ASSERT_TRUE(gui::snapshot(*waiting).cancelled);
    driver_.frame(body_);
    const auto retry = driver_.find("再試行##6");
    ASSERT_TRUE(retry);
    const auto cancel = driver_.find("キャンセル##6", 0);
    EXPECT_FALSE(cancel);
    quick_click();
    EXPECT_TRUE(gui::snapshot(*waiting).cancelled) << "the second click was taken";
    EXPECT_EQ(app_.uploads_waiting(), 0U);

    ASSERT_TRUE(driver_.click("再試行##6", body_));
    EXPECT_FALSE(gui::snapshot(*waiting).cancelled);
    EXPECT_EQ(app_.uploads_waiting(), 1U);
}

// A row sent with a comment or a download password shows so beside its name; the comment shows under the pointer.
TEST_F(UploadRowView, ARowShowsWhatItWasSentWith) {
    uploads_.hold("plain.txt", Hold::body);
    uploads_.hold("noted.txt", Hold::body);
    app_.start_uploads({files_.write("plain.txt", "p")});
    app_.drafts().upload_comment = "会議の資料です";
    app_.drafts().download_password = "secret";
    app_.start_uploads({files_.write("noted.txt", "n")});
    driver_.frame(body_);
    EXPECT_EQ(driver_.count("💬"), 1U);
    EXPECT_EQ(driver_.count("🔒"), 1U);
    const auto mark = driver_.find("💬");
    ASSERT_TRUE(mark);
    const auto name = driver_.find("noted.txt");
    ASSERT_TRUE(name);
    EXPECT_NEAR(mark->min.y, name->min.y, 1.0F) << "beside the name of the row sent with it";

    driver_.move_mouse(ImVec2((mark->min.x + mark->max.x) / 2.0F, (mark->min.y + mark->max.y) / 2.0F));
    driver_.frame(body_);
    driver_.frame(body_);
    EXPECT_TRUE(driver_.seen("会議の資料です"));
    // The fields keep their text for the next drop.
    EXPECT_EQ(app_.drafts().upload_comment, "会議の資料です");

    // Over a finished row the pointer shows its speed; over the row's comment mark, the comment alone.
    app_.start_uploads({files_.write("done.txt", std::string(100'000, 'd'))});
    ASSERT_TRUE(
        driver_.frames_until([&] { return gui::snapshot(*app_.state().uploads.front()).url.has_value(); }, body_));
    const auto speed_shown = [&] {
        return std::any_of(driver_.items().begin(), driver_.items().end(),
                           [](const DrawnItem& item) { return item.label.ends_with("/s"); });
    };
    const auto done = driver_.find("done.txt");
    ASSERT_TRUE(done);
    driver_.move_mouse(ImVec2(done->min.x + 2.0F, (done->min.y + done->max.y) / 2.0F));
    driver_.frames(2, body_);
    ASSERT_TRUE(speed_shown()) << "a finished row's speed";
    const auto done_mark = driver_.find("💬");
    ASSERT_TRUE(done_mark);
    ASSERT_NEAR(done_mark->min.y, done->min.y, 1.0F);
    driver_.move_mouse(
        ImVec2((done_mark->min.x + done_mark->max.x) / 2.0F, (done_mark->min.y + done_mark->max.y) / 2.0F));
    driver_.frames(2, body_);
    EXPECT_TRUE(driver_.seen("会議の資料です"));
    EXPECT_FALSE(speed_shown());
}

}  // namespace
}  // namespace zanfer::test_support
