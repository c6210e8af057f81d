// `zanfer-uploader --capture[=screen|window|all]`: a screenshot uploaded through the console face, so that a key of
// the desktop (Print Screen) makes a link of it in one press.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/runtime.h"
#include "core/settings.h"
#include "platform/desktop/screen_capture.h"

namespace zanfer::console {

inline constexpr std::string_view CAPTURE_OPTION = "--capture";

// What a run says when nothing was captured.
inline constexpr std::string_view CAPTURE_CANCELLED = "Capture cancelled";
inline constexpr std::string_view CAPTURE_REFUSED = "The desktop refused to take the screenshot";
inline constexpr std::string_view NO_SCREENSHOT_PORTAL = "This desktop offers no screenshot portal";
inline constexpr std::string_view NO_SCREEN_TO_CAPTURE = "No screen to capture";
inline constexpr std::string_view CAPTURE_FAILED = "Capture failed: ";
inline constexpr std::string_view CAPTURE_TOO_LARGE = "Screenshot too large: ";

// What a command line of one of these words alone asks for: "--capture" (a region), "--capture=screen" (the
// monitor under the pointer), "--capture=window" (the active window), "--capture=all" (every monitor). Nothing
// for another command line; `known` false for "--capture=" with another word, which the run refuses. The entry point
// asks only when no file of that name exists.
struct CaptureRequest {
    platform::CaptureMode mode = platform::CaptureMode::region;
    bool known = true;
};
std::optional<CaptureRequest> capture_request(const std::vector<std::filesystem::path>& arguments);

// The line a run says for a capture that failed: one of the above; for a portal's picture over `cap` bytes
// CAPTURE_TOO_LARGE, its name and the cap ("Screenshot too large: screenshot-20250102-030405.png is over 1024 MB");
// otherwise CAPTURE_FAILED and the reason.
std::string capture_failure_line(const platform::Capture& capture, std::uint64_t cap);

// Takes the picture, then uploads it from its private temporary file (screenshot-YYYYMMDD-HHMMSS.png, removed
// afterwards, also when the run is interrupted) as `run` uploads a file named on the command line. No terminal
// window is opened for it: started from a desktop key, the run goes unseen and its summary becomes a notification.
// The exit status: 0 when the picture was uploaded (however it went), 1 when it was cancelled or could not be
// taken, which the run says, 2 for an unknown word after "--capture=".
int run_capture(const RuntimeHandle& runtime, const Settings& settings, const CaptureRequest& request);

}  // namespace zanfer::console
