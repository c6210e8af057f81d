// Drops files on a headless window all at once, as the shell hands a drop to the frame, and draws frames until
// every upload row shows its link or its error; prints the time from the drop to that frame and the process's
// peak resident memory.
// Usage: drop_uploads DOMAIN FILE...   (trust the service's CA through SSL_CERT_FILE)
//
// The window is paced like the real one: while something animates (the rows' progress bars) a frame follows
// every 1/60 s, as a display's refresh would; otherwise the loop sleeps until a job asks for a repaint.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "core/runtime.h"
#include "core/settings.h"
#include "gui/frame.h"
#include "gui/state/event_channel.h"
#include "gui/state/jobs.h"
#include "gui/state/uploader_app.h"
#include "gui/views/widgets.h"
#include "imgui.h"
#include "platform/process/open_file_limit.h"
#include "process_status.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto REFRESH = std::chrono::microseconds(16'667);
constexpr auto IDLE_WAIT = std::chrono::milliseconds(250);

class Wakeup {
  public:
    void wake() {
        const std::lock_guard lock(mutex_);
        woken_ = true;
        ready_.notify_one();
    }
    void wait_until(Clock::time_point deadline) {
        std::unique_lock lock(mutex_);
        ready_.wait_until(lock, deadline, [this] { return woken_; });
        woken_ = false;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    bool woken_ = false;
};

bool all_finished(const zanfer::gui::UploaderApp& app) {
    for (const auto& entry : app.state().uploads) {
        const auto row = zanfer::gui::snapshot(*entry);
        if (!row.url && !row.error && !row.cancelled) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: drop_uploads DOMAIN FILE...\n", stderr);
        return 2;
    }
    std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    zanfer::platform::raise_open_file_limit();  // as the program does at start

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1100.0F, 640.0F);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);

    Wakeup wakeup;
    zanfer::Runtime runtime;
    auto [tx, rx] = zanfer::gui::make_channel<zanfer::gui::TaskEvent>();
    zanfer::gui::UploaderApp app(runtime.handle(), std::move(tx), std::move(rx), zanfer::Settings{argv[1], ""},
                                 zanfer::gui::RepaintHandle([&wakeup] { wakeup.wake(); }),
                                 [](const zanfer::Settings&) -> std::optional<std::string> { return std::nullopt; });

    const auto start = Clock::now();
    zanfer::gui::FrameInput input;
    input.dropped_files = files;
    long frames = 0;
    for (;;) {
        const auto frame_start = Clock::now();
        io.DeltaTime = 1.0F / 60.0F;
        ImGui::NewFrame();
        zanfer::gui::draw_frame(app, input);
        ImGui::Render();
        ++frames;
        input.dropped_files.clear();
        if (all_finished(app)) {
            break;
        }
        if (zanfer::gui::take_animation_request()) {
            std::this_thread::sleep_until(frame_start + REFRESH);
        } else {
            wakeup.wait_until(Clock::now() + IDLE_WAIT);
        }
    }
    const std::chrono::duration<double> elapsed = Clock::now() - start;

    int failed = 0;
    for (const auto& entry : app.state().uploads) {
        if (const auto row = zanfer::gui::snapshot(*entry); row.error) {
            ++failed;
            std::fprintf(stderr, "%s: %s\n", row.file_name.c_str(), row.error->c_str());
        }
    }
    std::printf("seconds=%.3f\nframes=%ld\nuploads=%zu\nfailed=%d\npeak_rss_kib=%ld\n", elapsed.count(), frames,
                app.state().uploads.size(), failed, zanfer::bench::process_status_kib("VmHWM"));
    runtime.handle().wait_idle();
    ImGui::DestroyContext();
    return failed == 0 ? 0 : 1;
}
