// Job answers land on the state they belong to: a failed save re-enables only the form it came from, and what
// jobs started under earlier settings report of the service or the account is dropped when it arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "gui/support/app_state.h"
#include "gui/support/state_setup.h"

namespace zanfer::gui {
namespace {

// The two ways a failure can come from a job other than the open form's own save. Each leaves a
// 500 answer behind before the second form opens.
struct OtherFailureCase {
    const char* name;
    bool from_a_delete;  // else from the save of the form open before this one
};

void PrintTo(const OtherFailureCase& c, std::ostream* out) { *out << c.name; }

// AppState is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second testing::Test base.
class AnotherJobsFailure : public AppState, public ::testing::WithParamInterface<OtherFailureCase> {};

TEST_P(AnotherJobsFailure, LeavesTheFormWhoseOwnSaveRunsDisabled) {
    auto& uploader = app(STATE_KEY);
    // Both failures are scripted up front, and each case triggers just one of them.
    service_.script("PATCH", "/f/one/meta", test_support::answer(500, ""));
    service_.script("DELETE", "/f/gone", test_support::answer(500, ""));
    if (GetParam().from_a_delete) {
        uploader.ask_delete(listed("gone", "gone.txt"));
        uploader.confirm_delete();
    } else {
        uploader.open_edit(listed("one", "one.txt"));
        uploader.save_edit();
    }
    // The failure waits in the channel while the form of another file opens and saves; that save is held.
    runtime_.handle().wait_idle();
    // Scripted before save_edit, so that the second save's request meets the stall and its answer
    // stays withheld until release_stalled.
    service_.script(
        "PATCH", "/f/two/meta",
        test_support::with_behaviour(test_support::answer(200, "{}"), test_support::AnswerBehaviour::stall));
    uploader.open_edit(listed("two", "two.txt"));
    uploader.save_edit();
    // Once the request is held at the server, the next drain can apply only the earlier failure,
    // not the outcome of this save.
    ASSERT_TRUE(service_.wait_for_stalled(1, std::chrono::seconds(20)));

    uploader.drain_events();
    // rfind from position 0 can match only at the start, so this checks for the error prefix and
    // leaves the rest of the text open.
    EXPECT_EQ(uploader.state().status.text.rfind("エラー: ", 0), 0U) << uploader.state().status.text;
    ASSERT_TRUE(uploader.state().edit);
    EXPECT_EQ(uploader.state().edit->file_id, "two");
    EXPECT_TRUE(uploader.state().edit->saving) << "a second click would send a second update";

    // The order matters: release the answer, let the job finish and queue it, then drain. A drain
    // before wait_idle could find nothing and leave the form open.
    service_.release_stalled();
    runtime_.handle().wait_idle();
    uploader.drain_events();
    EXPECT_FALSE(uploader.state().edit);  // its own answer closes it
}

// The case names become test name suffixes, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Failures, AnotherJobsFailure,
                         ::testing::Values(OtherFailureCase{"delete", true}, OtherFailureCase{"replaced_form", false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// Applies what the jobs send until `done` holds; false when it has not after a generous while.
bool drain_until(UploaderApp& uploader, const std::function<bool()>& done) {
    // The two tests that call this still have a stalled request outstanding, so they poll for the
    // state they need instead of waiting for the runtime to go idle.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the deadline on every round, so a result applied by the last
    // drain still counts, and one that already holds returns without draining.
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        uploader.drain_events();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// An answer of a job started before the settings were changed, arriving after the save.
struct StaleAnswerCase {
    const char* name;
    // Receives the entry that `expect` later inspects, so an upload event can point at it; the
    // other cases ignore it.
    std::function<TaskEvent(const SharedUploadEntry&)> answer;
    std::function<void(const UploaderApp&, const UploadEntry&)> expect;
};

void PrintTo(const StaleAnswerCase& c, std::ostream* out) { *out << c.name; }

class AnswerFromBeforeASave : public AppState, public ::testing::WithParamInterface<StaleAnswerCase> {};

// Fills the account view, saves changed settings, then delivers one answer stamped with the old
// generation. Answers describing the service or account must vanish silently, while outcomes of an
// upload, delete or edit still show.
TEST_P(AnswerFromBeforeASave, ShowsOnlyTheOutcomeOfTheUsersOwnAction) {
    auto& uploader = app(STATE_KEY);
    set_up(uploader).files = {listed("a", "a.txt")};
    set_up(uploader).quota = api::QuotaInfo{"tester", 1, 2, 3};
    // A form whose save is under way. Its last value, 0, equals the second value of `before`, and
    // the file_updated case expects that answer to close it.
    set_up(uploader).edit = EditState{"a", true, 0};
    uploader.drafts().edit = EditDraft{"c", "", ""};
    set_up(uploader).loading = true;
    // Must be taken before save_settings, which moves the generation on; taken afterwards, the
    // answer would count as current.
    const JobOrigin before{uploader.state().settings_generation, 0};
    // Nothing answers on this domain, so the save's own upload-limit job sends nothing; in guest mode the emptied
    // account view is not loaded again.
    uploader.drafts().settings.domain = "127.0.0.1:1";
    uploader.drafts().settings.api_key.clear();
    uploader.save_settings();
    // Without a new generation the answer below would not be stale and the remaining checks would
    // prove nothing.
    ASSERT_NE(uploader.state().settings_generation, before.settings_generation);
    EXPECT_FALSE(uploader.state().loading) << "the load on its way no longer blocks the next";
    EXPECT_TRUE(uploader.state().files.empty());
    EXPECT_FALSE(uploader.state().quota);

    auto entry = std::make_shared<UploadEntry>("up.txt");
    // The test sends the event itself, so no request or timing decides when the stale answer
    // arrives.
    send(with_origin(GetParam().answer(entry), before));
    uploader.drain_events();
    GetParam().expect(uploader, *entry);
    EXPECT_FALSE(uploader.state().loading);
    // Even the outcomes that are shown, such as a finished upload or delete, must not start a
    // reload of the list.
    EXPECT_EQ(file_list_jobs(), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerFromBeforeASave,
    ::testing::Values(
        StaleAnswerCase{"upload_limit", [](const SharedUploadEntry&) { return UploadLimitLoaded{7}; },
                        [](const UploaderApp& s, const UploadEntry&) { EXPECT_FALSE(s.state().upload_limit); }},
        StaleAnswerCase{"file_list",
                        [](const SharedUploadEntry&) {
                            // Both the file and the quota differ from what was set up, so either
                            // one landing would be noticed.
                            return FileListLoaded{{listed("b", "b.txt")}, api::QuotaInfo{"old", 9, 9, 9}};
                        },
                        [](const UploaderApp& s, const UploadEntry&) {
                            EXPECT_TRUE(s.state().files.empty());
                            EXPECT_FALSE(s.state().quota);
                            // The save's own message is still there, so the stale list was dropped
                            // without a word.
                            EXPECT_EQ(s.state().status.text, "設定を保存しました");
                        }},
        StaleAnswerCase{
            "file_list_failed", [](const SharedUploadEntry&) { return FileListFailed{"HTTP 500"}; },
            [](const UploaderApp& s, const UploadEntry&) { EXPECT_EQ(s.state().status.text, "設定を保存しました"); }},
        // The user's own upload still shows its link and goes to the clipboard; the list of the settings now in
        // force is not reloaded for it.
        StaleAnswerCase{"upload_done",
                        [](const SharedUploadEntry& e) {
                            return UploadDone{"https://x/f/9", e};
                        },
                        [](const UploaderApp& s, const UploadEntry& e) {
                            EXPECT_EQ(snapshot(e).url, "https://x/f/9");
                            EXPECT_EQ(s.state().copied_text, "https://x/f/9");
                            EXPECT_EQ(s.state().status.text,
                                      "完了 — URLをクリップボードにコピーしました: https://x/f/9");
                            EXPECT_TRUE(s.state().files.empty());
                            EXPECT_FALSE(s.state().quota);
                        }},
        StaleAnswerCase{"upload_failed",
                        [](const SharedUploadEntry& e) {
                            return UploadFailed{"切断", e};
                        },
                        [](const UploaderApp&, const UploadEntry& e) { EXPECT_EQ(snapshot(e).error, "切断"); }},
        StaleAnswerCase{"file_deleted", [](const SharedUploadEntry&) { return FileDeleted{"a"}; },
                        [](const UploaderApp& s, const UploadEntry&) {
                            // The save has already emptied the list, so there is no row "a" left
                            // to remove, yet the deletion is still reported.
                            EXPECT_EQ(s.state().status.text, "削除しました");
                            EXPECT_TRUE(s.state().files.empty());
                        }},
        StaleAnswerCase{"file_updated", [](const SharedUploadEntry&) { return FileUpdated{}; },
                        [](const UploaderApp& s, const UploadEntry&) {
                            EXPECT_FALSE(s.state().edit);
                            EXPECT_EQ(s.state().status.text, "保存しました");
                            EXPECT_TRUE(s.state().files.empty());
                            EXPECT_FALSE(s.state().quota);
                        }}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(AppState, SavingTheSameSettingsAgainKeepsTheAnswersOnTheirWay) {
    auto& uploader = app(STATE_KEY);
    const auto generation = uploader.state().settings_generation;
    set_up(uploader).loading = true;
    // The leading space makes the draft differ as text from the domain in force. The generation
    // must stay the same all the same, or the running load would be discarded.
    uploader.drafts().settings.domain = " " + uploader.state().settings.domain;
    uploader.save_settings();
    EXPECT_EQ(uploader.state().settings_generation, generation);
    EXPECT_TRUE(uploader.state().loading);
    // Carries the current generation, so unlike the stale cases this list lands and ends the
    // loading state.
    send(FileListLoaded{{listed("b", "b.txt")}, api::QuotaInfo{"tester", 1, 2, 3}, JobOrigin{generation, 0}});
    uploader.drain_events();
    EXPECT_EQ(ids(uploader.state().files), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(uploader.state().loading);
}

TEST_F(AppState, AListOnItsWayWhenTheKeyChangesNeitherLandsNorBlocksTheNextLoad) {
    service_.add_account("zf_second_key", "second", 1024, 100);
    test_support::StoredFile old_file;
    old_file.filename = "old.txt";
    service_.add_file(STATE_KEY, old_file);
    test_support::StoredFile new_file;
    new_file.filename = "new.txt";
    service_.add_file("zf_second_key", new_file);
    auto& uploader = app(STATE_KEY);
    // The held answer is an empty list, so if it landed late it would wipe out "new.txt".
    service_.script(
        "GET", "/myfiles",
        test_support::with_behaviour(test_support::answer(200, "[]"), test_support::AnswerBehaviour::stall));
    uploader.refresh_files();
    // The first load must have reached the server before the key changes; otherwise the second
    // load could be the one that takes the stall.
    ASSERT_TRUE(service_.wait_for_stalled(1, std::chrono::seconds(20)));

    uploader.drafts().settings.api_key = "zf_second_key";
    uploader.save_settings();
    uploader.refresh_files();  // as "🔄 更新" or the tab would
    ASSERT_TRUE(uploader.state().loading);
    ASSERT_TRUE(drain_until(uploader, [&] { return !uploader.state().loading; }));
    ASSERT_EQ(uploader.state().files.size(), 1U);
    EXPECT_EQ(uploader.state().files[0].filename, "new.txt");

    // The old answer now arrives last, after the new list has been applied, which is when it could
    // overwrite it.
    service_.release_stalled();
    runtime_.handle().wait_idle();
    uploader.drain_events();
    ASSERT_EQ(uploader.state().files.size(), 1U);
    EXPECT_EQ(uploader.state().files[0].filename, "new.txt");
    ASSERT_TRUE(uploader.state().quota);
    EXPECT_EQ(uploader.state().quota->username, "second");
}

TEST_F(AppState, AnUploadLimitFromBeforeTheKeyChangedIsDropped) {
    service_.add_account("zf_second_key", "second", 1024, 7);
    auto& uploader = app(STATE_KEY);
    // The old answer says 1 and the second account has 7, so the final value tells which of the
    // two was kept.
    service_.script("GET", "/upload_limit",
                    test_support::with_behaviour(test_support::answer(200, R"({"file_max_mb":1})"),
                                                 test_support::AnswerBehaviour::stall));
    uploader.fetch_upload_limit();
    ASSERT_TRUE(service_.wait_for_stalled(1, std::chrono::seconds(20)));

    uploader.drafts().settings.api_key = "zf_second_key";
    uploader.save_settings();
    // The test never asks for the new limit; save_settings starts that load itself. Waiting for it
    // here makes the old answer arrive second.
    ASSERT_TRUE(drain_until(uploader, [&] { return uploader.state().upload_limit.has_value(); }));
    service_.release_stalled();
    runtime_.handle().wait_idle();
    uploader.drain_events();
    // A stale answer that was applied would leave 1 * MIB here.
    EXPECT_EQ(uploader.state().upload_limit, 7 * MIB);
}

}  // namespace
}  // namespace zanfer::gui
