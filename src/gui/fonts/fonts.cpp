#include "gui/fonts/fonts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "embedded/zanfer_japanese_font.h"
#include "embedded/zanfer_symbol_font.h"
#include "gui/fonts/font_atlas_builder.h"
#include "gui/fonts/font_candidates.h"
#include "gui/fonts/font_probe.h"
#include "gui/fonts/font_ranges.h"
#include "gui/fonts/glyph_coverage.h"
#include "imgui_internal.h"

namespace zanfer::gui {

namespace {

// The styles that own a font; Strong draws with Body's. Body is first: it becomes ImGui's default font.
constexpr std::array FONT_STYLES = {TextStyle::Body,      TextStyle::Heading, TextStyle::Small,
                                    TextStyle::Monospace, TextStyle::Overlay, TextStyle::Note};
constexpr std::size_t FONT_COUNT = FONT_STYLES.size();

std::optional<std::size_t> slot_of(TextStyle style) {
    for (std::size_t slot = 0; slot < FONT_COUNT; ++slot) {
        if (FONT_STYLES[slot] == style) {
            return slot;
        }
    }
    return std::nullopt;
}

// Font files mapped into memory, each once for the life of the process; the atlases point into them.
class FontFileCache {
  public:
    std::optional<FontBytes> read(const platform::FontFace& face) {
        const auto cached =
            std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.path == face.file; });
        if (cached != entries_.end()) {
            if (!FontProbe::open(cached->file.bytes(), face.face)) {
                return std::nullopt;
            }
            return cached->file.bytes();
        }
        std::optional<platform::MappedFile> file = open_font_file(face);
        if (!file) {
            return std::nullopt;
        }
        entries_.push_back({face.file, std::move(*file)});
        return entries_.back().file.bytes();
    }

    void release_pages() const {
        for (const Entry& entry : entries_) {
            entry.file.release_pages();
        }
    }

  private:
    struct Entry {
        std::filesystem::path path;
        platform::MappedFile file;
    };
    std::vector<Entry> entries_;
};

FontFileCache& file_cache() {
    static FontFileCache cache;
    return cache;
}

// A font face that glyphs may come from, merged into every size.
struct MergedFace {
    std::span<const unsigned char> data;
    int face = 0;
    FontProbe probe;
    std::optional<platform::FontFace> origin;  // the system file; none for the built-in fonts
};

// The common Japanese characters of ordinary text, rasterized on a thread of their own; `glyphs` may be read once
// `done` is set.
struct CommonBake {
    std::atomic<bool> done{false};
    PreparedGlyphs glyphs;
};

struct FontSet {
    ImFontAtlas* atlas = nullptr;     // holds the fonts; null when none were built
    ImGuiContext* context = nullptr;  // the context that uses them; null until one does
    ImGuiID shutdown_hook = 0;
    float scale = 1.0F;
    bool scale_changed = false;
    bool common_japanese = true;              // whether ordinary text holds the common Japanese characters
    bool common_pending = false;              // asked for and not yet built
    std::shared_ptr<CommonBake> common_bake;  // on its way; the set forgets it when it is replaced
    bool japanese = false;
    std::array<ImFont*, FONT_COUNT> fonts{};
    // The glyph ranges the atlas's configurations point at: they must live as long as the atlas may rebuild.
    std::array<std::vector<ImWchar>, FONT_COUNT> ranges;
    std::vector<char32_t> grown;    // characters added since load_fonts, sorted
    std::vector<MergedFace> faces;  // in merge order; ImGui's default font (no MergedFace) goes before the symbols
};

FontSet& font_set() {
    static FontSet set;
    return set;
}

// Only ordinary text shows file names and messages, so only its size holds the common Japanese characters (once
// they are asked for); the other sizes draw the window's own texts but the buttons' symbols, and grow when they
// draw anything else.
std::span<const ImWchar> base_ranges(const FontSet& set, std::size_t slot) {
    if (FONT_STYLES[slot] != TextStyle::Body) {
        return ui_ranges_below_symbols();
    }
    return set.common_japanese ? body_ranges() : ui_ranges();
}

float requested_scale = 1.0F;

void forget_font_set(ImGuiContext* context, ImGuiContextHook* /*hook*/) {
    if (font_set().context == context) {
        font_set() = FontSet{};
        clear_glyph_cache();
    }
}

ImFontConfig config_for(const FontSet& set, std::size_t slot) {
    ImFontConfig config;
    config.SizePixels = style_font_size(FONT_STYLES[slot]) * set.scale;
    config.GlyphRanges = set.ranges[slot].data();
    config.MergeMode = set.fonts[slot] != nullptr;
    config.DstFont = set.fonts[slot];
    return config;
}

void add_face(FontSet& set, std::size_t slot, const MergedFace& face, const char* name) {
    ImFontAtlas* atlas = set.atlas;
    ImFontConfig config = config_for(set, slot);
    // Kanji need no sub-pixel positions at these sizes, and horizontal oversampling would triple the baking time
    // and the atlas of thousands of glyphs.
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    config.EllipsisChar = 0x2026;
    // ImGui's configuration takes a mutable pointer but only reads through it.
    config.FontData = const_cast<unsigned char*>(face.data.data());  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    config.FontDataSize = static_cast<int>(face.data.size());
    config.FontNo = face.face;
    std::snprintf(std::data(config.Name), std::size(config.Name), "%s, %.0fpx", name,
                  static_cast<double>(config.SizePixels));
    // Handed over as owned so the atlas keeps the pointer instead of copying tens of megabytes for each size,
    // then marked as not owned so the atlas never frees what the file cache or the executable holds.
    config.FontDataOwnedByAtlas = true;
    set.fonts[slot] = atlas->AddFont(&config);
    atlas->ConfigData.back().FontDataOwnedByAtlas = false;
}

void add_default_face(FontSet& set, std::size_t slot) {
    ImFontConfig config = config_for(set, slot);
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    set.fonts[slot] = set.atlas->AddFontDefault(&config);
}

void add_grown(FontSet& set, char32_t character) {
    const auto at = std::lower_bound(set.grown.begin(), set.grown.end(), character);
    if (at == set.grown.end() || *at != character) {
        set.grown.insert(at, character);
    }
}

// The merged face of a system font, merged into every size the first time a character needs it.
const MergedFace* system_face(FontSet& set, const platform::FontFace& wanted) {
    for (const MergedFace& face : set.faces) {
        if (face.origin == wanted) {
            return &face;
        }
    }
    const std::optional<FontBytes> bytes = file_cache().read(wanted);
    if (!bytes) {
        return nullptr;
    }
    std::optional<FontProbe> probe = FontProbe::open(*bytes, wanted.face);
    if (!probe) {
        return nullptr;
    }
    set.faces.push_back({*bytes, wanted.face, std::move(*probe), wanted});
    const std::string name = wanted.file.filename().string();
    for (std::size_t slot = 0; slot < FONT_COUNT; ++slot) {
        add_face(set, slot, set.faces.back(), name.c_str());
    }
    return &set.faces.back();
}

// Asks the system for fonts for characters no merged face has. True when one was found for any.
bool add_system_fonts(FontSet& set, std::span<const char32_t> characters) {
    const std::vector<std::optional<platform::FontFace>> found = platform::fonts_for_characters(characters);
    bool added = false;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (!found[i]) {
            continue;
        }
        const MergedFace* face = system_face(set, *found[i]);
        if (face != nullptr && face->probe.has_glyph(characters[i])) {
            add_grown(set, characters[i]);
            added = true;
        }
    }
    return added;
}

void build(FontSet& set) {
    for (std::size_t slot = 0; slot < FONT_COUNT; ++slot) {
        set.ranges[slot] = ranges_with(base_ranges(set, slot), set.grown);
    }
    ImFontAtlas* atlas = set.atlas;
    for (ImFontConfig& config : atlas->ConfigData) {
        for (std::size_t slot = 0; slot < FONT_COUNT; ++slot) {
            if (config.DstFont == set.fonts[slot]) {
                config.GlyphRanges = set.ranges[slot].data();
                config.SizePixels = style_font_size(FONT_STYLES[slot]) * set.scale;
            }
        }
    }
    atlas->Build();
}

// A font built into the executable: the Japanese cut of the window's own texts or the symbols.
MergedFace built_in_face(std::span<const unsigned char> data) {
    std::optional<FontProbe> probe = FontProbe::open(data, 0);
    IM_ASSERT(probe && "a built-in font is a font");
    return {data, 0, std::move(*probe), std::nullopt};
}

// Fills `atlas` with the font set and builds it; needs no ImGui context.
void build_font_set(ImFontAtlas& atlas, std::span<const platform::FontFace> candidates, bool common_japanese) {
    IM_ASSERT(!atlas.Locked && "the font set is built between frames");
    FontSet& set = font_set();
    if (set.context != nullptr && ImGui::GetCurrentContext() == set.context) {
        ImGui::RemoveContextHook(set.context, set.shutdown_hook);
    }
    set = FontSet{};
    set.atlas = &atlas;
    set.scale = requested_scale;
    set.common_japanese = common_japanese;
    reset_noted_characters();
    atlas.Clear();
    clear_glyph_cache();
    // Rebuilds between frames rasterize only the glyphs they add.
    atlas.FontBuilderIO = caching_font_builder();
    for (std::size_t slot = 0; slot < FONT_COUNT; ++slot) {
        set.ranges[slot] = ranges_with(base_ranges(set, slot), {});
    }

    const std::optional<ChosenFont> chosen =
        choose_font(candidates, [](const platform::FontFace& face) { return file_cache().read(face); });
    if (chosen) {
        if (std::optional<FontProbe> probe = FontProbe::open(chosen->bytes, chosen->face.face)) {
            set.faces.push_back({chosen->bytes, chosen->face.face, std::move(*probe), chosen->face});
            set.japanese = true;
        }
    }
    const std::size_t built_in = set.faces.size();
    set.faces.push_back(built_in_face({&zanfer_japanese_font[0], zanfer_japanese_font_size}));
    set.faces.push_back(built_in_face({&zanfer_symbol_font[0], zanfer_symbol_font_size}));

    // In ImGui's merging the first face added wins a glyph: "jp", then the built-in cut of the window's own
    // texts (all they need where the system has no Japanese font), ImGui's default font, the symbols.
    for (std::size_t slot = 0; slot < FONT_COUNT; ++slot) {
        if (set.japanese) {
            add_face(set, slot, set.faces.front(), "jp");
        }
        add_face(set, slot, set.faces[built_in], "built-in Japanese");
        add_default_face(set, slot);
        add_face(set, slot, set.faces[built_in + 1], "symbols");
    }
    build(set);
}

}  // namespace

void load_fonts() {
    const std::vector<platform::FontFace> candidates = platform::japanese_font_candidates();
    load_fonts(candidates);
}

void use_font_set() {
    ImGuiContext* context = ImGui::GetCurrentContext();
    FontSet& set = font_set();
    IM_ASSERT(context != nullptr && set.atlas == ImGui::GetIO().Fonts && "the context draws with the set's atlas");
    set.context = context;
    ImGui::GetIO().FontDefault = set.fonts[0];

    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = forget_font_set;
    set.shutdown_hook = ImGui::AddContextHook(context, &hook);
}

std::unique_ptr<ImFontAtlas> build_font_atlas(CommonJapanese common) {
    auto atlas = std::make_unique<ImFontAtlas>();
    const std::vector<platform::FontFace> candidates = platform::japanese_font_candidates();
    build_font_set(*atlas, candidates, common == CommonJapanese::AtOnce);
    return atlas;
}

void load_fonts(std::span<const platform::FontFace> candidates) {
    if (ImGui::GetCurrentContext() == nullptr) {
        return;
    }
    build_font_set(*ImGui::GetIO().Fonts, candidates, true);
    use_font_set();
}

bool grow_fonts_if_needed() {
    FontSet& set = font_set();
    const bool common_ready = set.common_bake && set.common_bake->done.load();
    if (!characters_noted() && !set.scale_changed && !set.common_pending && !common_ready) {
        return false;
    }
    if (set.context == nullptr || set.context != ImGui::GetCurrentContext()) {
        // Texts drawn with fonts that load_fonts did not make (headless tests): nothing to grow into.
        (void)take_noted_characters();
        return false;
    }
    if (set.atlas->Locked) {
        return false;  // inside a frame; the characters wait for the next call
    }
    bool grow = std::exchange(set.scale_changed, false);
    grow = std::exchange(set.common_pending, false) || grow;
    if (common_ready) {
        adopt_glyphs(std::move(set.common_bake->glyphs));
        set.common_bake.reset();
        set.common_japanese = true;
        grow = true;
    }
    const std::vector<char32_t> noted = take_noted_characters();
    std::vector<char32_t> unknown;
    for (const char32_t character : noted) {
        const bool known = std::any_of(set.faces.begin(), set.faces.end(),
                                       [&](const MergedFace& face) { return face.probe.has_glyph(character); });
        if (known) {
            add_grown(set, character);
            grow = true;
        } else {
            unknown.push_back(character);
        }
    }
    if (!unknown.empty() && add_system_fonts(set, unknown)) {
        grow = true;
    }
    if (!grow) {
        return false;
    }
    build(set);
    return true;
}

void release_build_memory() {
    const FontSet& set = font_set();
    if (set.atlas == nullptr || set.context == nullptr || set.context != ImGui::GetCurrentContext() ||
        set.atlas->Locked || set.atlas->TexID == nullptr) {
        return;
    }
    if (set.atlas->TexPixelsAlpha8 == nullptr && set.atlas->TexPixelsRGBA32 == nullptr) {
        return;  // nothing was built since the last call
    }
    set.atlas->ClearTexData();
    file_cache().release_pages();
}

void add_common_japanese(std::function<void()> when_ready) {
    FontSet& set = font_set();
    if (set.atlas == nullptr || set.common_japanese || set.common_bake) {
        return;
    }
    if (set.japanese) {
        // Ordinary text's first source is the Japanese font, which has nearly every one of these characters: its
        // glyphs are rasterized here, and the rebuild only packs them.
        const MergedFace& face = set.faces.front();
        auto bake = std::make_shared<CommonBake>();
        try {
            std::thread([bake, data = face.data, number = face.face,
                         size = style_font_size(TextStyle::Body) * set.scale, when_ready = std::move(when_ready)] {
                bake->glyphs = prepare_glyphs(data, number, size, characters_of(body_ranges()));
                bake->done = true;
                if (when_ready) {
                    when_ready();
                }
            }).detach();
            set.common_bake = std::move(bake);
            return;
        } catch (const std::system_error&) {  // NOLINT(bugprone-empty-catch): the next growth rasterizes them
        }
    }
    set.common_japanese = true;
    set.common_pending = true;
}

void set_font_scale(float scale) {
    requested_scale = scale > 0.0F ? scale : 1.0F;
    FontSet& set = font_set();
    if (set.atlas != nullptr && set.scale != requested_scale) {
        set.scale = requested_scale;
        set.scale_changed = true;
    }
}

ImFont* loaded_font(TextStyle style) {
    const FontSet& set = font_set();
    const std::optional<std::size_t> slot = slot_of(style);
    if (set.context == nullptr || set.context != ImGui::GetCurrentContext() || !slot) {
        return nullptr;
    }
    return set.fonts[*slot];
}

bool japanese_font_loaded() {
    const FontSet& set = font_set();
    return set.context != nullptr && set.context == ImGui::GetCurrentContext() && set.japanese;
}

}  // namespace zanfer::gui
