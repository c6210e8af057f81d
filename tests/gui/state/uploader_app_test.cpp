// UploaderApp without a window: how each job event changes the state, the refresh guard, the tabs and the size
// check of new uploads. The jobs these operations start are real ones, against the loopback service.
#include "gui/state/uploader_app.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "gui/support/app_state.h"
#include "gui/state/state_text.h"
#include "gui/views/view_text.h"

namespace zanfer::gui {
namespace {

TEST_F(AppState, EventsWaitingTogetherApplyInArrivalOrder) {
    auto& state = app();
    auto first = std::make_shared<UploadEntry>("a.txt");
    auto second = std::make_shared<UploadEntry>("b.txt");
    auto failed = std::make_shared<UploadEntry>("c.txt");
    send(UploadDone{"https://x/f/1", first});
    send(UploadFailed{"接続できません", failed});
    send(UploadDone{"https://x/f/2", second});

    EXPECT_EQ(state.drain_events(), 3U);
    EXPECT_EQ(snapshot(*first).url, "https://x/f/1");
    EXPECT_EQ(snapshot(*first).progress, 1.0);
    EXPECT_EQ(snapshot(*second).url, "https://x/f/2");
    EXPECT_EQ(snapshot(*failed).error, "接続できません");
    EXPECT_FALSE(snapshot(*failed).url);
    // The last one wins the clipboard and the status line; the failure left the status alone.
    EXPECT_EQ(state.copied_text, "https://x/f/2");
    EXPECT_EQ(state.status, "完了 — URLをクリップボードにコピーしました: https://x/f/2");
    EXPECT_EQ(state.drain_events(), 0U);
}

struct UploadDoneCase {
    const char* name;
    const char* key;
    bool refresh_running;
    const char* status;
    bool list_emptied;
    std::size_t new_file_list_jobs;
};

void PrintTo(const UploadDoneCase& c, std::ostream* out) { *out << c.name; }

class UploadDoneEvent : public AppState, public ::testing::WithParamInterface<UploadDoneCase> {};

TEST_P(UploadDoneEvent, FillsTheEntryCopiesTheUrlAndReloadsOnlyWithAKey) {
    const auto& c = GetParam();
    auto& state = app(c.key);
    state.files = {listed("old", "old.txt")};
    state.quota = api::QuotaInfo{"tester", 1, 2, 3};
    state.loading = c.refresh_running;
    auto entry = std::make_shared<UploadEntry>("a.txt");
    entry->progress = 0.5;

    send(UploadDone{"https://x/f/9", entry});
    state.drain_events();

    EXPECT_EQ(snapshot(*entry).url, "https://x/f/9");
    EXPECT_EQ(snapshot(*entry).progress, 1.0);
    EXPECT_EQ(state.copied_text, "https://x/f/9");
    EXPECT_EQ(state.status, c.status);
    EXPECT_EQ(state.files.empty(), c.list_emptied);
    EXPECT_EQ(state.quota.has_value(), !c.list_emptied);
    EXPECT_EQ(file_list_jobs(), c.new_file_list_jobs);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, UploadDoneEvent,
    ::testing::Values(UploadDoneCase{"guest", "", false, "完了 — URLをクリップボードにコピーしました: https://x/f/9",
                                     false, 0},
                      UploadDoneCase{"with_key", STATE_KEY, false, "読み込み中...", true, 1},
                      // The reload is skipped by the guard, so the completion message stays.
                      UploadDoneCase{"with_key_while_loading", STATE_KEY, true,
                                     "完了 — URLをクリップボードにコピーしました: https://x/f/9", true, 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

// When the clipboard cannot be had, the status line stops claiming a copy: a URL is shown so it can be copied by
// hand (after an upload, still as done), the key never is.
TEST_F(AppState, ARefusedClipboardIsReportedWithoutTheClaimAndNeverShowsTheKey) {
    auto& state = app(STATE_KEY);
    auto entry = std::make_shared<UploadEntry>("a.txt");
    send(UploadDone{"https://x/f/9", entry});
    state.drain_events();
    state.clipboard_refused(*state.copied_text);
    EXPECT_EQ(state.status, "完了 — クリップボードにコピーできませんでした: https://x/f/9");
    EXPECT_EQ(snapshot(*entry).url, "https://x/f/9");  // the row keeps its URL and its copy button

    state.copy_file_url("abc");
    state.clipboard_refused(*state.copied_text);
    EXPECT_EQ(state.status, "クリップボードにコピーできませんでした: " + *state.copied_text);

    state.copy_api_key();
    state.clipboard_refused(*state.copied_text);
    EXPECT_EQ(state.status, "APIキーをコピーできませんでした");
}

// A listed file whose id names no file at "/f/" has no address: nothing is copied and no code is drawn, and the
// status line says why.
TEST_F(AppState, AFileWithoutAnAddressIsNeitherCopiedNorShownAsACode) {
    auto& state = app(STATE_KEY);
    for (const auto& id : {std::string(), std::string(2000, 'i')}) {
        state.copied_text.reset();
        state.status.clear();
        state.copy_file_url(id);
        EXPECT_FALSE(state.copied_text);
        EXPECT_EQ(state.status, "エラー: Invalid file id");
        state.status.clear();
        state.open_file_qr(id);
        EXPECT_FALSE(state.qr);
        EXPECT_EQ(state.status, "エラー: Invalid file id");
    }
    state.copy_file_url("a/b");
    EXPECT_EQ(state.copied_text, "https://" + state.settings.domain + "/f/a%2Fb");
    EXPECT_EQ(state.status, "URLをコピーしました");
}

TEST_F(AppState, UploadFailedReplacesTheErrorAndLeavesTheStatus) {
    auto& state = app();
    state.status = "前の表示";
    auto entry = std::make_shared<UploadEntry>("a.txt", std::string("古い"));
    send(UploadFailed{"新しい", entry, api::FailureCause::Folder});
    state.drain_events();
    EXPECT_EQ(snapshot(*entry).error, "新しい");
    EXPECT_EQ(snapshot(*entry).cause, api::FailureCause::Folder);
    EXPECT_EQ(state.status, "前の表示");
    EXPECT_EQ(state.status_cause(), api::FailureCause::None);
    EXPECT_FALSE(state.copied_text);
}

TEST_F(AppState, FileListLoadedReplacesListAndQuotaAndClearsTheStatus) {
    auto& state = app(STATE_KEY);
    state.files = {listed("old", "old.txt")};
    state.loading = true;
    state.status = "読み込み中...";
    send(FileListLoaded{{listed("b", "b.txt"), listed("a", "a.txt")}, api::QuotaInfo{"tester", 10, 20, 5}});
    state.drain_events();
    EXPECT_EQ(ids(state.files), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(state.quota, (api::QuotaInfo{"tester", 10, 20, 5}));
    EXPECT_FALSE(state.loading);
    EXPECT_EQ(state.status, "");
}

TEST_F(AppState, FileListFailedKeepsWhatWasShown) {
    auto& state = app(STATE_KEY);
    state.files = {listed("a", "a.txt")};
    state.quota = api::QuotaInfo{"tester", 1, 2, 3};
    state.loading = true;
    send(FileListFailed{"error decoding response body", api::FailureCause::ApiKeyRejected});
    state.drain_events();
    EXPECT_FALSE(state.loading);
    EXPECT_EQ(state.status, "エラー: error decoding response body");
    EXPECT_EQ(state.status_cause(), api::FailureCause::ApiKeyRejected);
    EXPECT_EQ(ids(state.files), (std::vector<std::string>{"a"}));
    EXPECT_EQ(state.quota, (api::QuotaInfo{"tester", 1, 2, 3}));
}

// The cause belongs to the message it came with: whatever replaces the message, through the state's functions or
// by writing the status line itself, shows without it.
TEST_F(AppState, TheStatusLinesCauseGoesWithItsMessage) {
    auto& state = app(STATE_KEY);
    send(FileListFailed{"error decoding response body", api::FailureCause::ApiKeyRejected});
    state.drain_events();
    state.copy_file_url("a");
    EXPECT_EQ(state.status, "URLをコピーしました");
    EXPECT_EQ(state.status_cause(), api::FailureCause::None);

    send(ActionFailed{"Delete failed: 401 Unauthorized", api::FailureCause::ApiKeyRejected});
    send(ActionFailed{"Delete failed: 404 Not Found"});
    state.drain_events();
    EXPECT_EQ(state.status, "エラー: Delete failed: 404 Not Found");
    EXPECT_EQ(state.status_cause(), api::FailureCause::None);

    send(ActionFailed{"Delete failed: 401 Unauthorized", api::FailureCause::ApiKeyRejected});
    state.drain_events();
    EXPECT_EQ(state.status_cause(), api::FailureCause::ApiKeyRejected);
    state.status = "設定を保存できませんでした";
    EXPECT_EQ(state.status_cause(), api::FailureCause::None);
}

struct DeletedCase {
    const char* name;
    const char* id;
    std::vector<std::string> left;
};

void PrintTo(const DeletedCase& c, std::ostream* out) { *out << c.name; }

class FileDeletedEvent : public AppState, public ::testing::WithParamInterface<DeletedCase> {};

TEST_P(FileDeletedEvent, RemovesEveryMatchKeepingTheOrder) {
    auto& state = app(STATE_KEY);
    state.files = {listed("a", "a"), listed("b", "b"), listed("c", "c"), listed("b", "b again")};
    state.quota = api::QuotaInfo{"tester", 1, 2, 3};
    send(FileDeleted{GetParam().id});
    state.drain_events();
    EXPECT_EQ(ids(state.files), GetParam().left);
    EXPECT_EQ(state.status, "削除しました");
    EXPECT_EQ(state.quota, (api::QuotaInfo{"tester", 1, 2, 3}));
    EXPECT_EQ(file_list_jobs(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Ids, FileDeletedEvent,
                         ::testing::Values(DeletedCase{"listed_twice", "b", {"a", "c"}},
                                           DeletedCase{"unknown", "zz", {"a", "b", "c", "b"}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(AppState, FileUpdatedClosesTheDialogAndReloads) {
    auto& state = app(STATE_KEY);
    state.files = {listed("a", "a")};
    state.quota = api::QuotaInfo{"tester", 1, 2, 3};
    state.edit = EditState{"a", "c", "p", "", true};
    send(FileUpdated{});
    state.drain_events();
    EXPECT_FALSE(state.edit);
    EXPECT_TRUE(state.files.empty());
    EXPECT_FALSE(state.quota);
    EXPECT_TRUE(state.loading);
    EXPECT_EQ(state.status, "読み込み中...");
    EXPECT_EQ(file_list_jobs(), 1U);
}

TEST_F(AppState, FileUpdatedWhileLoadingKeepsItsMessage) {
    auto& state = app(STATE_KEY);
    state.loading = true;
    send(FileUpdated{});
    state.drain_events();
    EXPECT_EQ(state.status, "保存しました");
    EXPECT_EQ(file_list_jobs(), 0U);
}

TEST_F(AppState, ActionFailedReportsAndMakesTheFormWhoseSaveFailedUsableAgain) {
    auto& state = app(STATE_KEY);
    service_.script("PATCH", "/f/a/meta", test_support::answer(401, ""));
    state.open_edit(listed("a", "a.txt"));
    state.edit->comment = "新しいコメント";
    state.save_edit();
    ASSERT_TRUE(state.edit->saving);
    runtime_.handle().wait_idle();
    state.drain_events();
    EXPECT_EQ(state.status, "エラー: Update failed: 401 Unauthorized");
    EXPECT_EQ(state.status_cause(), api::FailureCause::ApiKeyRejected);
    ASSERT_TRUE(state.edit);
    EXPECT_FALSE(state.edit->saving);
    EXPECT_EQ(state.edit->comment, "新しいコメント");
    // The form says why too, until it saves again.
    EXPECT_EQ(state.edit->failure_cause, api::FailureCause::ApiKeyRejected);
    state.save_edit();
    EXPECT_EQ(state.edit->failure_cause, api::FailureCause::None);
    runtime_.handle().wait_idle();
}

struct LimitCase {
    const char* name;
    std::optional<std::uint64_t> before;
    std::uint64_t file_max_mb;
    std::optional<std::uint64_t> after;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class UploadLimitLoadedEvent : public AppState, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(UploadLimitLoadedEvent, SetsTheLimitInBytesUnlessZero) {
    auto& state = app();
    state.upload_limit = GetParam().before;
    send(UploadLimitLoaded{GetParam().file_max_mb});
    state.drain_events();
    EXPECT_EQ(state.upload_limit, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UploadLimitLoadedEvent,
                         ::testing::Values(LimitCase{"first", std::nullopt, 100, 100 * MIB},
                                           LimitCase{"replaces", 5 * MIB, 3, 3 * MIB},
                                           LimitCase{"zero_when_unknown", std::nullopt, 0, std::nullopt},
                                           LimitCase{"zero_keeps_earlier", 5 * MIB, 0, 5 * MIB},
                                           LimitCase{"beyond_64_bits", std::nullopt, UINT64_MAX / 1024, UINT64_MAX}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(AppState, ARefreshInFlightBlocksTheNextUntilItsAnswer) {
    auto& state = app(STATE_KEY);
    state.refresh_files();
    state.refresh_files();
    state.reload_files();
    EXPECT_TRUE(state.loading);
    EXPECT_EQ(state.status, "読み込み中...");
    EXPECT_EQ(file_list_jobs(), 1U);

    EXPECT_EQ(state.drain_events(), 1U);
    EXPECT_FALSE(state.loading);
    state.refresh_files();
    EXPECT_EQ(file_list_jobs(), 2U);
}

TEST_F(AppState, TheFilesTabLoadsOnlyAnEmptyListWithNoLoadRunning) {
    auto& state = app(STATE_KEY);
    state.select_files_tab();
    EXPECT_EQ(state.tab, Tab::Files);
    state.select_files_tab();  // already selected, still loading: nothing more
    EXPECT_EQ(file_list_jobs(), 1U);

    // The account has no files: the list comes back empty, and every click loads it again.
    state.drain_events();
    ASSERT_TRUE(state.files.empty());
    state.select_files_tab();
    EXPECT_EQ(file_list_jobs(), 2U);
    state.drain_events();

    state.select_upload_tab();
    EXPECT_EQ(state.tab, Tab::Upload);
    state.files = {listed("a", "a")};
    state.select_files_tab();
    EXPECT_EQ(state.tab, Tab::Files);
    EXPECT_EQ(file_list_jobs(), 2U);
}

TEST_F(AppState, NewUploadsGoOnTopAndOnlyThoseOverTheLimitAreRefused) {
    auto& state = app();
    state.upload_limit = 1000;
    state.upload_comment = "コメント";
    const auto exact = dir_.write("exact.bin", std::string(1000, 'x'));
    const auto over = dir_.write("over.bin", std::string(1001, 'x'));
    state.uploads.push_back(std::make_shared<UploadEntry>("earlier.txt"));

    state.start_uploads({exact, over});

    ASSERT_EQ(state.uploads.size(), 3U);
    const auto refused = snapshot(*state.uploads[0]);
    const auto accepted = snapshot(*state.uploads[1]);
    EXPECT_EQ(refused.file_name, "over.bin");
    EXPECT_EQ(refused.error, size_limit_message(1000));
    EXPECT_EQ(refused.progress, 0.0);
    EXPECT_EQ(accepted.file_name, "exact.bin");
    EXPECT_FALSE(accepted.error);
    EXPECT_EQ(snapshot(*state.uploads[2]).file_name, "earlier.txt");

    EXPECT_EQ(upload_requests(), 1U);
    // The job took the tab's comment with it.
    EXPECT_TRUE(service_.requests().back().header("X-Comment").has_value());
    EXPECT_EQ(state.drain_events(), 1U);
    EXPECT_TRUE(snapshot(*state.uploads[1]).url);
    EXPECT_FALSE(snapshot(*state.uploads[0]).url);
}

TEST_F(AppState, WithoutAKnownLimitNothingIsRefused) {
    auto& state = app();
    const auto big = dir_.write("big.bin", std::string(5000, 'x'));
    state.start_uploads({big});
    ASSERT_EQ(state.uploads.size(), 1U);
    EXPECT_FALSE(snapshot(*state.uploads[0]).error);
    EXPECT_EQ(upload_requests(), 1U);
}

// A first start without a service: the settings window is open on an empty domain, and every way of reaching the
// service is refused with the line that says what to do, until a domain is saved.
TEST_F(AppState, AFirstStartAsksForTheDomainAndRefusesEverythingUntilOneIsSaved) {
    auto& state = app(STATE_KEY);
    state.ask_for_domain();
    EXPECT_TRUE(state.show_settings);
    EXPECT_EQ(state.edit_domain, "");
    EXPECT_EQ(state.status, DOMAIN_NEEDED_MESSAGE);

    const auto file = dir_.write("first.txt", "x");
    const struct {
        const char* name;
        std::function<void(UploaderApp&)> act;
    } refused[] = {
        {"a drop", [&](UploaderApp& s) { s.take_dropped_files({file}); }},
        {"a pick", [](UploaderApp& s) { EXPECT_FALSE(s.require_domain()); }},
        {"the files tab", [](UploaderApp& s) { s.select_files_tab(); }},
        {"a reload", [](UploaderApp& s) { s.reload_files(); }},
    };
    for (const auto& c : refused) {
        state.status.clear();
        c.act(state);
        EXPECT_EQ(state.status, DOMAIN_NEEDED_MESSAGE) << c.name;
    }
    EXPECT_TRUE(state.uploads.empty());
    EXPECT_FALSE(state.loading);
    runtime_.handle().wait_idle();
    EXPECT_TRUE(service_.requests().empty());

    // Closing the window saves nothing and keeps the refusal.
    state.cancel_settings();
    state.take_dropped_files({file});
    EXPECT_TRUE(state.uploads.empty());

    state.open_settings();
    EXPECT_EQ(state.edit_domain, "") << "reopened, the window still offers no placeholder";
    state.edit_domain = service_.domain();
    state.save_settings();
    EXPECT_FALSE(state.domain_needed);
    EXPECT_EQ(state.status, "設定を保存しました");
    state.take_dropped_files({file});
    ASSERT_EQ(state.uploads.size(), 1U);
    EXPECT_EQ(upload_requests(), 1U);
}

}  // namespace
}  // namespace zanfer::gui
