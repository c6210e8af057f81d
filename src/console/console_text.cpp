#include "console/console_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/format_size.h"
#include "platform/text/utf.h"

namespace zanfer::console {
namespace {

constexpr std::string_view DOUBLE_RULE = "======================================\n";
constexpr std::string_view SINGLE_RULE = "--------------------------------------\n";

// Appending piece by piece rather than adding temporaries: GCC 12 at -O3 warns falsely (-Wrestrict) on
// "literal" + std::string.
template <typename... Parts>
void append(std::string& out, const Parts&... parts) {
    (out.append(parts), ...);  // NOLINT(cppcoreguidelines-pro-bounds-array-to-pointer-decay): literals
}

// A bar this long already fills any terminal; a fraction that would ask for more (only a file that grew
// enormously while it was sent) is drawn at this length instead of exhausting memory.
constexpr std::uint64_t LONGEST_BAR = 1U << 16U;

std::uint64_t filled_cells(double fraction) {
    const double cells = std::trunc(static_cast<double>(PROGRESS_BAR_WIDTH) * fraction);
    if (!(cells > 0.0)) {  // negative, zero or NaN
        return 0;
    }
    // 2^64 as a double; anything at or above it does not fit.
    if (cells >= 18446744073709551616.0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(cells);
}

// The rounded percentage right-aligned in three columns (printf rounds exact halves to even).
std::string percentage(double fraction) {
    const double percent = fraction * 100.0;
    if (std::isnan(percent)) {
        return "NaN";
    }
    if (std::isinf(percent)) {
        return percent > 0 ? "inf" : "-inf";
    }
    std::array<char, 400> text{};  // wide enough for the largest double written without exponent
    const int length = std::snprintf(text.data(), text.size(), "%3.0f", percent);
    return length > 0 ? std::string(text.data(), static_cast<std::size_t>(length)) : std::string();
}

void append_escape(std::string& out, std::string_view prefix, unsigned code) {
    constexpr std::string_view DIGITS = "0123456789ABCDEF";
    out += prefix;
    out += DIGITS[(code >> 4U) & 0xFU];
    out += DIGITS[code & 0xFU];
}

// The code point of a bidirectional embedding, override or isolate control (U+202A to U+202E, U+2066 to U+2069)
// that starts `text`, or 0. A terminal that reorders right-to-left text would let one turn "gnp.exe" into what
// reads as "exe.png".
unsigned direction_control(std::string_view text) {
    if (text.size() < 3 || static_cast<unsigned char>(text[0]) != 0xE2) {
        return 0;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    const unsigned code = 0x2000U + ((second & 0x3FU) << 6U) + (third & 0x3FU);
    const bool control =
        (second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
    return control ? code : 0;
}

// "Done: ..." without indent or line end.
std::string done_line(std::size_t succeeded, std::size_t failed, std::size_t total) {
    std::string text;
    if (failed == 0) {
        append(text, "Done: ", std::to_string(succeeded), "/", std::to_string(total), " succeeded");
    } else {
        append(text, "Done: ", std::to_string(succeeded), " succeeded  ", std::to_string(failed), " failed  (total ",
               std::to_string(total), ")");
    }
    return text;
}

}  // namespace

std::string visible_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.front());
        const platform::CodePoint character = platform::first_code_point(text);
        const std::size_t length = character.well_formed ? character.length : 0;
        if (byte < 0x20 || byte == 0x7F || (length == 0 && byte <= 0x9F)) {
            append_escape(out, "\\x", byte);
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[1]) <= 0x9F) {
            append_escape(out, "\\u00", static_cast<unsigned char>(text[1]));
        } else if (const unsigned control = length == 3 ? direction_control(text) : 0; control != 0) {
            append_escape(out, "\\u", control >> 8U);
            append_escape(out, "", control & 0xFFU);
        } else {
            out += text.substr(0, std::max<std::size_t>(length, 1));
        }
        text.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return out;
}

std::string banner(const Settings& settings) {
    std::string text;
    text += DOUBLE_RULE;
    text += "  Zanfer Uploader\n";
    text += DOUBLE_RULE;
    text += "\n";
    append(text, "  Domain : ", visible_text(settings.domain), "\n");
    text += "  Mode   : ";
    text += settings.api_key.empty() ? "Guest (no API key)" : "Authenticated";
    text += "\n\n";
    return text;
}

std::string file_line(std::size_t index, std::size_t total, std::string_view name, std::uint64_t size) {
    std::string text;
    append(text, "[", std::to_string(index), "/", std::to_string(total), "] ", visible_text(name), "  (",
           format_size(size), ")\n");
    return text;
}

std::string progress_line(double fraction) {
    const std::uint64_t filled = filled_cells(fraction);
    const auto drawn = static_cast<std::size_t>(std::min(filled, LONGEST_BAR));
    std::string text = "\r      [";
    text.append(drawn, '#');
    if (filled <= PROGRESS_BAR_WIDTH) {
        text.append(PROGRESS_BAR_WIDTH - drawn, '.');
    }
    text += "] ";
    const std::string percent = percentage(fraction);
    if (percent.size() < 3) {
        text.append(3 - percent.size(), ' ');
    }
    text += percent;
    text += "%  ";
    return text;
}

std::string result_line(bool succeeded, std::string_view text) {
    std::string line = succeeded ? "      [OK] " : "      [NG] ";
    line += visible_text(text);
    line += "\n";
    return line;
}

std::string summary(std::size_t succeeded, std::size_t failed, std::size_t total) {
    std::string text(SINGLE_RULE);
    append(text, "  ", done_line(succeeded, failed, total), "\n");
    return text;
}

std::string closing_rule() {
    std::string text(SINGLE_RULE);
    text += "\n";
    return text;
}

std::string notification_text(std::size_t succeeded, std::size_t failed, std::size_t total,
                              const std::vector<FailedUpload>& failures, const std::optional<std::string>& last_url,
                              bool copied) {
    std::string text = done_line(succeeded, failed, total);
    for (std::size_t i = 0; i < failures.size() && i < NOTIFIED_FAILURES; ++i) {
        // One line each, whatever the name or the message holds.
        append(text, "\n", visible_text(failures[i].name), ": ", visible_text(failures[i].message));
    }
    if (failures.size() > NOTIFIED_FAILURES) {
        append(text, "\nand ", std::to_string(failures.size() - NOTIFIED_FAILURES), " more");
    }
    if (last_url) {
        append(text, "\n", *last_url);
    }
    if (copied) {
        append(text, "\n", CLIPBOARD_LINE.substr(2, CLIPBOARD_LINE.size() - 3));  // without indent and line end
    }
    return text;
}

std::string uploading_notification_text(std::size_t ended, std::size_t total) {
    std::string text;
    append(text, std::to_string(total), " 件のファイルをアップロード中…");
    if (ended > 0) {
        append(text, "\n", std::to_string(ended), " / ", std::to_string(total), " 件完了");
    }
    return text;
}

std::string unwritten_image_line(std::string_view name, bool too_large, std::uint64_t cap, std::string_view error) {
    std::string line;
    if (too_large) {
        append(line, "Image on the clipboard too large: ", name, " is over ",
               std::to_string(cap / (std::uint64_t{1024} * 1024)), " MB");
    } else {
        append(line, "Image on the clipboard could not be saved as ", name, ": ", error);
    }
    return line;
}

}  // namespace zanfer::console
