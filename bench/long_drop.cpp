// A drop or a paste of a very long list of files on a headless window: prints the longest frame while the rows
// are made and the uploads end, the time until every row stands and until every upload has ended, then the frame
// times with all the rows standing, still and scrolled. The files need not exist: each upload fails at its open,
// before any connection, so the figures are the window's own. Judges nothing.
// Usage: long_drop [COUNT] [drop|paste]   (defaults: 250000 drop); LONG_DROP_TRACE=1 also prints every frame's time.
//
// The window is paced like the real one: while something animates a frame follows every 1/60 s, as a display's
// refresh would; otherwise the loop sleeps until a job asks for a repaint.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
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
#include "platform/clipboard/contents.h"
#include "process_status.h"

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;
constexpr auto REFRESH = std::chrono::microseconds(16'667);
constexpr auto IDLE_WAIT = std::chrono::milliseconds(250);
// The run stops by itself after this, finished or not.
constexpr auto GIVE_UP = std::chrono::seconds(600);
constexpr int STANDING_FRAMES = 120;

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

bool all_ended(const zanfer::gui::UploaderApp& app) {
    return std::all_of(app.state().uploads.begin(), app.state().uploads.end(),
                       [](const zanfer::gui::SharedUploadEntry& entry) {
                           const std::lock_guard lock(entry->mutex);
                           return !zanfer::gui::is_in_progress(*entry);
                       });
}

struct FrameTimes {
    std::vector<double> ms;
    double longest() const { return ms.empty() ? 0.0 : *std::max_element(ms.begin(), ms.end()); }
    double median() const {
        if (ms.empty()) {
            return 0.0;
        }
        auto sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

double one_frame(zanfer::gui::UploaderApp& app, zanfer::gui::FrameInput& input) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0F / 60.0F;
    const auto start = Clock::now();
    ImGui::NewFrame();
    zanfer::gui::draw_frame(app, input);
    ImGui::Render();
    input.dropped_files.clear();
    app.take_copied_text();
    return Millis(Clock::now() - start).count();
}

// Frames with every row standing and nothing left to do; `scroll` turns the wheel over the list in each.
FrameTimes standing(zanfer::gui::UploaderApp& app, bool scroll) {
    ImGuiIO& io = ImGui::GetIO();
    FrameTimes times;
    zanfer::gui::FrameInput input;
    for (int i = 0; i < STANDING_FRAMES; ++i) {
        io.MousePos = ImVec2(550.0F, 500.0F);
        io.MouseWheel = scroll ? -5.0F : 0.0F;
        times.ms.push_back(one_frame(app, input));
    }
    io.MouseWheel = 0.0F;
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::stoul(argv[1]) : 250'000;
    const bool paste = argc > 2 && std::strcmp(argv[2], "paste") == 0;

    std::vector<std::filesystem::path> paths;
    paths.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        paths.emplace_back("/nonexistent/zanfer-long-drop/photo-" + std::to_string(i) + ".jpg");
    }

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
    // Nothing listens there: the upload limit's job fails at once, and no upload gets as far as connecting.
    zanfer::gui::UploaderApp app(runtime.handle(), std::move(tx), std::move(rx), zanfer::Settings{"127.0.0.1:1", ""},
                                 zanfer::gui::RepaintHandle([&wakeup] { wakeup.wake(); }),
                                 [](const zanfer::Settings&) -> std::optional<std::string> { return std::nullopt; });
    zanfer::gui::FrameInput input;
    if (paste) {
        app.use_clipboard_reader([&paths](std::uint64_t) {
            zanfer::platform::Paste taken;
            taken.files = paths;
            return taken;
        });
    } else {
        input.dropped_files = paths;
    }

    const auto start = Clock::now();
    if (paste) {
        app.paste_clipboard();  // as Ctrl+V does
    }
    FrameTimes times;
    std::optional<double> rows_seconds;
    for (;;) {
        const auto frame_start = Clock::now();
        times.ms.push_back(one_frame(app, input));
        const auto now = Clock::now();
        if (!rows_seconds && app.state().uploads.size() == count) {
            rows_seconds = std::chrono::duration<double>(now - start).count();
        }
        if ((rows_seconds && all_ended(app)) || now - start > GIVE_UP) {
            break;
        }
        if (zanfer::gui::take_animation_request()) {
            std::this_thread::sleep_until(frame_start + REFRESH);
        } else {
            wakeup.wait_until(Clock::now() + IDLE_WAIT);
        }
    }
    if (std::getenv("LONG_DROP_TRACE") != nullptr) {
        for (std::size_t i = 0; i < times.ms.size(); ++i) {
            std::printf("frame %zu: %.1f ms\n", i, times.ms[i]);
        }
    }
    const double ended_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    runtime.handle().wait_idle();
    app.drain_events();

    const FrameTimes still = standing(app, false);
    const FrameTimes scrolled = standing(app, true);
    std::printf("%s of %zu names, 1100 x 640, headless, wall time per frame\n", paste ? "paste" : "drop", count);
    std::printf("until every row stands:     %.3f s\n", rows_seconds.value_or(-1.0));
    std::printf("until every upload ended:   %.3f s, %zu frames\n", ended_seconds, times.ms.size());
    std::printf("frames meanwhile:           longest %.1f ms, median %.1f ms\n", times.longest(), times.median());
    std::printf("all rows standing, still:   longest %.1f ms, median %.1f ms\n", still.longest(), still.median());
    std::printf("all rows standing, scrolled: longest %.1f ms, median %.1f ms\n", scrolled.longest(),
                scrolled.median());
    std::printf("rows=%zu longest_frame_ms=%.1f peak_rss_kib=%ld\n", app.state().uploads.size(),
                std::max({times.longest(), still.longest(), scrolled.longest()}),
                zanfer::bench::process_status_kib("VmHWM"));
    ImGui::DestroyContext();
    return 0;
}
