// Drives Dear ImGui headless for the window tests: a context with no renderer, run frame by frame, whose items
// are learnt through ImGui's item hooks so a test can find one by its label, click it and type into it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/shell/item_hooks.h"
#include "imgui.h"

namespace zanfer::test_support {

// One item drawn in a frame: its id, its box on screen and its label as ImGui got it (with any "##" suffix).
struct DrawnItem {
    ImGuiID id = 0;
    ImVec2 min;
    ImVec2 max;
    std::string label;
    int status_flags = 0;
    bool has_info = false;  // the widget reported a label (plain text and decorations do not)
};

class UiDriver : private gui::ItemHookListener {
  public:
    using Body = std::function<void()>;

    // Makes and owns a current ImGui context: 1100 × 640 display, default font atlas built, no ini file, item
    // hooks on. One driver at a time. With `shared_atlas`, the context draws with that atlas (as the window's
    // does with the fonts baked while it opened) instead of one of its own.
    explicit UiDriver(ImFontAtlas* shared_atlas = nullptr);
    ~UiDriver() override;
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    ImGuiContext* context() const { return context_; }

    // One frame: NewFrame, `body`, Render. The items `body` drew become the last frame's items.
    void frame(const Body& body);
    // Runs `count` frames of `body`.
    void frames(int count, const Body& body);
    // Runs frames until `done` holds; false when it has not after a generous while. Jobs answer on other
    // threads, so frames go on until their events have been applied; the deadline only ends a broken run.
    bool frames_until(const std::function<bool()>& done, const Body& body);

    // Clicks the `index`-th item (in drawing order) whose label matches: the text before "##" (or "###"), or
    // the whole label when `label` itself holds "##". Moves the mouse there, presses and releases across frames;
    // the click takes effect in the release frame. When the last frame drew no such item, one more frame is run
    // to look again (a window that appears lays its items out in a hidden first frame); false if still none.
    bool click(std::string_view label, const Body& body, std::size_t index = 0);
    // The same with the right button, which opens an item's context menu.
    bool right_click(std::string_view label, const Body& body, std::size_t index = 0);
    // Clicks an item known by its id (e.g. a window's close button, which reports no label).
    bool click_id(ImGuiID id, const Body& body);
    // Clicks the title-bar close button of the window with this title (its name, "##" part included).
    bool close_window(std::string_view title, const Body& body);

    // Clicks a text field, moves the cursor to the end of its text and types `text` (UTF-8). The field stays
    // active. False when no such field is drawn.
    bool type_into(std::string_view label, std::string_view text, const Body& body, std::size_t index = 0);
    // Presses and releases one key, with Ctrl or Shift held when asked.
    void press_key(ImGuiKey key, const Body& body, bool ctrl = false, bool shift = false);
    // The same for a capital letter's key, which ImGui's key map may not name (O).
    void press_letter(char letter, const Body& body, bool ctrl = false);

    // Whether an item with this label was drawn in the last frame (widgets that report a label only).
    bool seen(std::string_view label) const { return find(label).has_value(); }
    // How many such items the last frame drew.
    std::size_t count(std::string_view label) const;
    // The `index`-th such item of the last frame.
    std::optional<DrawnItem> find(std::string_view label, std::size_t index = 0) const;
    // Every item of the last frame, in drawing order.
    const std::vector<DrawnItem>& items() const { return last_items_; }

    // Where the mouse is left between frames; tests that need it elsewhere (e.g. off every window) set it.
    void move_mouse(ImVec2 position);

  private:
    void item_added(ImGuiID id, ImVec2 min, ImVec2 max) override;
    void item_info(ImGuiID id, const char* label, int status_flags) override;
    std::optional<DrawnItem> find_id(ImGuiID id) const;
    bool press_and_release(ImGuiID id, const Body& body, float x_fraction, int button = 0);
    void press_index(int index, const Body& body, bool ctrl, bool shift);

    ImGuiContext* context_ = nullptr;
    std::vector<DrawnItem> items_;       // being drawn
    std::vector<DrawnItem> last_items_;  // drawn by the last finished frame
};

// The text of a label before "##"; a label with "###" shows the text before it too.
std::string_view visible_label(std::string_view label);

}  // namespace zanfer::test_support
