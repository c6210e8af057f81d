// Asks font bytes whether they hold a glyph, with the same TrueType reader that bakes ImGui's atlas, so the answer
// is the atlas's own.
#pragma once

#include <memory>
#include <optional>
#include <span>

namespace zanfer::gui {

class FontProbe {
  public:
    // Nothing when the bytes are not a font the reader understands or hold no face `face`. The bytes must outlive
    // the probe.
    static std::optional<FontProbe> open(std::span<const unsigned char> data, int face);

    FontProbe(const FontProbe&) = delete;
    FontProbe& operator=(const FontProbe&) = delete;
    FontProbe(FontProbe&& other) noexcept;
    FontProbe& operator=(FontProbe&& other) noexcept;
    ~FontProbe();

    bool has_glyph(char32_t character) const;

  private:
    struct Info;
    explicit FontProbe(std::unique_ptr<Info> info);
    std::unique_ptr<Info> info_;
};

}  // namespace zanfer::gui
