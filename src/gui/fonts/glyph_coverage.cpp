#include "gui/fonts/glyph_coverage.h"

#include <bitset>
#include <memory>
#include <utility>

#include "imgui.h"
#include "imgui_internal.h"

namespace zanfer::gui {

namespace {

constexpr std::size_t CHARACTER_COUNT = 0x110000;

struct Noted {
    // Characters already handed to the font set (or waiting for it): each is looked up once, so a character no
    // font has does not send the font set to the system's font matching every frame.
    std::bitset<CHARACTER_COUNT> seen;
    std::vector<char32_t> waiting;
};

Noted& noted() {
    // On the heap: 136 KiB is too much for a thread's stack if it ever were a local, and static storage of this
    // size is zero-filled pages the program would touch anyway.
    static const std::unique_ptr<Noted> state = std::make_unique<Noted>();
    return *state;
}

}  // namespace

void note_text(std::string_view utf8) {
    if (ImGui::GetCurrentContext() != nullptr) {
        note_text(utf8, ImGui::GetFont());
    }
}

void note_text(std::string_view utf8, const ImFont* font) {
    if (font == nullptr) {
        return;
    }
    const char* text = utf8.data();
    const char* const end = text + utf8.size();
    while (text < end) {
        // ASCII is baked into every size; control characters are never drawn.
        if (static_cast<unsigned char>(*text) < 0x80) {
            ++text;
            continue;
        }
        unsigned int character = 0;
        // The same decoding as ImGui's text drawing, so malformed bytes are noted as the U+FFFD it draws.
        text += ImTextCharFromUtf8(&character, text, end);
        if (character >= CHARACTER_COUNT || font->FindGlyphNoFallback(static_cast<ImWchar>(character)) != nullptr) {
            continue;
        }
        Noted& state = noted();
        if (!state.seen.test(character)) {
            state.seen.set(character);
            state.waiting.push_back(static_cast<char32_t>(character));
        }
    }
}

bool characters_noted() { return !noted().waiting.empty(); }

std::vector<char32_t> take_noted_characters() { return std::exchange(noted().waiting, {}); }

void reset_noted_characters() {
    Noted& state = noted();
    state.seen.reset();
    state.waiting.clear();
}

}  // namespace zanfer::gui
