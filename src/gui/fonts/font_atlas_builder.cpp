/*
 * Builds ImGui's font atlas in stages that pass along one list of sources: open_sources parses the
 * fonts, choose_glyphs assigns characters, rasterize_all fills the glyphs not yet ready, pack
 * finds them room and place_glyphs copies and registers them. The glyphs live in one static cache
 * keyed by data address, face and size, so a later build finds them ready. prepare_glyphs fills a
 * separate set that adopt_glyphs merges in. The cache has no lock, so building, adopting and
 * clearing must not overlap.
 */
#include "gui/fonts/font_atlas_builder.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "imgui_internal.h"

// ImGui's own copies of stb_rect_pack and stb_truetype, compiled privately here as imgui_draw.cpp does: the rect
// packer must be the one ImFontAtlasBuildPackCustomRects expects, and stb_truetype uses it when it comes first.
#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include "imstb_rectpack.h"
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include "imstb_truetype.h"

namespace zanfer::gui {

// One rasterized glyph, as stb_truetype's packer would place it relative to the pen position.
struct CachedGlyph {
    // Pixels from the pen position to the bitmap's left edge; y0 is measured from the baseline and
    // is negative above it.
    int x0 = 0;
    int y0 = 0;
    int width = 0;
    int height = 0;
    float advance = 0;
    // One coverage byte per pixel, rows packed with no gap; empty for a blank glyph such as a
    // space.
    std::vector<unsigned char> pixels;
    // Tells a rasterized glyph from an entry the map has just created. Empty pixels cannot serve
    // for that, because a blank glyph has none either.
    bool ready = false;
};

// The glyphs of one font source at one size. Sources are known by their data's address, which load_fonts() keeps
// for the life of its font set and clears the cache with.
struct SourceGlyphs {
    const void* data = nullptr;
    int face = 0;
    float size = 0;
    // Inserting into an unordered_map leaves its elements where they are, so the pointers held by
    // Source and RasterJob survive later insertions.
    std::unordered_map<ImWchar, CachedGlyph> glyphs;
};

namespace {

// Boxed: a build holds pointers to the sources' glyphs while it adds sources.
std::vector<std::unique_ptr<SourceGlyphs>>& glyph_cache() {
    static std::vector<std::unique_ptr<SourceGlyphs>> cache;
    return cache;
}

SourceGlyphs& glyphs_of(const void* data, int face, float size) {
    std::vector<std::unique_ptr<SourceGlyphs>>& cache = glyph_cache();
    for (const std::unique_ptr<SourceGlyphs>& source : cache) {
        // The size is compared exactly, so prepared glyphs are found only if they were made with
        // the very float in SizePixels.
        if (source->data == data && source->face == face && source->size == size) {
            return *source;
        }
    }
    cache.push_back(std::make_unique<SourceGlyphs>(SourceGlyphs{data, face, size, {}}));
    return *cache.back();
}

// A positive size is the height from ascent to descent, a negative one the size of the em. In a
// font of 1000 units per em, -16 gives 16 / 1000 = 0.016 pixels per unit.
float scale_of(const stbtt_fontinfo& font, float size) {
    return size > 0 ? stbtt_ScaleForPixelHeight(&font, size) : stbtt_ScaleForMappingEmToPixels(&font, -size);
}

// What one source contributes to this build.
struct Source {
    stbtt_fontinfo font{};
    // Index into atlas.Fonts; -1 until open_sources finds the font, which makes the build fail if
    // it stays so.
    int destination = -1;
    float scale = 0;
    SourceGlyphs* cache = nullptr;
    // Runs parallel to glyphs: entry g of both is one character, and its rectangle is number
    // first_rect + g.
    std::vector<ImWchar> codepoints;
    std::vector<CachedGlyph*> glyphs;
    std::size_t first_rect = 0;
};

// Points into the vector of sources, which must not be resized until the jobs are done.
struct RasterJob {
    const Source* source;
    ImWchar codepoint;
    CachedGlyph* glyph;
};

void rasterize(const RasterJob& job) {
    const stbtt_fontinfo& font = job.source->font;
    const float scale = job.source->scale;
    const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(job.codepoint));
    int advance = 0;
    int left_bearing = 0;
    stbtt_GetGlyphHMetrics(&font, index, &advance, &left_bearing);
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetGlyphBitmapBox(&font, index, scale, scale, &x0, &y0, &x1, &y1);
    CachedGlyph& glyph = *job.glyph;
    glyph.x0 = x0;
    glyph.y0 = y0;
    // A box from (1, -12) to (9, 0) gives a bitmap 8 wide and 12 high, so 96 bytes of pixels.
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
    glyph.advance = scale * static_cast<float>(advance);
    glyph.pixels.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height), 0);
    // A blank glyph has nothing to draw, but still keeps its advance and becomes ready, so it is
    // not tried again.
    if (!glyph.pixels.empty()) {
        stbtt_MakeGlyphBitmap(&font, glyph.pixels.data(), glyph.width, glyph.height, glyph.width, scale, scale, index);
    }
    glyph.ready = true;
}

// A first bake rasterizes thousands of CJK outlines, which dominates the window's start-up: spread it over the
// cores. stb_truetype only reads the font data, and each job writes its own glyph.
void rasterize_all(const std::vector<RasterJob>& jobs) {
    constexpr std::size_t JOBS_PER_THREAD = 256;
    // At most four threads, and one for each full 256 jobs: 1000 jobs get 3 if the cores allow,
    // and fewer than 512 stay on the calling thread. hardware_concurrency may answer 0, hence the
    // lower bound of 1.
    const auto threads =
        std::min<std::size_t>({std::max(1U, std::thread::hardware_concurrency()), 4, jobs.size() / JOBS_PER_THREAD});
    if (threads <= 1) {
        for (const RasterJob& job : jobs) {
            rasterize(job);
        }
        return;
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment hands each index to one thread only, and threads that draw quick
        // glyphs simply take more of them.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            rasterize(jobs[i]);
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (std::size_t i = 1; i < threads; ++i) {
        helpers.emplace_back(work);
    }
    // The calling thread works too, which is why one helper fewer than `threads` is started.
    work();
    for (std::thread& helper : helpers) {
        // The helpers use `next` and `jobs` by reference, so they must end before this returns;
        // destroying a thread that was not joined would also end the program.
        helper.join();
    }
}

// The cache key holds neither oversampling nor multiplier, and rasterize applies neither. A single
// source that asks for them sends the whole atlas to ImGui's builder.
bool cacheable(const ImFontAtlas& atlas) {
    return std::all_of(atlas.ConfigData.begin(), atlas.ConfigData.end(), [](const ImFontConfig& config) {
        return config.OversampleH == 1 && config.OversampleV == 1 && config.RasterizerMultiply == 1.0F;
    });
}

// Ranges are pairs of first and last character, both included, ended by a zero.
const ImWchar* ranges_of(ImFontAtlas& atlas, const ImFontConfig& config) {
    return config.GlyphRanges != nullptr ? config.GlyphRanges : atlas.GetGlyphRangesDefault();
}

// Each source's font, destination and cached glyphs, and the highest character each destination asks for.
// Empty when a source's data is no font or its destination is not in the atlas.
std::vector<Source> open_sources(ImFontAtlas& atlas, std::vector<int>& highest) {
    // Sized once, so that entry i belongs to ConfigData[i] in every later stage and pointers to
    // entries stay good. An atlas without sources gives an empty list too, which build_atlas takes
    // as failure.
    std::vector<Source> sources(static_cast<std::size_t>(atlas.ConfigData.Size));
    highest.assign(static_cast<std::size_t>(atlas.Fonts.Size), 0);
    for (int i = 0; i < atlas.ConfigData.Size; ++i) {
        const ImFontConfig& config = atlas.ConfigData[i];
        Source& source = sources[static_cast<std::size_t>(i)];
        for (int font = 0; font < atlas.Fonts.Size; ++font) {
            if (atlas.Fonts[font] == config.DstFont) {
                source.destination = font;
            }
        }
        const auto* data = static_cast<const unsigned char*>(config.FontData);
        const int offset = stbtt_GetFontOffsetForIndex(data, config.FontNo);
        if (source.destination < 0 || offset < 0 || stbtt_InitFont(&source.font, data, offset) == 0) {
            return {};
        }
        source.scale = scale_of(source.font, config.SizePixels);
        source.cache = &glyphs_of(config.FontData, config.FontNo, config.SizePixels);
        int& font_highest = highest[static_cast<std::size_t>(source.destination)];
        for (const ImWchar* range = ranges_of(atlas, config); range[0] != 0 && range[1] != 0; range += 2) {
            // Sources merged into one font share this entry, so it covers the ranges of them all.
            font_highest = std::max(font_highest, static_cast<int>(range[1]));
        }
    }
    return sources;
}

// Gives each requested character to the first source of its font that has it; returns the glyphs to rasterize.
std::vector<RasterJob> choose_glyphs(ImFontAtlas& atlas, std::vector<Source>& sources,
                                     const std::vector<int>& highest) {
    std::vector<ImBitVector> taken(highest.size());
    for (std::size_t font = 0; font < highest.size(); ++font) {
        // One bit per character from 0 up to and including the highest: 0x30FF needs 0x3100 bits.
        taken[font].Create(highest[font] + 1);
    }
    std::vector<RasterJob> jobs;
    for (int i = 0; i < atlas.ConfigData.Size; ++i) {
        Source& source = sources[static_cast<std::size_t>(i)];
        ImBitVector& font_taken = taken[static_cast<std::size_t>(source.destination)];
        for (const ImWchar* range = ranges_of(atlas, atlas.ConfigData[i]); range[0] != 0 && range[1] != 0; range += 2) {
            for (ImWchar codepoint = range[0]; codepoint <= range[1]; ++codepoint) {
                const int bit = static_cast<int>(codepoint);
                // Glyph index 0 means the font lacks the character. Its bit stays clear, so a
                // later source merged into the same font can still supply it.
                if (font_taken.TestBit(bit) || stbtt_FindGlyphIndex(&source.font, bit) == 0) {
                    continue;
                }
                font_taken.SetBit(bit);
                CachedGlyph& glyph = source.cache->glyphs[codepoint];
                source.codepoints.push_back(codepoint);
                source.glyphs.push_back(&glyph);
                // A glyph kept from an earlier build needs no job, but is in the source's list all
                // the same and gets packed again.
                if (!glyph.ready) {
                    jobs.push_back({&source, codepoint, &glyph});
                }
            }
        }
    }
    return jobs;
}

// Packs ImGui's own rectangles (mouse cursors, lines) first, in the upper-left corner, then every glyph with
// ImGui's padding on its left and top; sets the texture's size and allocates it.
std::vector<stbrp_rect> pack(ImFontAtlas& atlas, std::vector<Source>& sources) {
    const int padding = atlas.TexGlyphPadding;
    std::vector<stbrp_rect> rects;
    int surface = 0;
    for (Source& source : sources) {
        source.first_rect = rects.size();
        for (const CachedGlyph* glyph : source.glyphs) {
            stbrp_rect rect{};
            // With a padding of 1, a glyph of 8 by 12 asks for 9 by 13.
            rect.w = static_cast<stbrp_coord>(glyph->width + padding);
            rect.h = static_cast<stbrp_coord>(glyph->height + padding);
            surface += rect.w * rect.h;
            rects.push_back(rect);
        }
    }
    const int surface_side = static_cast<int>(ImSqrt(static_cast<float>(surface))) + 1;
    atlas.TexHeight = 0;
    if (atlas.TexDesiredWidth > 0) {
        atlas.TexWidth = atlas.TexDesiredWidth;
    } else {
        // Takes the widest texture of which the estimated square side fills at least about 70
        // percent. A surface of 640000 has a side of 801, which is over 716 but under 1433, so the
        // width is 1024.
        atlas.TexWidth = surface_side >= 4096 * 7 / 10   ? 4096
                         : surface_side >= 2048 * 7 / 10 ? 2048
                         : surface_side >= 1024 * 7 / 10 ? 1024
                                                         : 512;
    }

    constexpr int TEX_HEIGHT_MAX = 1024 * 32;
    stbrp_context packer{};
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(atlas.TexWidth - padding));
    // The packer's area is smaller by the padding, so the right edge stays clear as well. The
    // nodes are its working memory and must live until packing ends.
    stbrp_init_target(&packer, atlas.TexWidth - padding, TEX_HEIGHT_MAX - padding, nodes.data(),
                      static_cast<int>(nodes.size()));
    // This raises TexHeight to cover ImGui's rectangles, so it was zeroed before, and the loop
    // below only extends it.
    ImFontAtlasBuildPackCustomRects(&atlas, &packer);
    if (!rects.empty()) {
        stbrp_pack_rects(&packer, rects.data(), static_cast<int>(rects.size()));
    }
    for (const stbrp_rect& rect : rects) {
        if (rect.was_packed != 0) {
            atlas.TexHeight = std::max(atlas.TexHeight, rect.y + rect.h);
        }
    }

    // A used height of 700 becomes 1024, or 701 when the atlas allows any height.
    atlas.TexHeight = (atlas.Flags & ImFontAtlasFlags_NoPowerOfTwoHeight) != 0 ? atlas.TexHeight + 1
                                                                               : ImUpperPowerOfTwo(atlas.TexHeight);
    atlas.TexUvScale = ImVec2(1.0F / static_cast<float>(atlas.TexWidth), 1.0F / static_cast<float>(atlas.TexHeight));
    const auto texture_size = static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight);
    // Taken from ImGui's allocator because the atlas owns the pixels and frees them through it.
    atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(texture_size));
    // Padding and gaps are never written later, so they must start out transparent.
    std::memset(atlas.TexPixelsAlpha8, 0, texture_size);
    return rects;
}

void copy_into_texture(ImFontAtlas& atlas, const CachedGlyph& glyph, int x, int y) {
    const auto stride = static_cast<std::size_t>(atlas.TexWidth);
    const auto width = static_cast<std::size_t>(glyph.width);
    for (std::size_t row = 0; row < static_cast<std::size_t>(glyph.height); ++row) {
        // The texture's rows are longer than the glyph's, so each is copied by itself: at x 10, y
        // 3 in a texture 512 wide, row 2 starts at 5 * 512 + 10 = 2570.
        std::memcpy(atlas.TexPixelsAlpha8 + (static_cast<std::size_t>(y) + row) * stride + static_cast<std::size_t>(x),
                    glyph.pixels.data() + row * width, width);
    }
}

// Each font's metrics from its first source, each glyph copied to its place and registered with its quad.
void place_glyphs(ImFontAtlas& atlas, const std::vector<Source>& sources, const std::vector<stbrp_rect>& rects) {
    const int padding = atlas.TexGlyphPadding;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        if (source.glyphs.empty()) {
            continue;
        }
        ImFontConfig& config = atlas.ConfigData[static_cast<int>(i)];
        ImFont* font = config.DstFont;
        const float font_scale = stbtt_ScaleForPixelHeight(&source.font, config.SizePixels);
        int ascent = 0;
        int descent = 0;
        int line_gap = 0;
        stbtt_GetFontVMetrics(&source.font, &ascent, &descent, &line_gap);
        // Must run before font->Ascent is read below, since it sets it. For a merged source it
        // leaves the first source's metrics, so all share one baseline. The added 1 rounds away
        // from zero: a scaled ascent of 14.2 becomes 15.
        ImFontAtlasBuildSetupFont(&atlas, font, &config,
                                  ImFloor(static_cast<float>(ascent) * font_scale + (ascent > 0 ? 1.0F : -1.0F)),
                                  ImFloor(static_cast<float>(descent) * font_scale + (descent > 0 ? 1.0F : -1.0F)));
        const float offset_x = config.GlyphOffset.x;
        // Moves glyph tops from baseline to line top: with an ascent of 15, a y0 of -12 becomes 3.
        const float offset_y = config.GlyphOffset.y + IM_ROUND(font->Ascent);
        const ImVec2 uv = atlas.TexUvScale;

        for (std::size_t g = 0; g < source.glyphs.size(); ++g) {
            const stbrp_rect& rect = rects[source.first_rect + g];
            // A glyph that found no room is left out of the font, and its rectangle holds no
            // usable position.
            if (rect.was_packed == 0) {
                continue;
            }
            const CachedGlyph& glyph = *source.glyphs[g];
            // Steps over the padding that pack included at the rectangle's left and top.
            const int x = rect.x + padding;
            const int y = rect.y + padding;
            copy_into_texture(atlas, glyph, x, y);
            const float x0 = static_cast<float>(glyph.x0) + offset_x;
            const float y0 = static_cast<float>(glyph.y0) + offset_y;
            font->AddGlyph(&config, source.codepoints[g], x0, y0, x0 + static_cast<float>(glyph.width),
                           y0 + static_cast<float>(glyph.height), static_cast<float>(x) * uv.x,
                           static_cast<float>(y) * uv.y, static_cast<float>(x + glyph.width) * uv.x,
                           static_cast<float>(y + glyph.height) * uv.y, glyph.advance);
        }
    }
}

// ImGui's stb_truetype builder (imgui_draw.cpp, ImFontAtlasBuildWithStbTruetype), step for step, with the
// rasterizing replaced by the cache.
bool build_atlas(ImFontAtlas* atlas) {
    if (!cacheable(*atlas)) {
        return ImFontAtlasGetBuilderForStbTruetype()->FontBuilder_Build(atlas);
    }
    // Registers ImGui's own rectangles, so it has to come before pack.
    ImFontAtlasBuildInit(atlas);
    atlas->TexID = nullptr;
    atlas->TexWidth = atlas->TexHeight = 0;
    atlas->TexUvScale = ImVec2(0.0F, 0.0F);
    atlas->TexUvWhitePixel = ImVec2(0.0F, 0.0F);
    // Frees the previous pixels; pack allocates new ones without looking at the old pointer.
    atlas->ClearTexData();

    std::vector<int> highest;
    std::vector<Source> sources = open_sources(*atlas, highest);
    if (sources.empty()) {
        return false;
    }
    // Every glyph has to be rasterized before pack, which reads its width and height.
    rasterize_all(choose_glyphs(*atlas, sources, highest));
    const std::vector<stbrp_rect> rects = pack(*atlas, sources);
    place_glyphs(*atlas, sources, rects);
    // Draws ImGui's own rectangles into the texture and builds the fonts' lookup tables, so it
    // needs the finished glyphs.
    ImFontAtlasBuildFinish(atlas);
    return true;
}

}  // namespace

const ImFontBuilderIO* caching_font_builder() {
    // Static because the atlas keeps only the pointer.
    static ImFontBuilderIO builder{build_atlas};
    return &builder;
}

void clear_glyph_cache() { glyph_cache().clear(); }

// Defined here, where SourceGlyphs is complete, because unique_ptr needs the full type to delete
// it.
PreparedGlyphs::PreparedGlyphs() = default;
PreparedGlyphs::PreparedGlyphs(PreparedGlyphs&&) noexcept = default;
PreparedGlyphs& PreparedGlyphs::operator=(PreparedGlyphs&&) noexcept = default;
PreparedGlyphs::~PreparedGlyphs() = default;

PreparedGlyphs prepare_glyphs(std::span<const unsigned char> data, int face, float size,
                              std::span<const ImWchar> codepoints) {
    PreparedGlyphs prepared;
    // Made before the font is opened, so data that is no font gives an empty set rather than a
    // null one.
    prepared.glyphs = std::make_unique<SourceGlyphs>(SourceGlyphs{data.data(), face, size, {}});
    Source source;
    const int offset = stbtt_GetFontOffsetForIndex(data.data(), face);
    if (offset < 0 || stbtt_InitFont(&source.font, data.data(), offset) == 0) {
        return prepared;
    }
    // The same scale as in open_sources, so prepared glyphs match those a build would make.
    source.scale = scale_of(source.font, size);
    for (const ImWchar codepoint : codepoints) {
        if (stbtt_FindGlyphIndex(&source.font, static_cast<int>(codepoint)) != 0) {
            rasterize({&source, codepoint, &prepared.glyphs->glyphs[codepoint]});
        }
    }
    return prepared;
}

void adopt_glyphs(PreparedGlyphs prepared) {
    // Null after the set was moved from or when it was default-constructed.
    if (!prepared.glyphs) {
        return;
    }
    const SourceGlyphs& from = *prepared.glyphs;
    SourceGlyphs& into = glyphs_of(from.data, from.face, from.size);
    for (auto& [codepoint, glyph] : prepared.glyphs->glyphs) {
        CachedGlyph& kept = into.glyphs[codepoint];
        // A glyph the cache already has stays; otherwise the pixels are moved in, not copied.
        if (!kept.ready) {
            kept = std::move(glyph);
        }
    }
}

}  // namespace zanfer::gui
