// The upload rows' actions over the queue, with a stand-in service behind the slots' clients: "キャンセル" in each
// state an upload can be in, "再試行" with the row's comment and password and the settings in force, uploads still
// waiting when the settings change, a slot whose client cannot be made, the batch's progress, copying every URL and
// clearing the finished rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/http/percent_encode.h"
#include "core/runtime.h"
#include "gui/state/event_channel.h"
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"
#include "gui/support/fake_uploads.h"
#include "gui/support/state_setup.h"
#include "support/temp_dir.h"

namespace zanfer::gui {
namespace {

using test_support::FakeUploads;
using test_support::Hold;

// Nothing listens there: the jobs the window starts besides the uploads (the upload limit, the file list) fail at
// once.
constexpr const char* DOMAIN = "127.0.0.1:1";
constexpr const char* NEW_DOMAIN = "127.0.0.1:2";
constexpr const char* ROWS_KEY = "zf_rows_key";
constexpr const char* NEW_KEY = "zf_other_key";
constexpr std::size_t FILE_SIZE = 200'000;  // more than one piece

// The row a case acts on, and how it got into the state the action meets.
enum class Phase {
    waiting,         // behind six held uploads, no slot has it
    sending,         // held after the first piece of its body
    answer_pending,  // its whole body sent, its answer held
    failed,          // the service refused it
    cancelled,       // cancelled while it waited
    vanished,        // failed, and its file is gone since
    slot_threw,      // its slot could not make a client
};

enum class Action { cancel, retry };
enum class End { cancelled, finished, failed };

struct RowCase {
    const char* name;
    Phase phase;
    bool cancel_offered;  // before the action
    Action action;
    End end;
    std::size_t sent;  // times the stand-in saw the row's file
    bool aborted;      // the stand-in saw its body given up
    bool frees_slot;   // the action gives the row's slot to the upload that waits, while the others are held
};

void PrintTo(const RowCase& c, std::ostream* out) { *out << c.name; }

class UploadRows : public ::testing::Test {
  protected:
    UploadRows() {
        auto [tx, rx] = make_channel<TaskEvent>();
        app_.emplace(
            runtime_.handle(), std::move(tx), std::move(rx), Settings{DOMAIN, ROWS_KEY}, RepaintHandle{},
            [](const Settings&) { return std::nullopt; }, fake_.maker());
        app_->drafts().upload_comment = "最初";
        app_->drafts().download_password = "pw1";
    }
    ~UploadRows() override {
        fake_.release();
        runtime_.handle().wait_idle();
    }

    UploaderApp& app() { return *app_; }

    std::filesystem::path file(const std::string& name, std::size_t size = FILE_SIZE) {
        return dir_.write(name, std::string(size, 'r'));
    }

    SharedUploadEntry row(const std::string& name) {
        const auto found =
            std::find_if(app().state().uploads.begin(), app().state().uploads.end(),
                         [&](const SharedUploadEntry& entry) { return snapshot(*entry).file_name == name; });
        return found == app().state().uploads.end() ? nullptr : *found;
    }

    // Applies the jobs' events, as frames do, until `done` holds; false after a generous while.
    bool settle_until(const std::function<bool()>& done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            app().drain_events();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > give_up) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool all_ended() {
        return std::all_of(app().state().uploads.begin(), app().state().uploads.end(),
                           [](const SharedUploadEntry& entry) {
                               const std::lock_guard lock(entry->mutex);
                               return !is_in_progress(*entry);
                           });
    }

    static bool offers_cancel(const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        return can_cancel(*entry);
    }

    FakeUploads fake_;
    TempDir dir_;
    Runtime runtime_;
    std::optional<UploaderApp> app_;
};

// Six uploads fill the slots, held after their first piece; a seventh, "w", waits. The case's row is "s0" or "w",
// or "x" handed over first under settings whose client cannot be made.
class RowActions : public UploadRows, public ::testing::WithParamInterface<RowCase> {
  protected:
    std::string target() const {
        switch (GetParam().phase) {
            case Phase::waiting:
            case Phase::cancelled:
                return "w";
            case Phase::slot_threw:
                return "x";
            default:
                return "s0";
        }
    }

    void bring_into_phase() {
        const Phase phase = GetParam().phase;
        std::vector<std::filesystem::path> paths;
        const bool refused = phase == Phase::failed || phase == Phase::vanished;
        for (int i = 0; i < 6; ++i) {
            const std::string name = "s" + std::to_string(i);
            paths.push_back(file(name));
            if (i > 0 || !refused) {
                fake_.hold(name, Hold::body);
            }
        }
        paths.push_back(file("w"));
        if (phase == Phase::answer_pending) {
            fake_.hold("s0", Hold::answer);
        }
        if (phase == Phase::failed || phase == Phase::vanished) {
            fake_.fail("s0", "refused");
        }
        if (phase == Phase::slot_threw) {
            const Settings kept = app().state().settings;
            set_up(app()).settings.domain = FakeUploads::THROWING_DOMAIN;
            app().start_uploads({file("x")});
            set_up(app()).settings = kept;
        }
        app().start_uploads(paths);

        const std::size_t held = refused ? 5 : 6;
        ASSERT_TRUE(fake_.wait_until([&](const FakeUploads& f) { return f.held() == held; }));
        if (refused) {
            // Its slot went on to the upload that waited.
            ASSERT_TRUE(settle_until([&] { return snapshot(*row("s0")).error && snapshot(*row("w")).url; }));
        }
        if (phase == Phase::vanished) {
            std::filesystem::remove(dir_ / "s0");
        }
        if (phase == Phase::cancelled) {
            app().cancel_upload(row("w"));
        }
        if (phase == Phase::slot_threw) {
            // Every slot came back: six uploads are held at once after it.
            ASSERT_TRUE(settle_until([&] { return snapshot(*row("x")).error.has_value(); }));
            EXPECT_EQ(snapshot(*row("x")).error, JOB_FAILED);
        }
    }
};

TEST_P(RowActions, EndAsTheRowStateAllows) {
    const RowCase& c = GetParam();
    bring_into_phase();
    const SharedUploadEntry entry = row(target());
    ASSERT_NE(entry, nullptr);
    const std::size_t rows = app().state().uploads.size();
    EXPECT_EQ(offers_cancel(entry), c.cancel_offered);

    if (c.action == Action::retry) {
        // The row's comment and password count, not the tab's now; the domain and key are those in force now.
        app().drafts().settings.domain = NEW_DOMAIN;
        app().drafts().settings.api_key = NEW_KEY;
        app().save_settings();
        app().drafts().upload_comment = "次";
        app().drafts().download_password = "pw2";
        app().retry_upload(entry);
    } else {
        app().cancel_upload(entry);
    }
    if (c.frees_slot) {
        EXPECT_TRUE(fake_.wait_until([](const FakeUploads& f) { return !f.uploads_of("w").empty() && f.held() == 5; }))
            << "the upload that waited was not sent while the other slots were held";
    }
    fake_.release();
    ASSERT_TRUE(settle_until([&] { return all_ended(); }));

    EXPECT_EQ(app().state().uploads.size(), rows);
    EXPECT_EQ(row(target()), entry) << "the same row";
    const UploadEntryView shown = snapshot(*entry);
    EXPECT_EQ(shown.cancelled, c.end == End::cancelled);
    EXPECT_EQ(shown.url.has_value(), c.end == End::finished);
    EXPECT_EQ(shown.error.has_value(), c.end == End::failed);
    if (c.phase == Phase::vanished) {
        EXPECT_NE(shown.error->find("(os error"), std::string::npos) << *shown.error;
    }

    const auto sent = fake_.uploads_of(target());
    EXPECT_EQ(sent.size(), c.sent);
    // A retry that went out is the last upload sent, to the new domain with the new key.
    const bool retry_sent = c.action == Action::retry && c.end == End::finished;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const bool retried = retry_sent && i + 1 == sent.size();
        EXPECT_EQ(sent[i].url, std::string("https://") + (retried ? NEW_DOMAIN : DOMAIN) + "/upload/raw");
        EXPECT_EQ(sent[i].key, retried ? NEW_KEY : ROWS_KEY);
        EXPECT_EQ(sent[i].comment, api::percent_encode("最初"));
        EXPECT_EQ(sent[i].password, "pw1");
    }
    if (!sent.empty()) {
        EXPECT_EQ(sent.front().aborted, c.aborted);
        EXPECT_EQ(sent.front().received < FILE_SIZE, c.aborted);
    }
    // Every other row ended with its link.
    for (const auto& other : app().state().uploads) {
        if (other != entry) {
            EXPECT_TRUE(snapshot(*other).url) << snapshot(*other).file_name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, RowActions,
    ::testing::Values(
        // Leaves the queue: never sent.
        RowCase{"waiting_cancelled", Phase::waiting, true, Action::cancel, End::cancelled, 0, false, false},
        // Its body stops half-way and its slot takes the upload that waited.
        RowCase{"sending_cancelled", Phase::sending, true, Action::cancel, End::cancelled, 1, true, true},
        // The service may hold the file already: no cancel, the answer stands.
        RowCase{"answer_pending_not_cancelled", Phase::answer_pending, false, Action::cancel, End::finished, 1, false,
                false},
        RowCase{"failed_retried", Phase::failed, false, Action::retry, End::finished, 2, false, false},
        RowCase{"cancelled_retried", Phase::cancelled, false, Action::retry, End::finished, 1, false, false},
        // Fails as an upload of a missing file does, without a request.
        RowCase{"vanished_retried", Phase::vanished, false, Action::retry, End::failed, 1, false, false},
        // The failure is the row's; the slot serves on (six uploads are held after it), and the retry goes out
        // under the settings in force.
        RowCase{"slot_threw", Phase::slot_threw, false, Action::retry, End::finished, 1, false, false}),
    [](const ::testing::TestParamInfo<RowCase>& param) { return std::string(param.param.name); });

// The settings change while six uploads send and two wait: the six finish where they started, the two go to the
// new domain with the new key, each with the comment and password of its own drop. No upload pairs the key of one
// save with the domain of another.
TEST_F(UploadRows, UploadsWaitingWhenTheSettingsChangeGoWhereTheyNowPoint) {
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "s" + std::to_string(i);
        paths.push_back(file(name));
        fake_.hold(name, Hold::body);
    }
    paths.push_back(file("w1"));
    app().start_uploads(paths);
    app().drafts().upload_comment = "二番目";
    app().drafts().download_password = "pw2";
    app().start_uploads({file("w2")});
    ASSERT_TRUE(fake_.wait_until([](const FakeUploads& f) { return f.held() == 6; }));
    ASSERT_EQ(app().uploads_waiting(), 2U);

    app().drafts().settings.domain = NEW_DOMAIN;
    app().drafts().settings.api_key = NEW_KEY;
    app().save_settings();
    fake_.release();
    ASSERT_TRUE(settle_until([&] { return all_ended(); }));

    const std::string old_url = std::string("https://") + DOMAIN + "/upload/raw";
    const std::string new_url = std::string("https://") + NEW_DOMAIN + "/upload/raw";
    for (const auto& upload : fake_.uploads()) {
        const bool waited = upload.file_name == "w1" || upload.file_name == "w2";
        EXPECT_EQ(upload.url, waited ? new_url : old_url) << upload.file_name;
        EXPECT_EQ(upload.key, waited ? NEW_KEY : ROWS_KEY) << upload.file_name;
        const bool second_drop = upload.file_name == "w2";
        EXPECT_EQ(upload.comment, api::percent_encode(second_drop ? "二番目" : "最初")) << upload.file_name;
        EXPECT_EQ(upload.password, second_drop ? "pw2" : "pw1") << upload.file_name;
    }
    EXPECT_EQ(fake_.uploads().size(), 8U);
    for (const auto& entry : app().state().uploads) {
        EXPECT_TRUE(snapshot(*entry).url) << snapshot(*entry).file_name;
    }
}

TEST_F(UploadRows, TheBatchLineCountsEndedUploadsAndWeighsThemByBytes) {
    fake_.hold("big", Hold::body);
    app().start_uploads({file("small", 100'000), file("big", 300'000)});
    ASSERT_TRUE(fake_.wait_until([](const FakeUploads& f) { return f.held() == 1; }));
    ASSERT_TRUE(settle_until([&] { return snapshot(*row("small")).url.has_value(); }));

    auto batch = app().batch_progress();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->ended, 1U);
    EXPECT_EQ(batch->total, 2U);
    // The small file whole and the big one's first piece.
    EXPECT_NEAR(batch->fraction, (100'000.0 + 65'536.0) / 400'000.0, 1e-9);

    // Dropped while the batch runs: it joins it.
    app().start_uploads({file("late", 100'000)});
    ASSERT_TRUE(settle_until([&] { return snapshot(*row("late")).url.has_value(); }));
    batch = app().batch_progress();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->ended, 2U);
    EXPECT_EQ(batch->total, 3U);

    fake_.release();
    ASSERT_TRUE(settle_until([&] { return all_ended(); }));
    EXPECT_FALSE(app().batch_progress()) << "no line once none waits or runs";

    // The next drop opens a batch of its own; a single upload shows no line.
    fake_.hold("alone", Hold::body);
    app().start_uploads({file("alone")});
    ASSERT_TRUE(fake_.wait_until([](const FakeUploads& f) { return f.held() == 1; }));
    EXPECT_FALSE(app().batch_progress());
    app().start_uploads({file("second")});
    ASSERT_TRUE(settle_until([&] { return snapshot(*row("second")).url.has_value(); }));
    batch = app().batch_progress();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->ended, 1U);
    EXPECT_EQ(batch->total, 2U);
}

TEST_F(UploadRows, EveryUrlIsCopiedInDropOrderAndFinishedRowsAreCleared) {
    fake_.fail("bad", "refused");
    fake_.hold("running", Hold::body);
    app().start_uploads({file("one"), file("bad"), file("two"), file("running")});
    ASSERT_TRUE(fake_.wait_until([](const FakeUploads& f) { return f.held() == 1; }));
    ASSERT_TRUE(settle_until([&] { return snapshot(*row("two")).url && snapshot(*row("bad")).error; }));
    app().cancel_upload(row("running"));
    ASSERT_TRUE(settle_until([&] { return all_ended(); }));
    EXPECT_EQ(app().finished_uploads(), 2U);

    set_up(app()).status = {};
    app().copy_all_upload_urls();
    // In the order the files were dropped, not as the rows stand (newest first).
    EXPECT_EQ(app().state().copied_text, *snapshot(*row("one")).url + "\n" + *snapshot(*row("two")).url);
    EXPECT_EQ(app().state().status.text, "2件のURLをコピーしました");

    app().clear_finished_uploads();
    std::vector<std::string> left;
    for (const auto& entry : app().state().uploads) {
        left.push_back(snapshot(*entry).file_name);
    }
    EXPECT_EQ(left, (std::vector<std::string>{"running", "bad"}));
    EXPECT_EQ(app().finished_uploads(), 0U);
}

// A row waiting for a slot has not started, and is told from one under way (the row reads "待機中", not 0 %); a
// row retried while the slots are busy waits again.
TEST_F(UploadRows, ARowWaitingForASlotIsToldFromOneUnderWay) {
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "s" + std::to_string(i);
        fake_.hold(name, Hold::body);
        paths.push_back(file(name));
    }
    paths.push_back(file("w"));
    app().start_uploads(paths);
    ASSERT_TRUE(fake_.wait_until([](const FakeUploads& f) { return f.held() == 6; }));
    const auto waiting = [](const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        return is_waiting(*entry);
    };
    EXPECT_TRUE(waiting(row("w")));
    EXPECT_FALSE(waiting(row("s0")));
    app().cancel_upload(row("w"));
    EXPECT_FALSE(waiting(row("w")));
    app().retry_upload(row("w"));
    EXPECT_TRUE(waiting(row("w")));
}

// "再試行" is offered where sending the file again can end otherwise: not for a file over the limit, nor for a
// path that names a folder.
TEST_F(UploadRows, OnlyAFailureARetryCanMendOffersARetry) {
    set_up(app()).upload_limit = 1000;
    app().start_uploads({file("big", 1001)});
    const auto offers_retry = [](const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        return can_retry(*entry);
    };
    EXPECT_FALSE(offers_retry(row("big")));

    const struct {
        const char* name;
        api::FailureCause cause;
        bool retry;
    } failures[] = {
        {"folder", api::FailureCause::Folder, false},
        {"unreachable", api::FailureCause::CannotConnect, true},
        {"unreadable", api::FailureCause::UnreadableFile, true},
        {"refused", api::FailureCause::None, true},
    };
    for (const auto& c : failures) {
        // A row as dropped, whose upload then failed so.
        auto entry = std::make_shared<UploadEntry>(c.name);
        entry->order = std::make_shared<const UploadOrder>(UploadOrder{file(c.name, 10), "", "", nullptr});
        set_up(app()).uploads.push_front(entry);
        app().apply(UploadFailed{"failed", entry, c.cause});
        EXPECT_EQ(offers_retry(entry), c.retry) << c.name;
    }

    // A row cancelled before the limit was known is refused by its retry once it is, and offers none after.
    set_up(app()).upload_limit.reset();
    fake_.hold("later", Hold::body);
    app().start_uploads({file("later")});
    ASSERT_TRUE(fake_.wait_until([](const FakeUploads& f) { return f.held() == 1; }));
    app().cancel_upload(row("later"));
    ASSERT_TRUE(settle_until([&] { return snapshot(*row("later")).cancelled; }));
    EXPECT_TRUE(offers_retry(row("later")));
    set_up(app()).upload_limit = 1000;
    app().retry_upload(row("later"));
    EXPECT_EQ(snapshot(*row("later")).error, size_limit_message(1000));
    EXPECT_FALSE(offers_retry(row("later")));
}

}  // namespace
}  // namespace zanfer::gui
