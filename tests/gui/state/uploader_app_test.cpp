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
#include <string_view>
#include <utility>
#include <vector>

#include "gui/state/state_text.h"
#include "gui/support/app_state.h"
#include "gui/support/state_setup.h"
#include "gui/views/view_text.h"

namespace zanfer::gui {
namespace {

// Two finished uploads and one failed one are queued before anything is applied. The state is
// built without a key, so the completed uploads start no list reload and the second drain has no
// reload answer to find.
TEST_F(AppState, EventsWaitingTogetherApplyInArrivalOrder) {
    auto& uploader = app();
    auto first = std::make_shared<UploadEntry>("a.txt");
    auto second = std::make_shared<UploadEntry>("b.txt");
    auto failed = std::make_shared<UploadEntry>("c.txt");
    send(UploadDone{"https://x/f/1", first});
    send(UploadFailed{"接続できません", failed});
    send(UploadDone{"https://x/f/2", second});

    // Sending an event leaves it waiting; drain_events applies what has arrived and returns how
    // many events that was, here three.
    EXPECT_EQ(uploader.drain_events(), 3U);
    EXPECT_EQ(snapshot(*first).url, "https://x/f/1");
    EXPECT_EQ(snapshot(*first).progress, 1.0);
    EXPECT_EQ(snapshot(*second).url, "https://x/f/2");
    EXPECT_EQ(snapshot(*failed).error, "接続できません");
    EXPECT_FALSE(snapshot(*failed).url);
    // The last one wins the clipboard and the status line; the failure left the status alone.
    EXPECT_EQ(uploader.state().copied_text, "https://x/f/2");
    EXPECT_EQ(uploader.state().status.text, "完了 — URLをクリップボードにコピーしました: https://x/f/2");
    // Applied events are gone from the queue, so a second drain finds nothing and cannot copy a
    // URL or fill an entry twice.
    EXPECT_EQ(uploader.drain_events(), 0U);
}

// One row of the upload-completion table: the first fields set the scene, the last three say what
// must hold after the drain.
struct UploadDoneCase {
    // Becomes part of the test's name, so it must be unique in the table and hold nothing but
    // letters, digits and underscores, as GoogleTest requires.
    const char* name;
    // An empty string stands for a guest, for whom no file list is loaded.
    const char* key;
    // Written straight into the loading flag, which is what the refresh guard looks at; no real
    // job stands behind it.
    bool refresh_running;
    const char* status;
    bool list_emptied;
    // Counts jobs started by the event. With the loading flag merely set by hand, a reload the
    // guard skips leaves this at 0.
    std::size_t new_file_list_jobs;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const UploadDoneCase& c, std::ostream* out) { *out << c.name; }

// TEST_P needs a fixture that also carries the parameter, hence the two bases: AppState for the
// state and the service, WithParamInterface for GetParam().
class UploadDoneEvent : public AppState, public ::testing::WithParamInterface<UploadDoneCase> {};

TEST_P(UploadDoneEvent, FillsTheEntryCopiesTheUrlAndReloadsOnlyWithAKey) {
    const auto& c = GetParam();
    auto& uploader = app(c.key);
    // set_up gives write access to the state, past the operations. The old list and quota are put
    // there so that it shows whether the event dropped them.
    set_up(uploader).files = {listed("old", "old.txt")};
    set_up(uploader).quota = api::QuotaInfo{"tester", 1, 2, 3};
    set_up(uploader).loading = c.refresh_running;
    auto entry = std::make_shared<UploadEntry>("a.txt");
    // Starting half way makes the later 1.0 a result of the event rather than of the last progress
    // report.
    entry->progress = 0.5;

    send(UploadDone{"https://x/f/9", entry});
    uploader.drain_events();

    EXPECT_EQ(snapshot(*entry).url, "https://x/f/9");
    EXPECT_EQ(snapshot(*entry).progress, 1.0);
    EXPECT_EQ(uploader.state().copied_text, "https://x/f/9");
    EXPECT_EQ(uploader.state().status.text, c.status);
    EXPECT_EQ(uploader.state().files.empty(), c.list_emptied);
    // List and quota go together: when the reload empties the list, the old quota must not stay on
    // screen beside it.
    EXPECT_EQ(uploader.state().quota.has_value(), !c.list_emptied);
    EXPECT_EQ(file_list_jobs(), c.new_file_list_jobs);
}

// The last row is the least obvious: with a key and a load already running, the list and quota are
// still dropped, yet no job is added. What refills the list is the load in flight, so the flags
// read list_emptied true and new_file_list_jobs 0.
INSTANTIATE_TEST_SUITE_P(
    Modes, UploadDoneEvent,
    ::testing::Values(UploadDoneCase{"guest", "", false, "完了 — URLをクリップボードにコピーしました: https://x/f/9",
                                     false, 0},
                      // The reload the upload sets off leaves the upload's line.
                      UploadDoneCase{"with_key", STATE_KEY, false,
                                     "完了 — URLをクリップボードにコピーしました: https://x/f/9", true, 1},
                      // The reload is skipped by the guard, so the completion message stays.
                      UploadDoneCase{"with_key_while_loading", STATE_KEY, true,
                                     "完了 — URLをクリップボードにコピーしました: https://x/f/9", true, 0}),
    [](const auto& instance) { return std::string(instance.param.name); });

// When the clipboard cannot be had, the status line stops claiming a copy: a URL is shown so it can be copied by
// hand (after an upload, still as done), the key never is.
TEST_F(AppState, ARefusedClipboardIsReportedWithoutTheClaimAndNeverShowsTheKey) {
    auto& uploader = app(STATE_KEY);
    auto entry = std::make_shared<UploadEntry>("a.txt");
    send(UploadDone{"https://x/f/9", entry});
    uploader.drain_events();
    // The refusal is reported with the text that was to be copied. Dereferencing copied_text
    // relies on the drain above having set it.
    uploader.clipboard_refused(*uploader.state().copied_text);
    EXPECT_EQ(uploader.state().status.text, "完了 — クリップボードにコピーできませんでした: https://x/f/9");
    EXPECT_EQ(snapshot(*entry).url, "https://x/f/9");  // the row keeps its URL and its copy button

    // A plain copy, unlike an upload, has no finished work to report, so its refusal comes without
    // the leading 完了. The expected URL is read back from the state because it is built from the
    // configured domain.
    uploader.copy_file_url("abc");
    uploader.clipboard_refused(*uploader.state().copied_text);
    EXPECT_EQ(uploader.state().status.text, "クリップボードにコピーできませんでした: " + *uploader.state().copied_text);

    // The key is passed to clipboard_refused just as the URLs were, so the state has to tell the
    // two apart and pick a fixed message that leaves the text out.
    uploader.copy_api_key();
    uploader.clipboard_refused(*uploader.state().copied_text);
    EXPECT_EQ(uploader.state().status.text, "APIキーをコピーできませんでした");
}

// A listed file whose id names no file at "/f/" has no address: nothing is copied and no code is drawn, and the
// status line says why.
TEST_F(AppState, AFileWithoutAnAddressIsNeitherCopiedNorShownAsACode) {
    auto& uploader = app(STATE_KEY);
    // Two ids that give no address: an empty one and one of 2000 characters. Both must end in the
    // same message, whichever operation asks for the address.
    for (const auto& id : {std::string(), std::string(2000, 'i')}) {
        uploader.take_copied_text();
        set_up(uploader).status = {};
        uploader.copy_file_url(id);
        EXPECT_FALSE(uploader.state().copied_text);
        EXPECT_EQ(uploader.state().status.text, "エラー: Invalid file id");
        // Blanked again between the two calls; otherwise the message left by copy_file_url would
        // satisfy the check meant for open_file_qr.
        set_up(uploader).status = {};
        uploader.open_file_qr(id);
        EXPECT_FALSE(uploader.state().qr);
        EXPECT_EQ(uploader.state().status.text, "エラー: Invalid file id");
    }
    // A slash does not make an id invalid. It is percent-encoded, so "a/b" becomes "a%2Fb" and
    // stays a single path segment after "/f/".
    uploader.copy_file_url("a/b");
    EXPECT_EQ(uploader.state().copied_text, "https://" + uploader.state().settings.domain + "/f/a%2Fb");
    EXPECT_EQ(uploader.state().status.text, "URLをコピーしました");
}

// A failed upload is told on its own row: text and cause go to the entry, while the status line,
// its cause and the copied text are left as they were.
TEST_F(AppState, UploadFailedReplacesTheErrorAndLeavesTheStatus) {
    auto& uploader = app();
    set_up(uploader).status = {"前の表示"};
    // The entry starts with an error already set, so the check below shows that the new text
    // replaces the old one and is not joined to it.
    auto entry = std::make_shared<UploadEntry>("a.txt", std::string("古い"));
    send(UploadFailed{"新しい", entry, api::FailureCause::Folder});
    uploader.drain_events();
    EXPECT_EQ(snapshot(*entry).error, "新しい");
    EXPECT_EQ(snapshot(*entry).cause, api::FailureCause::Folder);
    EXPECT_EQ(uploader.state().status.text, "前の表示");
    EXPECT_EQ(uploader.status_cause(), api::FailureCause::None);
    EXPECT_FALSE(uploader.state().copied_text);
}

TEST_F(AppState, FileListLoadedReplacesListAndQuotaAndClearsTheStatus) {
    auto& uploader = app(STATE_KEY);
    set_up(uploader).files = {listed("old", "old.txt")};
    set_up(uploader).loading = true;
    // The source marks this line as the file list's own, which is why the arriving list may clear
    // it. A line left by an action would stay.
    set_up(uploader).status = {"読み込み中...", api::FailureCause::None, StatusSource::FileList};
    send(FileListLoaded{{listed("b", "b.txt"), listed("a", "a.txt")}, api::QuotaInfo{"tester", 10, 20, 5}});
    uploader.drain_events();
    // The list is shown in the order the service sent it: "b" before "a", with no sorting on the
    // way.
    EXPECT_EQ(ids(uploader.state().files), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(uploader.state().quota, (api::QuotaInfo{"tester", 10, 20, 5}));
    EXPECT_FALSE(uploader.state().loading);
    EXPECT_EQ(uploader.state().status.text, "");
}

TEST_F(AppState, FileListFailedKeepsWhatWasShown) {
    auto& uploader = app(STATE_KEY);
    set_up(uploader).files = {listed("a", "a.txt")};
    set_up(uploader).quota = api::QuotaInfo{"tester", 1, 2, 3};
    set_up(uploader).loading = true;
    // A list that fails out of view leaves an action's line alone, so the files tab is selected
    // here to have the failure reported.
    set_up(uploader).tab = Tab::Files;
    send(FileListFailed{"error decoding response body", api::FailureCause::ApiKeyRejected});
    uploader.drain_events();
    EXPECT_FALSE(uploader.state().loading);
    EXPECT_EQ(uploader.state().status.text, "エラー: error decoding response body");
    EXPECT_EQ(uploader.status_cause(), api::FailureCause::ApiKeyRejected);
    // Unlike an upload's reload, which empties the list first, a failed load takes nothing away:
    // the earlier files and quota remain readable beside the error.
    EXPECT_EQ(ids(uploader.state().files), (std::vector<std::string>{"a"}));
    EXPECT_EQ(uploader.state().quota, (api::QuotaInfo{"tester", 1, 2, 3}));
}

// The cause belongs to the message it came with: whatever replaces the message, through the state's functions or
// by writing the status line itself, shows without it.
TEST_F(AppState, TheStatusLinesCauseGoesWithItsMessage) {
    auto& uploader = app(STATE_KEY);
    send(FileListFailed{"error decoding response body", api::FailureCause::ApiKeyRejected});
    uploader.drain_events();
    uploader.copy_file_url("a");
    EXPECT_EQ(uploader.state().status.text, "URLをコピーしました");
    EXPECT_EQ(uploader.status_cause(), api::FailureCause::None);

    // Both failures are applied in one drain. The second comes without a cause, so the 401's cause
    // must not linger and be shown with the 404's text.
    send(ActionFailed{"Delete failed: 401 Unauthorized", api::FailureCause::ApiKeyRejected});
    send(ActionFailed{"Delete failed: 404 Not Found"});
    uploader.drain_events();
    EXPECT_EQ(uploader.state().status.text, "エラー: Delete failed: 404 Not Found");
    EXPECT_EQ(uploader.status_cause(), api::FailureCause::None);

    send(ActionFailed{"Delete failed: 401 Unauthorized", api::FailureCause::ApiKeyRejected});
    uploader.drain_events();
    EXPECT_EQ(uploader.status_cause(), api::FailureCause::ApiKeyRejected);
    // Assigning a StatusLine made of text alone also resets the cause, because both live in the
    // same value and the cause defaults to None.
    set_up(uploader).status = {"設定を保存できませんでした"};
    EXPECT_EQ(uploader.status_cause(), api::FailureCause::None);
}

// One row of the deletion table: the id reported as deleted and the ids that must remain, in
// order.
struct DeletedCase {
    const char* name;
    const char* id;
    std::vector<std::string> left;
};

void PrintTo(const DeletedCase& c, std::ostream* out) { *out << c.name; }

class FileDeletedEvent : public AppState, public ::testing::WithParamInterface<DeletedCase> {};

// Deletion is applied to the list already held, by id, without asking the service for a new one.
TEST_P(FileDeletedEvent, RemovesEveryMatchKeepingTheOrder) {
    auto& uploader = app(STATE_KEY);
    // Id "b" appears twice under different names. Deleting it turns a, b, c, b into a, c, so
    // stopping at the first match would fail; the unknown id "zz" leaves the four rows untouched.
    set_up(uploader).files = {listed("a", "a"), listed("b", "b"), listed("c", "c"), listed("b", "b again")};
    set_up(uploader).quota = api::QuotaInfo{"tester", 1, 2, 3};
    send(FileDeleted{GetParam().id});
    uploader.drain_events();
    EXPECT_EQ(ids(uploader.state().files), GetParam().left);
    EXPECT_EQ(uploader.state().status.text, "削除しました");
    // The quota is not recalculated on a deletion and no reload is started, so the figures stay
    // those of the last load.
    EXPECT_EQ(uploader.state().quota, (api::QuotaInfo{"tester", 1, 2, 3}));
    EXPECT_EQ(file_list_jobs(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Ids, FileDeletedEvent,
                         ::testing::Values(DeletedCase{"listed_twice", "b", {"a", "c"}},
                                           DeletedCase{"unknown", "zz", {"a", "b", "c", "b"}}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A saved edit is followed by a full reload: the dialog goes, the list and quota are emptied at
// once, and loading stays true until the answer is drained.
TEST_F(AppState, FileUpdatedClosesTheDialogAndReloads) {
    auto& uploader = app(STATE_KEY);
    set_up(uploader).files = {listed("a", "a")};
    set_up(uploader).quota = api::QuotaInfo{"tester", 1, 2, 3};
    set_up(uploader).edit = EditState{"a", true};
    uploader.drafts().edit = EditDraft{"c", "p", ""};
    send(FileUpdated{});
    uploader.drain_events();
    EXPECT_FALSE(uploader.state().edit);
    EXPECT_TRUE(uploader.state().files.empty());
    EXPECT_FALSE(uploader.state().quota);
    EXPECT_TRUE(uploader.state().loading);
    // The reload it sets off leaves the save's line.
    EXPECT_EQ(uploader.state().status.text, "保存しました");
    EXPECT_EQ(file_list_jobs(), 1U);
}

// With a load already running the guard skips the reload, so no job is counted, but the save is
// still reported.
TEST_F(AppState, FileUpdatedWhileLoadingKeepsItsMessage) {
    auto& uploader = app(STATE_KEY);
    set_up(uploader).loading = true;
    send(FileUpdated{});
    uploader.drain_events();
    EXPECT_EQ(uploader.state().status.text, "保存しました");
    EXPECT_EQ(file_list_jobs(), 0U);
}

// The failure goes through a real save here, not a hand-made event, because the form must first be
// put into its saving state and then be released from it with the typed comment intact.
TEST_F(AppState, ActionFailedReportsAndMakesTheFormWhoseSaveFailedUsableAgain) {
    auto& uploader = app(STATE_KEY);
    // The scripted 401 is what becomes both the text "Update failed: 401 Unauthorized" and the
    // ApiKeyRejected cause.
    service_.script("PATCH", "/f/a/meta", test_support::answer(401, ""));
    uploader.open_edit(listed("a", "a.txt"));
    uploader.drafts().edit.comment = "新しいコメント";
    uploader.save_edit();
    // save_edit sets the flag before it returns. The answer can only take effect in drain_events,
    // so this check does not race with the job.
    ASSERT_TRUE(uploader.state().edit->saving);
    // The job must have finished before the drain, or its failure might not be waiting yet and the
    // checks below would see the form still saving.
    runtime_.handle().wait_idle();
    uploader.drain_events();
    EXPECT_EQ(uploader.state().status.text, "エラー: Update failed: 401 Unauthorized");
    EXPECT_EQ(uploader.status_cause(), api::FailureCause::ApiKeyRejected);
    // An ASSERT rather than an EXPECT, since the next lines dereference the dialog and it must not
    // have been closed by the failure.
    ASSERT_TRUE(uploader.state().edit);
    EXPECT_FALSE(uploader.state().edit->saving);
    EXPECT_EQ(uploader.drafts().edit.comment, "新しいコメント");
    // The form says why too, until it saves again.
    EXPECT_EQ(uploader.state().edit->failure_cause, api::FailureCause::ApiKeyRejected);
    uploader.save_edit();
    EXPECT_EQ(uploader.state().edit->failure_cause, api::FailureCause::None);
    // Lets the second save's job end before the test does; its answer is deliberately left
    // undrained, as the cleared cause was what mattered.
    runtime_.handle().wait_idle();
}

// One row of the limit table. The service reports file_max_mb in megabytes, while before and after
// are in bytes, with nullopt for a limit not known.
struct LimitCase {
    const char* name;
    std::optional<std::uint64_t> before;
    std::uint64_t file_max_mb;
    std::optional<std::uint64_t> after;
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class UploadLimitLoadedEvent : public AppState, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(UploadLimitLoadedEvent, SetsTheLimitInBytesUnlessZero) {
    auto& uploader = app();
    set_up(uploader).upload_limit = GetParam().before;
    send(UploadLimitLoaded{GetParam().file_max_mb});
    uploader.drain_events();
    EXPECT_EQ(uploader.state().upload_limit, GetParam().after);
}

// A report of 3 replaces 5 * MIB with 3 * MIB. Zero carries no figure: it leaves an unknown limit
// unknown and an earlier 5 * MIB in place. UINT64_MAX / 1024 megabytes is about 2^74 bytes, more
// than 64 bits hold, so the limit stops at UINT64_MAX instead of wrapping round.
INSTANTIATE_TEST_SUITE_P(Sizes, UploadLimitLoadedEvent,
                         ::testing::Values(LimitCase{"first", std::nullopt, 100, 100 * MIB},
                                           LimitCase{"replaces", 5 * MIB, 3, 3 * MIB},
                                           LimitCase{"zero_when_unknown", std::nullopt, 0, std::nullopt},
                                           LimitCase{"zero_keeps_earlier", 5 * MIB, 0, 5 * MIB},
                                           LimitCase{"beyond_64_bits", std::nullopt, UINT64_MAX / 1024, UINT64_MAX}),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(AppState, ARefreshInFlightBlocksTheNextUntilItsAnswer) {
    auto& uploader = app(STATE_KEY);
    uploader.refresh_files();
    uploader.refresh_files();
    // refresh_files and reload_files share one guard, so of these three calls the first alone
    // starts a job.
    uploader.reload_files();
    EXPECT_TRUE(uploader.state().loading);
    EXPECT_EQ(uploader.state().status.text, "読み込み中...");
    EXPECT_EQ(file_list_jobs(), 1U);

    // Three calls, one answer. Draining it clears the loading flag, which is what lets the next
    // refresh through and brings the count to 2.
    EXPECT_EQ(uploader.drain_events(), 1U);
    EXPECT_FALSE(uploader.state().loading);
    uploader.refresh_files();
    EXPECT_EQ(file_list_jobs(), 2U);
}

TEST_F(AppState, TheFilesTabLoadsOnlyAnEmptyListWithNoLoadRunning) {
    auto& uploader = app(STATE_KEY);
    uploader.select_files_tab();
    EXPECT_EQ(uploader.state().tab, Tab::Files);
    uploader.select_files_tab();  // already selected, still loading: nothing more
    EXPECT_EQ(file_list_jobs(), 1U);

    // The account has no files: the list comes back empty, and every click loads it again.
    uploader.drain_events();
    ASSERT_TRUE(uploader.state().files.empty());
    uploader.select_files_tab();
    EXPECT_EQ(file_list_jobs(), 2U);
    uploader.drain_events();

    uploader.select_upload_tab();
    EXPECT_EQ(uploader.state().tab, Tab::Upload);
    // With a file in the list, selecting the tab just shows it. The job count stays at 2, where
    // the empty list had caused a load on the earlier click.
    set_up(uploader).files = {listed("a", "a")};
    uploader.select_files_tab();
    EXPECT_EQ(uploader.state().tab, Tab::Files);
    EXPECT_EQ(file_list_jobs(), 2U);
}

TEST_F(AppState, NewUploadsGoOnTopAndOnlyThoseOverTheLimitAreRefused) {
    auto& uploader = app();
    // The limit is inclusive and counted in bytes: the file of 1000 bytes goes through and the one
    // of 1001 is refused.
    set_up(uploader).upload_limit = 1000;
    uploader.drafts().upload_comment = "コメント";
    const auto exact = dir_.write("exact.bin", std::string(1000, 'x'));
    const auto over = dir_.write("over.bin", std::string(1001, 'x'));
    set_up(uploader).uploads.push_back(std::make_shared<UploadEntry>("earlier.txt"));

    // Each new file is put on top in turn, so the last one given ends up first: the list becomes
    // over.bin, exact.bin, earlier.txt. The indexes below depend on that order.
    uploader.start_uploads({exact, over});

    ASSERT_EQ(uploader.state().uploads.size(), 3U);
    const auto refused = snapshot(*uploader.state().uploads[0]);
    const auto accepted = snapshot(*uploader.state().uploads[1]);
    EXPECT_EQ(refused.file_name, "over.bin");
    // A refused file still gets a row, carrying the reason and no progress, so the user sees what
    // became of it.
    EXPECT_EQ(refused.error, size_limit_message(1000));
    EXPECT_EQ(refused.progress, 0.0);
    EXPECT_EQ(accepted.file_name, "exact.bin");
    EXPECT_FALSE(accepted.error);
    EXPECT_EQ(snapshot(*uploader.state().uploads[2]).file_name, "earlier.txt");

    EXPECT_EQ(upload_requests(), 1U);
    // The job took the tab's comment with it.
    EXPECT_TRUE(service_.requests().back().header("X-Comment").has_value());
    // One event for two files: the refused one never became a job, so it sends no request and has
    // no answer to drain.
    EXPECT_EQ(uploader.drain_events(), 1U);
    EXPECT_TRUE(snapshot(*uploader.state().uploads[1]).url);
    EXPECT_FALSE(snapshot(*uploader.state().uploads[0]).url);
}

// upload_limit is left unset here. Until the service has reported a limit, size is no reason to
// hold a file back.
TEST_F(AppState, WithoutAKnownLimitNothingIsRefused) {
    auto& uploader = app();
    const auto big = dir_.write("big.bin", std::string(5000, 'x'));
    uploader.start_uploads({big});
    ASSERT_EQ(uploader.state().uploads.size(), 1U);
    EXPECT_FALSE(snapshot(*uploader.state().uploads[0]).error);
    EXPECT_EQ(upload_requests(), 1U);
}

// A first start without a service: the settings window is open on an empty domain, and every way of reaching the
// service is refused with the line that says what to do, until a domain is saved.
TEST_F(AppState, AFirstStartAsksForTheDomainAndRefusesEverythingUntilOneIsSaved) {
    auto& uploader = app(STATE_KEY);
    uploader.ask_for_domain();
    EXPECT_TRUE(uploader.state().show_settings);
    EXPECT_EQ(uploader.drafts().settings.domain, "");
    EXPECT_EQ(uploader.state().status.text, DOMAIN_NEEDED_MESSAGE);

    const auto file = dir_.write("first.txt", "x");
    // Each entry is one way a user can reach the service. The name is there for the failure
    // message, since all of them expect the same line.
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
        // Blanked before each action, so every one of them has to write the message itself and
        // cannot pass on its predecessor's.
        set_up(uploader).status = {};
        c.act(uploader);
        EXPECT_EQ(uploader.state().status.text, DOMAIN_NEEDED_MESSAGE) << c.name;
    }
    EXPECT_TRUE(uploader.state().uploads.empty());
    EXPECT_FALSE(uploader.state().loading);
    // Any job started by mistake is given time to reach the service first; checking the requests
    // earlier could miss it.
    runtime_.handle().wait_idle();
    EXPECT_TRUE(service_.requests().empty());

    // Closing the window saves nothing and keeps the refusal.
    uploader.cancel_settings();
    uploader.take_dropped_files({file});
    EXPECT_TRUE(uploader.state().uploads.empty());

    uploader.open_settings();
    EXPECT_EQ(uploader.drafts().settings.domain, "") << "reopened, the window still offers no placeholder";
    // Saving a usable domain is what lifts the refusal. The loopback service's own domain is used
    // so that the same drop, refused twice above, can now really be sent.
    uploader.drafts().settings.domain = service_.domain();
    uploader.save_settings();
    EXPECT_FALSE(uploader.state().domain_needed);
    EXPECT_EQ(uploader.state().status.text, "設定を保存しました");
    uploader.take_dropped_files({file});
    ASSERT_EQ(uploader.state().uploads.size(), 1U);
    EXPECT_EQ(upload_requests(), 1U);
}

// What the status line says after each step, from what it said before: a line says what just happened, the file
// list's own lines give way to the list and stay off the upload tab, and an action's line outlives the reload it
// sets off.
struct StatusCase {
    const char* name;
    Tab tab;
    // Text, cause and source together; the source decides whether the file list may later clear or
    // replace the line.
    StatusLine before;
    std::function<void(UploaderApp&)> step;
    // A borrowed pointer. Several rows take it from UPLOADED.text, which works because that
    // constant lives for the whole run; a temporary string's c_str() would dangle.
    const char* after;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << c.name; }

// Lines marked with the FileList source are the list's own. UPLOADED below names no source and so
// stands for a line left by an action.
const StatusLine LIST_LOADING{"読み込み中...", api::FailureCause::None, StatusSource::FileList};
const StatusLine LIST_FAILED{"エラー: Unauthorized", api::FailureCause::ApiKeyRejected, StatusSource::FileList};
const StatusLine UPLOADED{"完了 — URLをクリップボードにコピーしました: https://x/f/1"};

// The helpers hand the event straight to apply, without queue or job, so a step has taken full
// effect when it returns.
void list_arrives(UploaderApp& app) { app.apply(FileListLoaded{{listed("a", "a.txt")}, api::QuotaInfo{"t", 1, 2, 3}}); }
void list_fails(UploaderApp& app) { app.apply(FileListFailed{"Unauthorized", api::FailureCause::ApiKeyRejected}); }

class StatusRules : public AppState, public ::testing::WithParamInterface<StatusCase> {};

// Tab and earlier line are written directly, then a single step runs, so any change of text comes
// from that step.
TEST_P(StatusRules, SayWhatJustHappened) {
    const auto& c = GetParam();
    auto& uploader = app(STATE_KEY);
    set_up(uploader).tab = c.tab;
    set_up(uploader).status = c.before;
    c.step(uploader);
    EXPECT_EQ(uploader.state().status.text, c.after);
}

// For a failing list, tab and earlier line decide together. On the upload tab the error replaces
// the list's loading line, because the user asked for that load, but not UPLOADED, whose reload
// ran unasked. On the files tab it replaces UPLOADED too, since the list is in view.
INSTANTIATE_TEST_SUITE_P(
    Steps, StatusRules,
    ::testing::Values(
        StatusCase{"the_list_replaces_its_loading_line", Tab::Files, LIST_LOADING, list_arrives, ""},
        StatusCase{"the_list_leaves_an_actions_line", Tab::Files, UPLOADED, list_arrives, UPLOADED.text.c_str()},
        StatusCase{"a_load_the_user_asked_for_says_why_it_failed", Tab::Upload, LIST_LOADING, list_fails,
                   "エラー: Unauthorized"},
        StatusCase{"a_reload_failing_out_of_view_leaves_the_actions_line", Tab::Upload, UPLOADED, list_fails,
                   UPLOADED.text.c_str()},
        StatusCase{"a_reload_failing_in_view_says_why", Tab::Files, UPLOADED, list_fails, "エラー: Unauthorized"},
        StatusCase{"the_upload_tab_drops_the_lists_error", Tab::Files, LIST_FAILED,
                   [](UploaderApp& app) { app.select_upload_tab(); }, ""},
        StatusCase{"a_drop_drops_the_lists_error", Tab::Files, LIST_FAILED,
                   [](UploaderApp& app) { app.take_dropped_files({"/nonexistent/zanfer-status.txt"}); }, ""},
        StatusCase{"the_upload_tab_keeps_an_actions_line", Tab::Files, UPLOADED,
                   [](UploaderApp& app) { app.select_upload_tab(); }, UPLOADED.text.c_str()},
        StatusCase{"the_files_tab_keeps_the_lists_error", Tab::Upload, LIST_FAILED,
                   [](UploaderApp& app) {
                       // The list is filled first, because selecting the tab with an empty one
                       // would start a load and its loading line would take the error's place.
                       set_up(app).files = {listed("a", "a.txt")};
                       app.select_files_tab();
                   },
                   "エラー: Unauthorized"},
        StatusCase{"a_failed_save_replaces_an_earlier_saves_line",
                   Tab::Upload,
                   {"設定を保存しました"},
                   [](UploaderApp& app) {
                       app.open_settings();
                       // The space makes the domain malformed, so saving is refused and the error
                       // takes the place of the earlier success line.
                       app.drafts().settings.domain = "files example";
                       app.save_settings();
                   },
                   "エラー: ドメインの形式が正しくありません"},
        StatusCase{"a_link_that_cannot_be_opened", Tab::Upload, UPLOADED,
                   [](UploaderApp& app) {
                       // The opener is swapped for one that reports failure, so no browser is
                       // started. Its return value alone decides whether the status line changes.
                       app.use_link_opener([](std::string_view) { return false; });
                       app.open_link("https://x/f/1");
                   },
                   "ブラウザを開けませんでした"},
        StatusCase{"a_link_opened", Tab::Upload, UPLOADED,
                   [](UploaderApp& app) {
                       app.use_link_opener([](std::string_view) { return true; });
                       app.open_link("https://x/f/1");
                   },
                   UPLOADED.text.c_str()}),
    [](const auto& instance) { return std::string(instance.param.name); });

// With a key, the reload that follows an upload or a saved edit leaves the action's line standing once the list has
// arrived: the user sees what the action did.
TEST_F(AppState, AnActionsLineOutlivesTheReloadItSetsOff) {
    auto& uploader = app(STATE_KEY);
    // One stored file tells the two empty-looking moments apart: the reload empties the list at
    // once, and a size of 1 proves that the answer has been applied.
    service_.add_file(STATE_KEY, test_support::StoredFile{});
    // Runs one action through both stages: the first drain applies the event and starts the
    // reload, the second applies the list. The ASSERT inside returns from this lambda alone, not
    // from the test.
    const auto action_then_list = [&](TaskEvent event, const std::string& line) {
        send(std::move(event));
        uploader.drain_events();
        EXPECT_TRUE(uploader.state().loading);
        runtime_.handle().wait_idle();
        uploader.drain_events();
        ASSERT_FALSE(uploader.state().loading);
        EXPECT_EQ(uploader.state().files.size(), 1U) << "the list arrived";
        EXPECT_EQ(uploader.state().status.text, line);
    };
    action_then_list(UploadDone{"https://x/f/9", std::make_shared<UploadEntry>("a.txt")},
                     "完了 — URLをクリップボードにコピーしました: https://x/f/9");
    // Runs on the state the upload left behind. Its load must be over by now, or the guard would
    // skip this reload and no second list would arrive.
    action_then_list(FileUpdated{}, "保存しました");
}

// A guest has no key and no list: nothing offers to copy a key that is not there (a copy would wipe the
// clipboard's URL), and the files tab asks the service for nothing.
TEST_F(AppState, AGuestCopiesNoKeyAndLoadsNoList) {
    auto& uploader = app();
    // A known line is set first, so the final check shows that none of the calls below wrote a
    // loading line, an error or a claim of a copy.
    set_up(uploader).status = {"前の表示"};
    uploader.copy_api_key();
    uploader.toggle_api_key_shown();
    EXPECT_FALSE(uploader.state().copied_text);
    EXPECT_FALSE(uploader.state().show_api_key);
    // Three different ways to ask for the list. For a guest each must stop before the loading flag
    // is set, since no answer would ever come to clear it.
    uploader.select_files_tab();
    uploader.reload_files();
    uploader.empty_and_refresh();
    EXPECT_FALSE(uploader.state().loading);
    EXPECT_EQ(uploader.state().status.text, "前の表示");
    EXPECT_EQ(file_list_jobs(), 0U);
}

}  // namespace
}  // namespace zanfer::gui
