// What the window's screenshot does to the state: the click asks for the window to leave the screen, the run loop
// says once it has (window_hidden), the job's answer brings it back with the picture's row or a status line.
#include <memory>
#include <string>
#include <utility>

#include "gui/state/capture_flow.h"
#include "gui/state/state_text.h"
#include "gui/state/uploader_app.h"

namespace zanfer::gui {
namespace {

std::string not_taken_message(const platform::Capture& capture) {
    switch (capture.failure) {
        case platform::CaptureFailure::cancelled:
            return std::string(CAPTURE_CANCELLED_MESSAGE);
        case platform::CaptureFailure::refused:
            return std::string(CAPTURE_REFUSED_MESSAGE);
        case platform::CaptureFailure::no_portal:
            return std::string(NO_SCREENSHOT_PORTAL_MESSAGE);
        case platform::CaptureFailure::no_screen:
            return std::string(NO_SCREEN_MESSAGE);
        case platform::CaptureFailure::none:
        case platform::CaptureFailure::too_large:
        case platform::CaptureFailure::failed:
            break;
    }
    return std::string(CAPTURE_FAILED_PREFIX) + capture.message;
}

}  // namespace

void UploaderApp::take_screenshot() {
    // One at a time; and nothing is taken for a service that is not set.
    if (capture_phase_ != CapturePhase::idle || !require_domain()) {
        return;
    }
    capture_phase_ = CapturePhase::hiding;
}

void UploaderApp::window_hidden() {
    if (capture_phase_ != CapturePhase::hiding) {
        return;
    }
    capture_phase_ = CapturePhase::capturing;
    platform::CaptureOptions options;
    options.settle = CAPTURE_SETTLE;
    // A portal's picture is held to the account's limit, known or not, as a pasted image is.
    options.max_bytes = state_.upload_limit.value_or(platform::DEFAULT_PASTE_CAP);
    spawn_capture_job(runtime_, tx_, repaint_, screen_capturer_, platform::CaptureMode::region, options);
}

void UploaderApp::take_capture(ScreenshotTaken& taken) {
    capture_phase_ = CapturePhase::idle;
    platform::Capture& capture = taken.capture;
    if (capture.failure == platform::CaptureFailure::too_large) {
        // Refused as a dropped file of its size would be: a row with the limit.
        state_.tab = Tab::Upload;
        state_.uploads.push_front(
            std::make_shared<UploadEntry>(std::move(capture.name), size_limit_message(taken.cap)));
        return;
    }
    if (!capture.ok()) {
        if (capture.failure == platform::CaptureFailure::cancelled) {
            show_status(not_taken_message(capture));
        } else {
            show_failure(not_taken_message(capture), api::FailureCause::None);
        }
        return;
    }
    state_.tab = Tab::Upload;
    const std::filesystem::path path = capture.file->path();
    start_uploads({path}, std::move(capture.file));
}

}  // namespace zanfer::gui
