// The background jobs against the loopback service: one event each (none from a failed upload-limit job) carrying
// the origin it was started with, the settings they were started with, and uploads that run a bounded number at a
// time on kept-alive connections.
#include "gui/state/jobs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "api/http/percent_encode.h"
#include "core/runtime.h"
#include "gui/state/event_channel.h"
#include "gui/state/pending_paths.h"
#include "gui/state/upload_queue.h"
#include "gui/state/uploader_app.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "support/waits.h"
#include "test_service/test_service.h"

namespace zanfer::gui {
namespace {

using test_support::answer;
using test_support::AnswerBehaviour;
using test_support::AnswerRepeat;
using test_support::with_behaviour;

constexpr const char* JOBS_KEY = "zf_jobs_key";
// Any origin: the jobs carry it and never look at it.
constexpr JobOrigin ORIGIN{3, 9};

// Members are public: the job table below starts its jobs through them.
class JobRun : public ::testing::Test {
  public:
    JobRun() { service_.add_account(JOBS_KEY, "tester", 1024, 100); }
    ~JobRun() override {
        // A job held by the service would keep the runtime from ending.
        service_.release_stalled();
        runtime_.handle().wait_idle();
    }

    Settings settings() const { return Settings{service_.domain(), JOBS_KEY}; }

    std::string stored_file(const std::string& name) {
        test_support::StoredFile file;
        file.filename = name;
        file.size = 3;
        return service_.add_file(JOBS_KEY, file);
    }

    void script_failure(const char* method, const char* path, int status = 500) {
        service_.script(method, path, answer(status, R"({"error":"scripted"})"));
    }

    void upload(const std::filesystem::path& path) {
        entry_ = std::make_shared<UploadEntry>(path.filename().string());
        spawn_upload_job(uploads_, settings(), path, "c", "p", entry_, ORIGIN);
    }

    // Every event the jobs sent, once they have all ended.
    std::vector<TaskEvent> finish() {
        runtime_.handle().wait_idle();
        std::vector<TaskEvent> events;
        while (auto event = rx_.try_receive()) {
            events.push_back(std::move(*event));
        }
        return events;
    }

    std::vector<test_support::RecordedRequest> requests_to(const std::string& path) const {
        std::vector<test_support::RecordedRequest> found;
        for (auto& request : service_.requests()) {
            if (request.path() == path) {
                found.push_back(std::move(request));
            }
        }
        return found;
    }

    test_support::TestService service_;
    bool trusted_ = (trust_services({&service_}), true);
    TempDir dir_;
    Runtime runtime_;
    std::pair<EventSender, EventReceiver> channel_ = make_channel<TaskEvent>();
    EventSender& tx_ = channel_.first;
    EventReceiver& rx_ = channel_.second;
    std::atomic<int> repaints_{0};
    RepaintHandle repaint_{[this] { repaints_.fetch_add(1); }};
    UploadQueue uploads_{runtime_.handle(), tx_, repaint_};
    SharedUploadEntry entry_;  // the last upload's
};

// One job, started after the service was set up for it.
struct JobCase {
    const char* name;
    std::function<void(JobRun&)> start;
    std::optional<std::size_t> event;  // the TaskEvent alternative sent; nothing: no event at all
    bool repaints;
    api::FailureCause cause = api::FailureCause::None;  // a failure's, as its event carries it
};

// The cause a failure event carries; None for the other events.
api::FailureCause cause_of(const TaskEvent& event) {
    if (const auto* upload = std::get_if<UploadFailed>(&event)) {
        return upload->cause;
    }
    if (const auto* list = std::get_if<FileListFailed>(&event)) {
        return list->cause;
    }
    if (const auto* action = std::get_if<ActionFailed>(&event)) {
        return action->cause;
    }
    return api::FailureCause::None;
}

void PrintTo(const JobCase& c, std::ostream* out) { *out << c.name; }

class OneEvent : public JobRun, public ::testing::WithParamInterface<JobCase> {};

TEST_P(OneEvent, SendsExactlyOneEventOfItsKind) {
    const auto& c = GetParam();
    c.start(*this);
    const auto events = finish();
    if (!c.event) {
        EXPECT_TRUE(events.empty());
    } else {
        ASSERT_EQ(events.size(), 1U);
        EXPECT_EQ(events[0].index(), *c.event);
        EXPECT_EQ(origin_of(events[0]).settings_generation, ORIGIN.settings_generation);
        EXPECT_EQ(origin_of(events[0]).edit_form, ORIGIN.edit_form);
        EXPECT_EQ(cause_of(events[0]), c.cause);
        // An upload reports on exactly the entry it was given.
        if (const auto* done = std::get_if<UploadDone>(&events[0])) {
            EXPECT_EQ(done->entry, entry_);
            EXPECT_FALSE(done->url.empty());
        }
        if (const auto* failed = std::get_if<UploadFailed>(&events[0])) {
            EXPECT_EQ(failed->entry, entry_);
            EXPECT_FALSE(failed->message.empty());
        }
    }
    if (c.repaints) {
        EXPECT_GE(repaints_.load(), 1);
    } else {
        EXPECT_EQ(repaints_.load(), 0);
    }
}

std::vector<JobCase> job_cases() {
    auto limit = [](JobRun& r) { spawn_upload_limit_job(r.runtime_.handle(), r.settings(), r.tx_, ORIGIN); };
    auto list = [](JobRun& r) { spawn_file_list_job(r.runtime_.handle(), r.settings(), r.tx_, r.repaint_, ORIGIN); };
    auto remove = [](JobRun& r, const std::string& id) {
        spawn_delete_job(r.runtime_.handle(), r.settings(), r.tx_, r.repaint_, id, ORIGIN);
    };
    auto update = [](JobRun& r, const std::string& id) {
        spawn_update_job(r.runtime_.handle(), r.settings(), r.tx_, r.repaint_, id, "新しい", "pw", {"10.0.0.1"},
                         ORIGIN);
    };
    auto write = [](JobRun& r, const std::string& name, std::size_t size) {
        return r.dir_.write(name, std::string(size, 'z'));
    };
    return {
        {"upload_limit", limit, 7, false},
        {"upload_limit_failing",
         [=](JobRun& r) {
             r.script_failure("GET", "/upload_limit");
             limit(r);
         },
         std::nullopt, false},
        {"file_list", list, 2, true},
        {"file_list_list_failing",
         [=](JobRun& r) {
             r.script_failure("GET", "/myfiles");
             list(r);
         },
         3, true},
        {"file_list_key_refused",
         [=](JobRun& r) {
             r.script_failure("GET", "/quota", 401);
             list(r);
         },
         3, true, api::FailureCause::ApiKeyRejected},
        {"upload", [=](JobRun& r) { r.upload(write(r, "a.bin", 200'000)); }, 0, true},
        {"upload_missing_file", [](JobRun& r) { r.upload("/nonexistent/zanfer/file.bin"); }, 1, true,
         api::FailureCause::UnreadableFile},
        {"delete", [=](JobRun& r) { remove(r, r.stored_file("a.txt")); }, 4, true},
        {"delete_failing",
         [=](JobRun& r) {
             r.script_failure("DELETE", "/f/gone");
             remove(r, "gone");
         },
         6, true},
        {"update", [=](JobRun& r) { update(r, r.stored_file("a.txt")); }, 5, true},
        {"update_failing",
         [=](JobRun& r) {
             r.script_failure("PATCH", "/f/gone/meta", 401);
             update(r, "gone");
         },
         6, true, api::FailureCause::ApiKeyRejected},
    };
}

INSTANTIATE_TEST_SUITE_P(Jobs, OneEvent, ::testing::ValuesIn(job_cases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(JobRun, EventsCarryWhatTheJobWasGivenAndTheServiceAnswered) {
    const auto id = stored_file("a.txt");
    spawn_delete_job(runtime_.handle(), settings(), tx_, repaint_, id);
    auto events = finish();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(std::get<FileDeleted>(events[0]).id, id);

    spawn_upload_limit_job(runtime_.handle(), settings(), tx_);
    spawn_file_list_job(runtime_.handle(), settings(), tx_, repaint_);
    events = finish();
    ASSERT_EQ(events.size(), 2U);
    for (const auto& event : events) {
        if (const auto* limit = std::get_if<UploadLimitLoaded>(&event)) {
            EXPECT_EQ(limit->file_max_mb, 100U);
        } else {
            const auto& loaded = std::get<FileListLoaded>(event);
            EXPECT_EQ(loaded.quota.username, "tester");
            EXPECT_TRUE(loaded.files.empty());  // the deleted file is gone
        }
    }
}

TEST_F(JobRun, AnEmptyFileSendsNoProgress) {
    auto entry = std::make_shared<UploadEntry>("empty.bin");
    spawn_upload_job(uploads_, settings(), dir_.write("empty.bin", ""), "", "", entry);
    const auto events = finish();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_TRUE(std::holds_alternative<UploadDone>(events[0]));
    EXPECT_EQ(snapshot(*entry).progress, 0.0);  // 1.0 comes from the window when it applies the event
}

TEST_F(JobRun, AFailedQuotaFailsTheListEvenWhenTheListSucceeds) {
    const auto broken = answer(500, R"({"error":"quota store down"})");
    service_.script("GET", "/quota", broken);
    spawn_file_list_job(runtime_.handle(), settings(), tx_, repaint_);
    const auto events = finish();

    // The message is the quota request's own, word for word.
    service_.script("GET", "/quota", broken);
    const auto expected = api::ApiClient::from_settings(settings()).fetch_quota();
    ASSERT_FALSE(expected.ok());

    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(std::get<FileListFailed>(events[0]).message, expected.error());
    // Both requests were made, the quota first.
    const auto requests = service_.requests();
    ASSERT_GE(requests.size(), 2U);
    EXPECT_EQ(requests[0].path(), "/quota");
    EXPECT_EQ(requests[1].path(), "/myfiles");
}

TEST_F(JobRun, ARunningUploadKeepsTheSettingsItStartedWith) {
    service_.add_account("zf_new_key", "other", 1024, 7);
    service_.script("POST", "/upload/raw",
                    with_behaviour(answer(200, R"({"url":"https://x/f/abc"})"), AnswerBehaviour::stall));
    auto [tx, rx] = make_channel<TaskEvent>();
    UploaderApp app(runtime_.handle(), std::move(tx), std::move(rx), settings(), repaint_,
                    [](const Settings&) { return std::nullopt; });
    app.start_uploads({dir_.write("a.bin", "abc")});
    ASSERT_TRUE(service_.wait_for_stalled(1, PATIENCE));

    // Saved while the upload waits for its answer: the next job takes the new key, the upload keeps the old.
    app.drafts().settings.api_key = "zf_new_key";
    app.save_settings();
    service_.release_stalled();
    runtime_.handle().wait_idle();
    EXPECT_EQ(app.drain_events(), 2U);

    const auto uploads = requests_to("/upload/raw");
    const auto limits = requests_to("/upload_limit");
    ASSERT_EQ(uploads.size(), 1U);
    ASSERT_EQ(limits.size(), 1U);
    EXPECT_EQ(uploads[0].header("X-API-Key"), JOBS_KEY);
    EXPECT_EQ(limits[0].header("X-API-Key"), "zf_new_key");
    EXPECT_EQ(app.state().upload_limit, 7U * 1024 * 1024);
    EXPECT_EQ(snapshot(*app.state().uploads[0]).url, "https://x/f/abc");
}

// Answers every upload only when released, so that the uploads a test starts pile up in the service.
void hold_every_upload(test_support::TestService& service) {
    auto held = with_behaviour(answer(200, R"({"url":"https://x/f/held"})"), AnswerBehaviour::stall);
    held.repeat = AnswerRepeat::always;
    service.script("POST", "/upload/raw", held);
}

std::vector<std::string> uploaded_names(const std::vector<test_support::RecordedRequest>& uploads) {
    std::vector<std::string> names;
    for (const auto& request : uploads) {
        names.push_back(request.header("X-Filename").value_or("?"));
    }
    return names;
}

TEST_F(JobRun, UploadsRunABoundedNumberAtATimeInTheOrderGivenAndOtherJobsDoNotWait) {
    hold_every_upload(service_);
    constexpr std::size_t COUNT = MAX_PARALLEL_UPLOADS + 3;
    std::vector<SharedUploadEntry> entries;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < COUNT; ++i) {
        names.push_back("file" + std::to_string(i) + ".bin");
        entries.push_back(std::make_shared<UploadEntry>(names.back()));
        spawn_upload_job(uploads_, settings(), dir_.write(names.back(), std::string(300'000, 'q')), "", "",
                         entries.back());
    }

    // The service holds each answer once it has the whole body: the bound of uploads sent their files, the first
    // ones handed over; the others wait untouched.
    ASSERT_TRUE(service_.wait_for_stalled(MAX_PARALLEL_UPLOADS, PATIENCE));
    EXPECT_EQ(uploads_.waiting(), 3U);
    const std::vector<std::string> first(names.begin(), names.begin() + MAX_PARALLEL_UPLOADS);
    auto sent = uploaded_names(requests_to("/upload/raw"));
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, first);
    // A sent body's last bytes count once the transport sees them acknowledged, which libcurl looks at again
    // within a second while it waits for the answer.
    for (std::size_t i = 0; i < COUNT; ++i) {
        const double whole = i < MAX_PARALLEL_UPLOADS ? 1.0 : 0.0;
        const auto give_up = std::chrono::steady_clock::now() + PATIENCE;
        while (snapshot(*entries[i]).progress != whole && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(snapshot(*entries[i]).progress, whole) << names[i];
    }
    EXPECT_FALSE(rx_.try_receive());

    // A list, the upload limit and a delete are answered while every slot waits.
    spawn_file_list_job(runtime_.handle(), settings(), tx_, repaint_);
    spawn_upload_limit_job(runtime_.handle(), settings(), tx_);
    spawn_delete_job(runtime_.handle(), settings(), tx_, repaint_, stored_file("a.txt"));
    std::set<std::size_t> answered;
    const auto give_up = std::chrono::steady_clock::now() + PATIENCE;
    while (answered.size() < 3 && std::chrono::steady_clock::now() < give_up) {
        if (auto event = rx_.try_receive()) {
            answered.insert(event->index());
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    EXPECT_EQ(answered, (std::set<std::size_t>{2, 4, 7}));
    EXPECT_EQ(service_.stalled_count(), MAX_PARALLEL_UPLOADS);

    // The slots are all held, so none takes a waiting upload before the service answers at once again.
    service_.clear_scripts();
    service_.release_stalled();
    const auto events = finish();
    ASSERT_EQ(events.size(), COUNT);
    std::set<UploadEntry*> finished;
    for (const auto& event : events) {
        finished.insert(std::get<UploadDone>(event).entry.get());
    }
    EXPECT_EQ(finished.size(), COUNT);
    EXPECT_LE(service_.peak_simultaneous_uploads(), MAX_PARALLEL_UPLOADS);
    // The three that waited went out after the others (side by side, so in any order among them).
    auto all = uploaded_names(requests_to("/upload/raw"));
    ASSERT_EQ(all.size(), COUNT);
    std::sort(all.end() - 3, all.end());
    EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()),
              std::vector<std::string>(names.end() - 3, names.end()));
}

TEST_F(JobRun, OneSlotSendsTheUploadsInTheOrderTheyWereHandedOver) {
    UploadQueue one_slot(runtime_.handle(), tx_, repaint_, 1);
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("file" + std::to_string(i) + ".bin");
        spawn_upload_job(one_slot, settings(), dir_.write(names.back(), "abc"), "", "",
                         std::make_shared<UploadEntry>(names.back()));
    }
    EXPECT_EQ(finish().size(), names.size());
    EXPECT_EQ(uploaded_names(requests_to("/upload/raw")), names);
    EXPECT_EQ(service_.peak_simultaneous_uploads(), 1U);
    EXPECT_EQ(service_.connections_accepted(), 1U);
}

// Lowers this process's soft limit on open files while it lives, as desktops start programs with one far below
// what the system allows. (Each test runs in a process of its own.)
class SoftOpenFileLimit {
  public:
    explicit SoftOpenFileLimit(rlim_t soft) {
        in_force_ = ::getrlimit(RLIMIT_NOFILE, &saved_) == 0 && saved_.rlim_max >= soft;
        if (in_force_) {
            rlimit lowered = saved_;
            lowered.rlim_cur = soft;
            in_force_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
        }
    }
    ~SoftOpenFileLimit() {
        if (in_force_) {
            ::setrlimit(RLIMIT_NOFILE, &saved_);
        }
    }
    SoftOpenFileLimit(const SoftOpenFileLimit&) = delete;
    SoftOpenFileLimit& operator=(const SoftOpenFileLimit&) = delete;

    bool in_force() const { return in_force_; }

  private:
    rlimit saved_{};
    bool in_force_ = false;
};

// Applies what the jobs send, as frames do, until every row has its link or its error.
bool drain_until_finished(UploaderApp& app) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        app.drain_events();
        if (std::all_of(app.state().uploads.begin(), app.state().uploads.end(), [](const SharedUploadEntry& entry) {
                const auto row = snapshot(*entry);
                return row.url || row.error;
            })) {
            return true;
        }
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

TEST_F(JobRun, TwoThousandFilesDroppedAtOnceAllUploadUnderALowOpenFileLimit) {
    constexpr std::size_t FILES = 2000;
    const SoftOpenFileLimit limit(256);
    ASSERT_TRUE(limit.in_force());
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < FILES; ++i) {
        paths.push_back(dir_.write("small-" + std::to_string(i) + ".txt", std::string(100 + i % 64, 's')));
    }
    // Among them, one that cannot be opened: it fails alone, with the system's words.
    const auto missing = dir_ / "missing.txt";
    paths.insert(paths.begin() + FILES / 2, missing);
    const auto expected_failure = api::ApiClient::from_settings(settings()).upload_file(missing, "", "", {});
    ASSERT_FALSE(expected_failure.ok());

    auto [tx, rx] = make_channel<TaskEvent>();
    UploaderApp app(runtime_.handle(), std::move(tx), std::move(rx), Settings{service_.domain(), ""}, repaint_,
                    [](const Settings&) { return std::nullopt; });
    app.start_uploads(paths);
    // A frame's slice of rows at once, the rest in the frames after it.
    ASSERT_EQ(app.state().uploads.size(), std::min(FILES + 1, UPLOAD_ROWS_PER_FRAME));
    while (app.rows_pending() != 0) {
        app.make_pending_rows();
    }
    ASSERT_EQ(app.state().uploads.size(), FILES + 1);
    ASSERT_TRUE(drain_until_finished(app));

    std::size_t uploaded = 0;
    for (const auto& entry : app.state().uploads) {
        const auto row = snapshot(*entry);
        if (row.file_name == "missing.txt") {
            EXPECT_EQ(row.error, expected_failure.error());
        } else {
            EXPECT_FALSE(row.error) << row.file_name << ": " << *row.error;
            uploaded += row.url ? 1U : 0U;
        }
    }
    EXPECT_EQ(uploaded, FILES);
    EXPECT_EQ(service_.files().size(), FILES);
    EXPECT_LE(service_.peak_simultaneous_uploads(), MAX_PARALLEL_UPLOADS);
    // Each slot kept its connection from one upload to the next.
    EXPECT_LE(service_.connections_accepted(), MAX_PARALLEL_UPLOADS + 1);  // and the failure's own client
}

TEST_F(JobRun, AWaitingUploadKeepsTheCommentAndPasswordItWasDroppedWithAndGoesWithTheSettingsInForce) {
    service_.add_account("zf_other_key", "other", 1024, 100);
    hold_every_upload(service_);
    auto [tx, rx] = make_channel<TaskEvent>();
    UploaderApp app(runtime_.handle(), std::move(tx), std::move(rx), settings(), repaint_,
                    [](const Settings&) { return std::nullopt; });
    app.drafts().upload_comment = "最初";
    app.drafts().download_password = "pw1";
    std::vector<std::filesystem::path> first;
    for (std::size_t i = 0; i <= MAX_PARALLEL_UPLOADS; ++i) {
        first.push_back(dir_.write("a" + std::to_string(i) + ".bin", "abc"));
    }
    app.start_uploads(first);
    ASSERT_TRUE(service_.wait_for_stalled(MAX_PARALLEL_UPLOADS, PATIENCE));
    EXPECT_EQ(app.uploads_waiting(), 1U);
    EXPECT_EQ(snapshot(*app.state().uploads.front()).progress, 0.0);  // the last one dropped waits at 0 %

    // While it waits, the tab's fields and the settings change, and one more file is dropped under them.
    app.drafts().upload_comment = "次";
    app.drafts().download_password = "pw2";
    app.drafts().settings.api_key = "zf_other_key";
    app.save_settings();
    app.start_uploads({dir_.write("b.bin", "abc")});
    EXPECT_EQ(app.uploads_waiting(), 2U);

    service_.clear_scripts();
    service_.release_stalled();
    runtime_.handle().wait_idle();
    app.drain_events();

    const auto uploads = requests_to("/upload/raw");
    ASSERT_EQ(uploads.size(), MAX_PARALLEL_UPLOADS + 2);
    const struct {
        std::string file;
        std::string comment;
        std::string password;
        std::string key;
    } expected[] = {
        // Not sent before the key changed: it goes with the new one.
        {"a" + std::to_string(MAX_PARALLEL_UPLOADS) + ".bin", api::percent_encode("最初"), "pw1", "zf_other_key"},
        {"a0.bin", api::percent_encode("最初"), "pw1", JOBS_KEY},
        {"b.bin", api::percent_encode("次"), "pw2", "zf_other_key"},
    };
    for (const auto& e : expected) {
        const auto sent = std::find_if(uploads.begin(), uploads.end(),
                                       [&](const auto& request) { return request.header("X-Filename") == e.file; });
        ASSERT_NE(sent, uploads.end()) << e.file;
        EXPECT_EQ(sent->header("X-Comment"), e.comment) << e.file;
        EXPECT_EQ(sent->header("X-Download-Password"), e.password) << e.file;
        EXPECT_EQ(sent->header("X-API-Key"), e.key) << e.file;
    }
    for (const auto& entry : app.state().uploads) {
        EXPECT_TRUE(snapshot(*entry).url) << snapshot(*entry).file_name;
    }
}

TEST_F(JobRun, AnEventForAClosedWindowIsDroppedAndTheJobEnds) {
    auto [tx, rx] = make_channel<TaskEvent>();
    { const EventReceiver gone = std::move(rx); }
    spawn_file_list_job(runtime_.handle(), settings(), tx, repaint_);
    runtime_.handle().wait_idle();
    EXPECT_EQ(runtime_.handle().running_jobs(), 0U);
    EXPECT_EQ(repaints_.load(), 1);
}

}  // namespace
}  // namespace zanfer::gui
