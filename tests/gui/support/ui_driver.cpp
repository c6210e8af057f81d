#include "gui/support/ui_driver.h"

#include <cfloat>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include "gui/views/keyboard.h"
#include "imgui_internal.h"

namespace zanfer::test_support {
namespace {

constexpr float FRAME_SECONDS = 1.0F / 60.0F;
// Longer than ImGui's double-click time, so two clicks in a row never count as a double click.
constexpr float PAUSE_SECONDS = 0.5F;

bool matches(const DrawnItem& item, std::string_view label) {
    if (!item.has_info) {
        return false;
    }
    if (label.find("##") != std::string_view::npos) {
        return item.label == label;
    }
    return visible_label(item.label) == label;
}

// A point inside the item: its vertical centre, `x_fraction` of the way across.
ImVec2 aim(const DrawnItem& item, float x_fraction) {
    return {item.min.x + (item.max.x - item.min.x) * x_fraction, (item.min.y + item.max.y) / 2.0F};
}

}  // namespace

std::string_view visible_label(std::string_view label) {
    const auto hidden = label.find("##");
    return hidden == std::string_view::npos ? label : label.substr(0, hidden);
}

UiDriver::UiDriver(ImFontAtlas* shared_atlas) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext(shared_atlas);
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = ImVec2(1100.0F, 640.0F);
    io.DeltaTime = FRAME_SECONDS;
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    // IMGUI_186: ImGui reads keys through a map into KeysDown[]: the driver's own key indices are ImGui's key values,
    // but a letter's is its capital's code, as Windows' virtual keys are, so that the letters the map does not name
    // (Ctrl+O's) follow A as they do in both backends.
    for (int key = 0; key < ImGuiKey_COUNT; ++key) {
        io.KeyMap[key] = key;
    }
    for (const auto& [key, letter] :
         {std::pair{ImGuiKey_A, 'A'}, std::pair{ImGuiKey_C, 'C'}, std::pair{ImGuiKey_V, 'V'},
          std::pair{ImGuiKey_X, 'X'}, std::pair{ImGuiKey_Y, 'Y'}, std::pair{ImGuiKey_Z, 'Z'}}) {
        io.KeyMap[key] = letter;
    }
    // The keyboard as the window has it.
    gui::use_keyboard_navigation(io);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    gui::set_item_hook_listener(this);
}

UiDriver::~UiDriver() {
    ImGui::SetCurrentContext(context_);
    gui::set_item_hook_listener(nullptr);
    ImGui::DestroyContext(context_);
}

void UiDriver::frame(const Body& body) {
    ImGui::SetCurrentContext(context_);
    items_.clear();
    ImGui::NewFrame();
    if (body) {
        body();
    }
    ImGui::Render();
    last_items_ = std::move(items_);
    items_.clear();
    ImGui::GetIO().DeltaTime = FRAME_SECONDS;
}

bool UiDriver::frames_until(const std::function<bool()>& done, const Body& body) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame(body);
    }
    return true;
}

void UiDriver::frames(int count, const Body& body) {
    for (int i = 0; i < count; ++i) {
        frame(body);
    }
}

bool UiDriver::click(std::string_view label, const Body& body, std::size_t index) {
    auto item = find(label, index);
    if (!item) {
        // A window that appears for the first time lays its items out in a hidden frame and may clip some.
        frame(body);
        item = find(label, index);
    }
    if (!item) {
        return false;
    }
    return press_and_release(item->id, body, 0.5F);
}

bool UiDriver::right_click(std::string_view label, const Body& body, std::size_t index) {
    const auto item = find(label, index);
    if (!item) {
        return false;
    }
    return press_and_release(item->id, body, 0.5F, 1);
}

bool UiDriver::click_id(ImGuiID id, const Body& body) {
    if (!find_id(id)) {
        return false;
    }
    return press_and_release(id, body, 0.5F);
}

bool UiDriver::close_window(std::string_view title, const Body& body) {
    ImGui::SetCurrentContext(context_);
    const std::string name(title);
    const ImGuiWindow* window = ImGui::FindWindowByName(name.c_str());
    if (window == nullptr || !window->WasActive) {
        return false;
    }
    // The id ImGui gives the title bar's close button. Aim right of its centre: in a narrow window the collapse
    // button's box overlaps the close button's left half.
    const ImGuiID id = ImHashStr("#CLOSE", 0, window->ID);
    if (!find_id(id)) {
        return false;
    }
    return press_and_release(id, body, 0.75F);
}

bool UiDriver::type_into(std::string_view label, std::string_view text, const Body& body, std::size_t index) {
    if (!click(label, body, index)) {
        return false;
    }
    press_key(ImGuiKey_End, body);
    const std::string characters(text);
    ImGui::GetIO().AddInputCharactersUTF8(characters.c_str());
    frame(body);
    return true;
}

void UiDriver::press_key(ImGuiKey key, const Body& body, bool ctrl, bool shift) {
    press_index(ImGui::GetIO().KeyMap[key], body, ctrl, shift);
}

void UiDriver::press_letter(char letter, const Body& body, bool ctrl) {
    press_index(ImGui::GetIO().KeyMap[ImGuiKey_A] + (letter - 'A'), body, ctrl, false);
}

void UiDriver::press_index(int index, const Body& body, bool ctrl, bool shift) {
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeysDown[index] = true;
    frame(body);
    io.KeysDown[index] = false;
    frame(body);
    io.KeyCtrl = false;
    io.KeyShift = false;
}

std::size_t UiDriver::count(std::string_view label) const {
    std::size_t n = 0;
    for (const auto& item : last_items_) {
        n += matches(item, label) ? 1U : 0U;
    }
    return n;
}

std::optional<DrawnItem> UiDriver::find(std::string_view label, std::size_t index) const {
    for (const auto& item : last_items_) {
        if (matches(item, label)) {
            if (index == 0) {
                return item;
            }
            --index;
        }
    }
    return std::nullopt;
}

void UiDriver::move_mouse(ImVec2 position) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().MousePos = position;
}

void UiDriver::item_added(ImGuiID id, ImVec2 min, ImVec2 max) {
    DrawnItem item;
    item.id = id;
    item.min = min;
    item.max = max;
    items_.push_back(std::move(item));
}

void UiDriver::item_info(ImGuiID id, const char* label, int status_flags) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->id == id) {
            it->label = label;
            it->status_flags = status_flags;
            it->has_info = true;
            return;
        }
    }
}

std::optional<DrawnItem> UiDriver::find_id(ImGuiID id) const {
    for (const auto& item : last_items_) {
        if (item.id == id) {
            return item;
        }
    }
    return std::nullopt;
}

bool UiDriver::press_and_release(ImGuiID id, const Body& body, float x_fraction, int button) {
    ImGuiIO& io = ImGui::GetIO();
    // Hover first: ImGui decides which window is under the mouse at the start of a frame. A window that is
    // still settling (auto-sized, centred) may move its items, so follow the item until it stays put.
    io.DeltaTime = PAUSE_SECONDS;
    auto item = find_id(id);
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (!item) {
            return false;
        }
        const ImVec2 target = aim(*item, x_fraction);
        const bool settled = attempt > 0 && target.x == io.MousePos.x && target.y == io.MousePos.y;
        if (settled) {
            break;
        }
        io.MousePos = target;
        frame(body);
        item = find_id(id);
    }
    if (!item) {
        return false;
    }
    io.MouseDown[button] = true;
    frame(body);
    io.MouseDown[button] = false;
    frame(body);
    return true;
}

}  // namespace zanfer::test_support
