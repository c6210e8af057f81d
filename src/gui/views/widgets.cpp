#include "gui/views/widgets.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "gui/fonts/glyph_coverage.h"
#include "gui/fonts/points.h"
#include "gui/fonts/text_styles.h"
#include "gui/views/button_arrival.h"
#include "imgui.h"
#include "imgui_internal.h"

namespace zanfer::gui {
namespace {

// Atomic, so a request may come from another thread than the one that takes it. Relaxed order is
// enough because the flag guards no other data.
std::atomic<bool> animation_requested{false};

// IMGUI_186: the style has no link colour; this light blue reads as a link on the dark and the light theme.
constexpr int LINK_RED = 90;
constexpr int LINK_GREEN = 170;
constexpr int LINK_BLUE = 255;

constexpr float SPINNER_TURNS_PER_SECOND = 0.8F;
// Three quarters of a circle; the gap makes the turning visible.
constexpr float SPINNER_ARC = 1.5F * std::numbers::pi_v<float>;
constexpr float HIGHLIGHT_SECONDS_PER_PASS = 1.4F;

// A button's last sighting, kept in ImGui's memory of the window under keys made from the place's id. The time is
// kept as two floats, since ImGui's memory holds no double and a float alone loses the milliseconds within a day.
class SightingMemory {
  public:
    explicit SightingMemory(ImGuiID place) : place_(place), storage_(ImGui::GetStateStorage()) {}

    std::optional<ButtonSighting> get() const {
        if (storage_->GetInt(key(FRAME), -1) < 0) {
            return std::nullopt;
        }
        return ButtonSighting{static_cast<std::uint32_t>(storage_->GetInt(key(WHICH))), storage_->GetFloat(key(X)),
                              storage_->GetFloat(key(Y)), storage_->GetInt(key(FRAME)),
                              static_cast<double>(storage_->GetFloat(key(SINCE_HIGH))) +
                                  static_cast<double>(storage_->GetFloat(key(SINCE_LOW)))};
    }
    void set(const ButtonSighting& sighting) const {
        storage_->SetInt(key(WHICH), static_cast<int>(sighting.which));
        storage_->SetFloat(key(X), sighting.x);
        storage_->SetFloat(key(Y), sighting.y);
        storage_->SetInt(key(FRAME), sighting.frame);
        const auto high = static_cast<float>(sighting.since);
        storage_->SetFloat(key(SINCE_HIGH), high);
        storage_->SetFloat(key(SINCE_LOW), static_cast<float>(sighting.since - static_cast<double>(high)));
    }

  private:
    enum Part : int { WHICH, X, Y, FRAME, SINCE_HIGH, SINCE_LOW };
    ImGuiID key(Part part) const { return ImHashData(&part, sizeof(part), place_); }

    ImGuiID place_;
    ImGuiStorage* storage_;
};

}  // namespace

void request_animation_frame() { animation_requested.store(true, std::memory_order_relaxed); }

// Reading and clearing are one step, so a request made at the same moment is either returned now
// or kept for the next call. Several requests before a call count as one.
bool take_animation_request() { return animation_requested.exchange(false, std::memory_order_relaxed); }

bool hyperlink(std::string_view text) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return false;
    }
    note_text(text);
    ImGuiContext& g = *ImGui::GetCurrentContext();
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // The whole text is shown: a URL may well hold "##", which must not cut it short.
    const ImGuiID id = window->GetID(begin, end);
    const ImVec2 size = ImGui::CalcTextSize(begin, end, false);
    const ImRect box(window->DC.CursorPos, window->DC.CursorPos + size);
    ImGui::ItemSize(size, 0.0F);
    if (!ImGui::ItemAdd(box, id)) {
        return false;
    }
    bool hovered = false;
    bool held = false;
    const bool clicked = ImGui::ButtonBehavior(box, id, &hovered, &held);

    const ImU32 colour = ImGui::GetColorU32(rgb(LINK_RED, LINK_GREEN, LINK_BLUE));
    window->DrawList->AddText(box.Min, colour, begin, end);
    if (hovered) {
        const float thickness = points(1.0F);
        window->DrawList->AddRectFilled(ImVec2(box.Min.x, box.Max.y - thickness), box.Max, colour);
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    }
    const std::string label(text);
    IMGUI_TEST_ENGINE_ITEM_INFO(id, label.c_str(), g.LastItemData.StatusFlags);
    return clicked;
}

void spinner() {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) {
        return;
    }
    const float height = ImGui::GetTextLineHeight();
    const ImRect box(window->DC.CursorPos, window->DC.CursorPos + ImVec2(height, height));
    ImGui::ItemSize(box.GetSize(), 0.0F);
    if (!ImGui::ItemAdd(box, 0)) {
        return;  // scrolled away: no reason to keep the window drawing
    }
    request_animation_frame();

    // With a 16 pixel line and one pixel per point, the thickness is 2 and the radius 6, so the
    // stroke's outer edge at 7 stays inside the box's half height of 8.
    const float thickness = std::max(points(1.5F), height / 8.0F);
    const float radius = height / 2.0F - thickness;
    // The whole turns are dropped in double precision before the cast, so the motion stays smooth
    // however long the program runs. At 2 s, 1.6 turns leave 0.6.
    const auto turn =
        static_cast<float>(std::fmod(ImGui::GetTime() * static_cast<double>(SPINNER_TURNS_PER_SECOND), 1.0));
    const float start = turn * 2.0F * std::numbers::pi_v<float>;
    window->DrawList->PathArcTo(box.GetCenter(), radius, start, start + SPINNER_ARC, 24);
    window->DrawList->PathStroke(ImGui::GetColorU32(ImGuiCol_Text), ImDrawFlags_None, thickness);
}

void animated_progress_bar(float fraction, std::string_view text, float width) {
    const std::string overlay(text);
    note_text(overlay);
    ImGui::ProgressBar(fraction, ImVec2(width, 0.0F), overlay.c_str());
    // A bar out of view asks for no frames, so it does not keep the window drawing.
    if (!ImGui::IsItemVisible()) {
        return;
    }
    request_animation_frame();

    // A soft light band sweeps across the filled part, so a bar that waits (the server's final processing, a
    // slow link) still shows that something is under way.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImRect frame(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    const ImRect inner(frame.Min + ImVec2(style.FrameBorderSize, style.FrameBorderSize),
                       frame.Max - ImVec2(style.FrameBorderSize, style.FrameBorderSize));
    const float filled = inner.GetWidth() * std::clamp(fraction, 0.0F, 1.0F);
    // Under one pixel of fill there is nothing to light. The frame was already requested above, so
    // an empty bar still gets redrawn as its progress grows.
    if (filled < 1.0F) {
        return;
    }
    const float band = std::max(inner.GetHeight() * 2.0F, points(24.0F));
    const auto pass =
        static_cast<float>(std::fmod(ImGui::GetTime() / static_cast<double>(HIGHLIGHT_SECONDS_PER_PASS), 1.0));
    // The band starts wholly left of the bar and ends just past the fill, so its jump back is
    // unseen. With 200 pixels filled and a band of 40, left runs from -40 through 80 at half a
    // pass to 200, relative to the bar.
    const float left = inner.Min.x - band + pass * (filled + band);
    const ImU32 clear = ImGui::GetColorU32(ImVec4(1.0F, 1.0F, 1.0F, 0.0F));
    const ImU32 light = ImGui::GetColorU32(ImVec4(1.0F, 1.0F, 1.0F, 0.22F));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // Keeps the band on the filled part. The last argument intersects with the current clip
    // rectangle, so a half-scrolled bar does not paint outside its list.
    draw->PushClipRect(inner.Min, ImVec2(inner.Min.x + filled, inner.Max.y), true);
    const float middle = left + band / 2.0F;
    // Colours run clockwise from the upper left corner: this half fades in towards the middle and
    // the next fades out, which gives the band soft edges on both sides.
    draw->AddRectFilledMultiColor(ImVec2(left, inner.Min.y), ImVec2(middle, inner.Max.y), clear, light, light, clear);
    draw->AddRectFilledMultiColor(ImVec2(middle, inner.Min.y), ImVec2(left + band, inner.Max.y), light, clear, clear,
                                  light);
    draw->PopClipRect();
}

bool small_button(const char* text) {
    note_text(text);
    return ImGui::SmallButton(text);
}

bool settled_small_button(const char* label, std::string_view place) {
    const SightingMemory memory(ImGui::GetID(place.data(), place.data() + place.size()));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const std::string_view shown(label);
    const ButtonSighting sighting = sight_button(memory.get(), ImHashStr(shown.data(), shown.size()), at.x, at.y,
                                                 ImGui::GetFrameCount(), ImGui::GetTime());
    memory.set(sighting);
    note_text(label);
    if (!ImGui::SmallButton(label)) {
        return false;
    }
    // ImGui's button takes a click when the button is released: a release in this frame means the pointer pressed
    // it, at the time ImGui noted for that press. Otherwise the keyboard did.
    const ImGuiIO& io = ImGui::GetIO();
    const std::optional<double> pointer_pressed_at = io.MouseReleased[ImGuiMouseButton_Left]
                                                         ? std::optional(io.MouseClickedTime[ImGuiMouseButton_Left])
                                                         : std::nullopt;
    return takes_press(sighting, pointer_pressed_at, static_cast<double>(io.MouseDoubleClickTime));
}

}  // namespace zanfer::gui
