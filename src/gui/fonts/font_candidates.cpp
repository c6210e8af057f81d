#include "gui/fonts/font_candidates.h"

#include <limits>

#include "gui/fonts/font_probe.h"

namespace zanfer::gui {

std::optional<ChosenFont> choose_font(std::span<const platform::FontFace> candidates, const FontFileReader& read) {
    for (const platform::FontFace& candidate : candidates) {
        if (const std::optional<FontBytes> bytes = read(candidate)) {
            return ChosenFont{candidate, *bytes};
        }
    }
    return std::nullopt;
}

std::optional<platform::MappedFile> open_font_file(const platform::FontFace& face) {
    std::optional<platform::MappedFile> file = platform::MappedFile::open(face.file);
    // The atlas indexes font data with an int. Checking the data spares the atlas from asserting on a file that
    // is no font, and moves on to the next candidate.
    if (!file || file->bytes().size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !FontProbe::open(file->bytes(), face.face)) {
        return std::nullopt;
    }
    return file;
}

}  // namespace zanfer::gui
