/*
 * Draws small widgets through ImGui. The two animated ones raise a shared flag each time they are
 * drawn, and take_animation_request reads and clears it.
 */
#include "gui/widgets.h"

#include <atomic>
#include <string>

#include "imgui.h"

namespace zanfer::gui {
namespace {
std::atomic<bool> animation_requested{false};
}  // namespace

void request_animation_frame() { animation_requested.store(true, std::memory_order_relaxed); }

// One atomic exchange, so a request raised between a separate read and clear cannot be lost.
bool take_animation_request() { return animation_requested.exchange(false, std::memory_order_relaxed); }

bool hyperlink(std::string_view text, std::string_view /*url*/) {
    const std::string label(text);
    return ImGui::SmallButton(label.c_str());
}

void spinner() {
    request_animation_frame();
    ImGui::TextUnformatted("...");
}

void animated_progress_bar(float fraction, std::string_view text, float width) {
    request_animation_frame();
    const std::string overlay(text);
    ImGui::ProgressBar(fraction, ImVec2(width, 0), overlay.c_str());
}

}  // namespace zanfer::gui
