/*
 * Turns clipboard text into lists of local file paths, and builds a file name for a pasted image.
 * The list readers differ in the leading lines they expect: the Nautilus form drops its first line
 * and hands the rest to the GNOME form, which checks the action line. That form and the plain URI
 * list both end in files_of_lines, where local_file_of_uri judges each line and one without a
 * usable path is skipped, not fatal. Lines are views into the caller's text; the returned paths
 * own their characters.
 */
#include "platform/clipboard/formats.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/text/hex_digit.h"

namespace zanfer::platform {
namespace {

// --- URIs ---

// "%XX" becomes its byte; a "%" not followed by two hex digits stays as it is.
std::string percent_decoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it stands. "%C3"
        // gives 12 * 16 + 3 = 195. Decoding is a single pass: "%2541" becomes "%41", not "A".
        if (text[i] == '%' && i + 2 < text.size() && hex_digit_value(text[i + 1]) >= 0 &&
            hex_digit_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit_value(text[i + 1]) * 16 + hex_digit_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. Only
    // ASCII letters are folded, whatever the locale.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The lines of a text, each without its line end (LF, or CR LF).
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would
        // not end.
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::filesystem::path> files_of_lines(const std::vector<std::string_view>& lines, std::size_t first) {
    std::vector<std::filesystem::path> files;
    for (std::size_t i = first; i < lines.size(); ++i) {
        const std::string_view line = trimmed(lines[i]);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (auto file = local_file_of_uri(line)) {
            files.push_back(std::move(*file));
        }
    }
    return files;
}

}  // namespace

std::optional<std::filesystem::path> local_file_of_uri(std::string_view uri) {
    uri = trimmed(uri);
    constexpr std::string_view SCHEME = "file:";
    if (uri.size() < SCHEME.size() || !equals_ignoring_case(uri.substr(0, SCHEME.size()), SCHEME)) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(SCHEME.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equals_ignoring_case(host, "localhost")) {
            return std::nullopt;
        }
        // The slash stays, as the path's root: "//localhost/a" leaves "/a".
        rest.remove_prefix(slash);
    }
    // Tested before decoding, so a file name may still hold these characters when escaped:
    // "/a%23b" passes and becomes "/a#b".
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos) {
        return std::nullopt;
    }
    const std::string path = percent_decoded(rest);
    // "%00" decodes to a NUL, where system calls taking C strings would end the name early.
    if (path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    // As UTF-8: the bytes themselves on POSIX, the name in UTF-16 on Windows.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::vector<std::filesystem::path> files_of_uri_list(std::string_view text) {
    return files_of_lines(lines_of(text), 0);
}

std::vector<std::filesystem::path> files_of_gnome_copied_files(std::string_view text) {
    const auto lines = lines_of(text);
    if (lines.empty()) {
        return {};
    }
    const std::string_view action = trimmed(lines.front());
    if (action != "copy" && action != "cut") {
        return {};
    }
    // Starts at index 1 to pass over the action line; copy and cut give the same list.
    return files_of_lines(lines, 1);
}

std::vector<std::filesystem::path> files_of_nautilus_text(std::string_view text) {
    constexpr std::string_view FIRST_LINE = "x-special/nautilus-clipboard";
    const auto end = text.find('\n');
    if (end == std::string_view::npos || trimmed(text.substr(0, end)) != FIRST_LINE) {
        return {};
    }
    return files_of_gnome_copied_files(text.substr(end + 1));
}

std::string clipboard_image_name(const std::tm& local_time, ImageType type) {
    std::array<char, 32> stamp{};
    // On 0 the buffer's contents are unspecified, so it is emptied before being read as a string.
    if (std::strftime(stamp.data(), stamp.size(), "%Y%m%d-%H%M%S", &local_time) == 0) {
        stamp[0] = '\0';
    }
    return std::string("clipboard-") + stamp.data() + (type == ImageType::jpeg ? ".jpg" : ".png");
}

}  // namespace zanfer::platform
