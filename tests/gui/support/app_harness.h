// An UploaderApp wired to the loopback test service and a headless ImGui driver, for the views' tests: the
// window is drawn frame by frame and the jobs' answers arrive through the real channel.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "core/runtime.h"
#include "core/settings.h"
#include "gui/frame.h"
#include "gui/state/event_channel.h"
#include "gui/state/jobs.h"
#include "gui/state/uploader_app.h"
#include "gui/support/ui_driver.h"
#include "support/service_trust.h"
#include "support/temp_dir.h"
#include "test_service/test_service.h"

namespace zanfer::test_support {

inline constexpr const char* TEST_KEY = "zf_test_key";

class AppHarness {
  public:
    AppHarness() : AppHarness(make_channel_pair()) {}

    ~AppHarness() {
        // Jobs still running talk to the service; let them end before it goes.
        runtime_.handle().wait_idle();
    }
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    TestService& service() { return *service_; }
    gui::UploaderApp& app() { return app_; }
    UiDriver& driver() { return driver_; }
    const TempDir& dir() const { return dir_; }
    std::string domain() const { return service_->domain(); }
    // Where the app writes its settings file.
    std::filesystem::path settings_file() const { return dir_ / "ZanferUploader.setting"; }
    int settings_writes() const { return settings_writes_; }

    // One whole window frame, as the shell runs it.
    const UiDriver::Body& body() const { return body_; }
    void frame() { driver_.frame(body_); }

    // Runs frames until `done` holds (see UiDriver::frames_until).
    bool frames_until(const std::function<bool()>& done) { return driver_.frames_until(done, body_); }

    // Lets every job end and applies what they sent.
    void settle() {
        runtime_.handle().wait_idle();
        frame();
    }

    // Loads the file list through the app, as selecting the tab does, and waits for it.
    bool load_files() {
        app_.select_files_tab();
        return frames_until([this] { return !app_.state().loading; });
    }

    std::vector<RecordedRequest> requests(const std::string& method) const {
        std::vector<RecordedRequest> found;
        for (auto& request : service_->requests()) {
            if (request.method == method) {
                found.push_back(std::move(request));
            }
        }
        return found;
    }

  private:
    using Channel = std::pair<gui::EventSender, gui::EventReceiver>;
    static Channel make_channel_pair() { return gui::make_channel<gui::TaskEvent>(); }

    explicit AppHarness(Channel channel)
        : service_(std::make_unique<TestService>()),
          trusted_((trust_services({service_.get()}), true)),
          app_(runtime_.handle(), std::move(channel.first), std::move(channel.second),
               Settings{service_->domain(), TEST_KEY}, gui::RepaintHandle{}, [this](const Settings& settings) {
                   ++settings_writes_;
                   return settings.save_to(settings_file());
               }) {
        service_->add_account(TEST_KEY, "tester", 1024, 100);
        body_ = [this] { gui::draw_frame(app_, gui::FrameInput{}); };
    }

    TempDir dir_;
    std::unique_ptr<TestService> service_;
    bool trusted_;
    Runtime runtime_;
    gui::UploaderApp app_;
    UiDriver driver_;
    UiDriver::Body body_;
    int settings_writes_ = 0;
};

}  // namespace zanfer::test_support
