// The window's screenshot ("📷 スクリーンショット"): the window leaves the screen, a job takes the picture (the region
// overlay, the desktop's portal), and the window comes back with the picture's row. What the state keeps of one in
// progress, the job, and the status line's words for a picture not taken.
#pragma once

#include <chrono>
#include <functional>

#include "core/runtime.h"
#include "gui/shell/repaint_handle.h"
#include "gui/state/event_channel.h"
#include "gui/state/task_event.h"
#include "platform/desktop/screen_capture.h"

namespace zanfer::gui {

// Takes the picture (platform::capture_screen unless a test gives its own).
using ScreenCapturer = std::function<platform::Capture(platform::CaptureMode, const platform::CaptureOptions&)>;

enum class CapturePhase {
    idle,
    hiding,     // asked for: the window is to leave the screen before the job starts
    capturing,  // the job runs; the window stays off the screen until its ScreenshotTaken
};

// How long the window's leaving and the redraw of what it covered are given before the screen is read: a
// compositor fades a window out over some 200 ms.
inline constexpr std::chrono::milliseconds CAPTURE_SETTLE{300};

// The status line's words when no picture came.
inline constexpr std::string_view CAPTURE_CANCELLED_MESSAGE = "スクリーンショットをキャンセルしました";
inline constexpr std::string_view CAPTURE_REFUSED_MESSAGE = "デスクトップがスクリーンショットを拒否しました";
inline constexpr std::string_view NO_SCREENSHOT_PORTAL_MESSAGE =
    "このデスクトップにはスクリーンショットのポータルがありません";
inline constexpr std::string_view NO_SCREEN_MESSAGE = "撮影できる画面がありません";
inline constexpr std::string_view CAPTURE_FAILED_PREFIX = "スクリーンショットを撮れませんでした: ";

// Runs `capture` on the runtime with `mode` and `options`; sends one ScreenshotTaken.
void spawn_capture_job(const RuntimeHandle& runtime, const Sender<TaskEvent>& tx, const RepaintHandle& repaint,
                       ScreenCapturer capture, platform::CaptureMode mode, const platform::CaptureOptions& options);

}  // namespace zanfer::gui
