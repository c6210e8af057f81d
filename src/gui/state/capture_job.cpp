#include <exception>
#include <utility>

#include "gui/state/capture_flow.h"

namespace zanfer::gui {

void spawn_capture_job(const RuntimeHandle& runtime, const Sender<TaskEvent>& tx, const RepaintHandle& repaint,
                       ScreenCapturer capture, platform::CaptureMode mode, const platform::CaptureOptions& options) {
    // No service is asked: what it reports is the user's own action, whatever the settings are by then.
    auto job = [tx, repaint, capture = std::move(capture), mode, options] {
        platform::Capture taken;
        try {
            taken = capture(mode, options);
        } catch (const std::exception& error) {
            taken = platform::capture_failure(platform::CaptureFailure::failed, error.what());
        } catch (...) {
            taken = platform::capture_failure(platform::CaptureFailure::failed, "internal error in a background job");
        }
        tx.send(ScreenshotTaken{std::move(taken), options.max_bytes});
        repaint.request_repaint();
    };
    if (!runtime.spawn(job)) {
        tx.send(ScreenshotTaken{
            platform::capture_failure(platform::CaptureFailure::failed, "could not start a background job"),
            options.max_bytes});
        repaint.request_repaint();
    }
}

}  // namespace zanfer::gui
