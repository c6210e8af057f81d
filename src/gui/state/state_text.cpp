/*
 * Builds texts the window shows or copies, and reads one back: a size limit becomes a message, a
 * file id becomes its address, and an IP allowlist goes both ways between entries and editable
 * text. The functions keep no state.
 */
#include "gui/state/state_text.h"

#include <array>
#include <cstdio>

#include "api/http/percent_encode.h"
#include "core/format_size.h"
#include "core/unicode_text.h"

namespace zanfer::gui {

std::string size_limit_message(std::uint64_t limit_bytes) {
    // The division drops any part of a mebibyte. A limit of 1536 whole mebibytes takes the GIB
    // branch and reads 1.5GB.
    const std::uint64_t mebibytes = limit_bytes / MIB;
    std::string limit;
    if (limit_bytes < GIB) {
        limit = std::to_string(mebibytes) + "MB";
    } else {
        std::array<char, 64> text{};
        std::snprintf(text.data(), text.size(), "%.1fGB", static_cast<double>(mebibytes) / 1024.0);
        limit = text.data();
    }
    return "ファイルが大きすぎます（最大" + limit + "）";
}

std::optional<std::string> file_url(std::string_view domain, std::string_view id) {
    // The id is the service's, and the address goes to the clipboard and into a QR code: a "/", "?", "#" or a
    // control character in it must not make another address of it.
    const auto segment = api::file_id_segment(id);
    if (!segment) {
        return std::nullopt;
    }
    std::string url = "https://";
    url += domain;
    url += "/f/";
    url += *segment;
    return url;
}

std::vector<std::string> parse_ip_allowlist(std::string_view text) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    // The text "a,,b" gives the pieces "a", "" and "b", and the blank one is dropped. After a
    // trailing separator, start equals the size, where substr still gives an empty piece and the
    // loop ends.
    while (start <= text.size()) {
        const auto end = text.find_first_of("\n,", start);
        const auto piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto trimmed = trim_white_space(piece);
        if (!trimmed.empty()) {
            entries.emplace_back(trimmed);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return entries;
}

std::string join_ip_allowlist(const std::vector<std::string>& entries) {
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Line breaks go only between entries, and parse_ip_allowlist splits on them again.
        if (i != 0) {
            text += '\n';
        }
        text += entries[i];
    }
    return text;
}

}  // namespace zanfer::gui
