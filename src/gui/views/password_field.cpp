#include "gui/views/password_field.h"

#include <utility>

#include "gui/fonts/glyph_coverage.h"
#include "gui/views/view_text.h"
#include "imgui.h"
#include "imgui_stdlib.h"

namespace zanfer::gui {
namespace {

// Set while a frame is drawn, taken by the loop after it: only the GUI thread touches it.
bool secret_field_focused = false;

constexpr ImWchar STAR = '*';
constexpr ImWchar BULLET = 0x2022;  // •

int printable_ascii_only(ImGuiInputTextCallbackData* data) {
    return data->EventChar < 0x20 || data->EventChar > 0x7E ? 1 : 0;
}

// IMGUI_186: ImGui masks a password with the font's "*" glyph, looked up while the field is drawn. For that call
// only, "*" is pointed at the bullet's glyph, then given back its own.
class StarDrawnAsBullet {
  public:
    StarDrawnAsBullet() : font_(ImGui::GetFont()) {
        if (font_ == nullptr || font_->FindGlyphNoFallback(BULLET) == nullptr ||
            font_->IndexLookup.Size <= static_cast<int>(STAR) || font_->IndexAdvanceX.Size <= static_cast<int>(STAR)) {
            font_ = nullptr;
            return;
        }
        saved_index_ = font_->IndexLookup[STAR];
        saved_advance_ = font_->IndexAdvanceX[STAR];
        font_->AddRemapChar(STAR, BULLET);
    }
    ~StarDrawnAsBullet() {
        if (font_ != nullptr) {
            font_->IndexLookup[STAR] = saved_index_;
            font_->IndexAdvanceX[STAR] = saved_advance_;
        }
    }
    StarDrawnAsBullet(const StarDrawnAsBullet&) = delete;
    StarDrawnAsBullet& operator=(const StarDrawnAsBullet&) = delete;

  private:
    ImFont* font_;
    ImWchar saved_index_ = 0;
    float saved_advance_ = 0.0F;
};

}  // namespace

bool password_field(const char* id, const char* hint, std::string& text) {
    note_text("•");
    note_text(hint);
    bool changed = false;
    {
        const StarDrawnAsBullet bullets;
        changed = ImGui::InputTextWithHint(id, hint, &text,
                                           ImGuiInputTextFlags_Password | ImGuiInputTextFlags_CallbackCharFilter,
                                           printable_ascii_only);
    }
    secret_field_focused = ImGui::IsItemActive() || secret_field_focused;
    changed = keep_printable_ascii(text) || changed;
    return changed;
}

bool take_secret_field_focus() { return std::exchange(secret_field_focused, false); }

}  // namespace zanfer::gui
