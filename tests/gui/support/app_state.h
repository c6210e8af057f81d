// The window's state against the loopback service, for the tests of UploaderApp: its own channel, a runtime for
// the jobs its operations start, and what those jobs sent the service.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/format_size.h"
#include "core/runtime.h"
#include "gui/state/event_channel.h"
#include "gui/state/uploader_app.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer::gui {

inline constexpr const char* STATE_KEY = "zf_state_key";

inline api::ZanferFile listed(std::string id, std::string name) {
    api::ZanferFile file;
    file.id = std::move(id);
    file.filename = std::move(name);
    return file;
}

inline std::vector<std::string> ids(const std::vector<api::ZanferFile>& files) {
    std::vector<std::string> out;
    for (const auto& file : files) {
        out.push_back(file.id);
    }
    return out;
}

class AppState : public ::testing::Test {
  protected:
    AppState() { service_.add_account(STATE_KEY, "tester", 1024, 100); }
    ~AppState() override {
        // A job held by the service would keep the runtime from ending.
        service_.release_stalled();
        runtime_.handle().wait_idle();
    }

    // A window's state against the loopback service; guest mode unless a key is given.
    UploaderApp& app(const std::string& key = "") {
        if (!app_) {
            auto [tx, rx] = make_channel<TaskEvent>();
            app_.emplace(runtime_.handle(), std::move(tx), std::move(rx), Settings{service_.domain(), key},
                         RepaintHandle{}, [](const Settings&) { return std::nullopt; });
        }
        return *app_;
    }

    // What a job would send, waiting in the channel for the next frame.
    void send(TaskEvent event) { StateSetup::sender(*app_).send(std::move(event)); }

    // File-list jobs that reached the service once every job has ended.
    std::size_t file_list_jobs() {
        runtime_.handle().wait_idle();
        std::size_t n = 0;
        for (const auto& request : service_.requests()) {
            n += request.path() == "/quota" ? 1U : 0U;
        }
        return n;
    }

    std::size_t upload_requests() {
        runtime_.handle().wait_idle();
        std::size_t n = 0;
        for (const auto& request : service_.requests()) {
            n += request.path() == "/upload/raw" ? 1U : 0U;
        }
        return n;
    }

    test_support::TestService service_;
    bool trusted_ = (trust_services({&service_}), true);
    TempDir dir_;
    Runtime runtime_;
    std::optional<UploaderApp> app_;
};

}  // namespace zanfer::gui
