// The background jobs against the loopback service: one event each (none from a failed upload-limit job), the
// settings they were started with, and uploads that run side by side.
#include "gui/state/jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/api_client.h"
#include "core/runtime.h"
#include "gui/state/event_channel.h"
#include "gui/state/uploader_app.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer::gui {
namespace {

using testing::answer;
using testing::AnswerBehaviour;
using testing::AnswerRepeat;
using testing::with_behaviour;

constexpr const char* KEY = "zf_jobs_key";
constexpr auto PATIENCE = std::chrono::seconds(20);

// Members are public: the job table below starts its jobs through them.
class JobRun : public ::testing::Test {
  public:
    JobRun() { service_.add_account(KEY, "tester", 1024, 100); }
    ~JobRun() override {
        // A job held by the service would keep the runtime from ending.
        service_.release_stalled();
        runtime_.handle().wait_idle();
    }

    Settings settings() const { return Settings{service_.domain(), KEY}; }

    std::string stored_file(const std::string& name) {
        testing::StoredFile file;
        file.filename = name;
        file.size = 3;
        return service_.add_file(KEY, file);
    }

    void script_failure(const char* method, const char* path) {
        service_.script(method, path, answer(500, R"({"error":"scripted"})"));
    }

    void upload(const std::filesystem::path& path) {
        entry_ = std::make_shared<UploadEntry>(path.filename().string());
        spawn_upload_job(runtime_.handle(), settings(), tx_, repaint_, path, "c", "p", entry_);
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

    std::vector<testing::RecordedRequest> requests_to(const std::string& path) const {
        std::vector<testing::RecordedRequest> found;
        for (auto& request : service_.requests()) {
            if (request.path() == path) {
                found.push_back(std::move(request));
            }
        }
        return found;
    }

    testing::TestService service_;
    bool trusted_ = (trust_services({&service_}), true);
    TempDir dir_;
    Runtime runtime_;
    std::pair<EventSender, EventReceiver> channel_ = make_channel<TaskEvent>();
    EventSender& tx_ = channel_.first;
    EventReceiver& rx_ = channel_.second;
    std::atomic<int> repaints_{0};
    RepaintHandle repaint_{[this] { repaints_.fetch_add(1); }};
    SharedUploadEntry entry_;  // the last upload's
};

// One job, started after the service was set up for it.
struct JobCase {
    const char* name;
    std::function<void(JobRun&)> start;
    std::optional<std::size_t> event;  // the TaskEvent alternative sent; nothing: no event at all
    bool repaints;
};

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
    auto limit = [](JobRun& r) { spawn_upload_limit_job(r.runtime_.handle(), r.settings(), r.tx_); };
    auto list = [](JobRun& r) { spawn_file_list_job(r.runtime_.handle(), r.settings(), r.tx_, r.repaint_); };
    auto remove = [](JobRun& r, const std::string& id) {
        spawn_delete_job(r.runtime_.handle(), r.settings(), r.tx_, r.repaint_, id);
    };
    auto update = [](JobRun& r, const std::string& id) {
        spawn_update_job(r.runtime_.handle(), r.settings(), r.tx_, r.repaint_, id, "新しい", "pw", {"10.0.0.1"});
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
        {"upload", [=](JobRun& r) { r.upload(write(r, "a.bin", 200'000)); }, 0, true},
        {"upload_missing_file", [](JobRun& r) { r.upload("/nonexistent/zanfer/file.bin"); }, 1, true},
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
             r.script_failure("PATCH", "/f/gone/meta");
             update(r, "gone");
         },
         6, true},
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
    spawn_upload_job(runtime_.handle(), settings(), tx_, repaint_, dir_.write("empty.bin", ""), "", "", entry);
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
    const auto expected = ApiClient::from_settings(settings()).fetch_quota();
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
    UploaderApp app(runtime_.handle(), std::move(tx), std::move(rx), settings(), repaint_, [](const Settings&) {});
    app.start_uploads({dir_.write("a.bin", "abc")});
    ASSERT_TRUE(service_.wait_for_stalled(1, PATIENCE));

    // Saved while the upload waits for its answer: the next job takes the new key, the upload keeps the old.
    app.edit_api_key = "zf_new_key";
    app.save_settings();
    service_.release_stalled();
    runtime_.handle().wait_idle();
    EXPECT_EQ(app.drain_events(), 2U);

    const auto uploads = requests_to("/upload/raw");
    const auto limits = requests_to("/upload_limit");
    ASSERT_EQ(uploads.size(), 1U);
    ASSERT_EQ(limits.size(), 1U);
    EXPECT_EQ(uploads[0].header("X-API-Key"), KEY);
    EXPECT_EQ(limits[0].header("X-API-Key"), "zf_new_key");
    EXPECT_EQ(app.upload_limit, 7U * 1024 * 1024);
    EXPECT_EQ(snapshot(*app.uploads[0]).url, "https://x/f/abc");
}

TEST_F(JobRun, TenUploadsStartedTogetherRunTogether) {
    auto held = with_behaviour(answer(200, R"({"url":"https://x/f/held"})"), AnswerBehaviour::stall);
    held.repeat = AnswerRepeat::always;
    service_.script("POST", "/upload/raw", held);

    std::vector<SharedUploadEntry> entries;
    for (int i = 0; i < 10; ++i) {
        const auto name = "file" + std::to_string(i) + ".bin";
        entries.push_back(std::make_shared<UploadEntry>(name));
        spawn_upload_job(runtime_.handle(), settings(), tx_, repaint_, dir_.write(name, std::string(300'000, 'q')), "",
                         "", entries.back());
    }

    // The service holds each answer once it has the whole body: ten held at once means ten uploads sent their
    // files while none had finished.
    ASSERT_TRUE(service_.wait_for_stalled(10, PATIENCE));
    for (const auto& entry : entries) {
        EXPECT_EQ(snapshot(*entry).progress, 1.0);
    }
    EXPECT_FALSE(rx_.try_receive());

    service_.release_stalled();
    const auto events = finish();
    ASSERT_EQ(events.size(), 10U);
    std::set<UploadEntry*> finished;
    for (const auto& event : events) {
        finished.insert(std::get<UploadDone>(event).entry.get());
    }
    EXPECT_EQ(finished.size(), 10U);
    EXPECT_GE(repaints_.load(), 10 * 5 + 10);  // five pieces and one answer each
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
