/*
 * Turns upload progress, quota numbers, failure causes, file names and the API key into the
 * Japanese strings and bar values that the window shows. Each function works from its arguments
 * alone, so calls need no order and share no state. Most of the care goes into text from outside:
 * a pasted path is decoded to code points, stripped of hidden characters and shortened, while
 * table text is handled as UTF-8 bytes. Text widths come from a function the caller supplies, so
 * no font is needed here.
 */
#include "gui/views/view_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/format_size.h"
#include "platform/text/utf.h"

namespace zanfer::gui {
namespace {

// Keys of 20 bytes or more share one mask, so its length tells nothing more about them.
constexpr std::size_t MASK_LIMIT = 20;
// Of a long pasted path, the characters kept before the "…"; the rest of the length is its end.
constexpr std::size_t PASTE_PATH_HEAD = 20;

// Characters that draw nothing yet change what is seen: controls, the directional marks, embeddings, overrides
// and isolates, and the zero-width ones.
bool hides_or_reorders(char32_t c) {
    // Carriage return and line feed fall in the first range too, so a caller that wants them shown
    // as line breaks must handle them before asking.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x00AD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

// The shortest decimal text that reads back as the same single-precision value, written out in plain digits:
// 100000000 rather than 1e+08, and 1073741800 for 2^30 (the digits past float's precision become zeros).
std::string shortest_float(float value) {
    // A finite float in shortest scientific form, such as -1.1754944e-38, fits easily in this
    // buffer. The parsing below relies on the 'e' that form contains.
    std::array<char, 64> text{};
    const auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::scientific);
    const std::string_view scientific(text.data(), static_cast<std::size_t>(result.ptr - text.data()));
    const auto e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    std::string sign;
    if (!mantissa.empty() && mantissa.front() == '-') {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (const char c : mantissa) {
        if (c != '.') {
            digits += c;
        }
    }
    const std::string exponent_text(scientific.substr(e + 1));
    // For 2^30 the text is 1.0737418e+09: the digits are 10737418 and the point stands after 10
    // digits, so two zeros are added to the 8 there are.
    const long point = std::strtol(exponent_text.c_str(), nullptr, 10) + 1;  // digits before the decimal point
    const auto length = static_cast<long>(digits.size());
    // 0.05 arrives as 5e-02, so the point is at -1 and one zero goes between "0." and the 5.
    if (point <= 0) {
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    }
    if (point >= length) {
        return sign + digits + std::string(static_cast<std::size_t>(point - length), '0');
    }
    return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
}

}  // namespace

// The views point at string literals, so callers may keep them. The switch has no default label,
// which lets a compiler warn when a new cause lacks a text.
std::string_view cause_text(api::FailureCause cause) {
    switch (cause) {
        case api::FailureCause::None:
            return {};
        case api::FailureCause::NameNotResolved:
            return "ドメイン名が見つかりません。設定のドメインを確認してください";
        case api::FailureCause::CannotConnect:
            return "サーバーに接続できません";
        case api::FailureCause::Certificate:
            return "サーバーの証明書を確認できません";
        case api::FailureCause::ConnectTimeout:
            return "接続がタイムアウトしました";
        case api::FailureCause::Proxy:
            return "プロキシに接続できません";
        case api::FailureCause::ApiKeyRejected:
            return "APIキーが正しくありません。設定を確認してください";
        case api::FailureCause::Folder:
            return "フォルダはアップロードできません";
        case api::FailureCause::UnreadableFile:
            return "ファイルを読み取れません";
    }
    return {};
}

std::string progress_text(double fraction) {
    // Compared as a float because a double just under 1, such as 0.99999999, rounds to 1.0F and
    // would already draw a full bar. Below that the percentage is rounded, so 0.996 reads "100%".
    if (static_cast<float>(fraction) >= 1.0F) {
        return "最終処理中...";
    }
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.0f%%", fraction * 100.0);
    return text.data();
}

std::string batch_text(std::size_t ended, std::size_t total) {
    return "アップロード中 " + std::to_string(ended) + " / " + std::to_string(total) + " 件";
}

std::string masked_key(std::string_view api_key) {
    std::string mask;
    for (std::size_t i = 0; i < std::min(api_key.size(), MASK_LIMIT); ++i) {
        mask += "•";
    }
    return mask;
}

bool keep_printable_ascii(std::string& text) {
    // Bytes of a multi-byte character go whether char is signed or not: they are negative and
    // below 0x20, or above 0x7E.
    const auto removed = std::erase_if(text, [](char c) { return c < 0x20 || c > 0x7E; });
    return removed != 0;
}

std::string quota_text(const api::QuotaInfo& quota) {
    // The same float arithmetic as in quota_fraction, so the text and the bar start from one
    // number.
    const float used = static_cast<float>(quota.used_bytes) * (1.0F / static_cast<float>(MIB));
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.0f", static_cast<double>(used));
    return std::string(text.data()) + " / " + shortest_float(static_cast<float>(quota.max_mb)) + " MB";
}

float quota_fraction(const api::QuotaInfo& quota) {
    const float used = static_cast<float>(quota.used_bytes) * (1.0F / static_cast<float>(MIB));
    // Handled before the division, since 0 / 0 would be NaN and the last line would turn that into
    // a full bar.
    if (quota.max_mb == 0) {
        // Nothing may be stored: any use fills the bar, none leaves it empty.
        return used > 0.0F ? 1.0F : 0.0F;
    }
    const float fraction = used / static_cast<float>(quota.max_mb);
    // std::clamp passes NaN through unchanged, so finiteness is tested first. Use beyond the
    // maximum, such as 1500 of 1024, gives 1.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0F, 1.0F) : 1.0F;
}

std::string remaining_days_text(std::int64_t days) { return std::to_string(days) + "日"; }

std::string allowlist_count_text(std::size_t count) {
    return count == 0 ? std::string() : std::to_string(count) + "件";
}

std::string delete_question(std::string_view filename) {
    std::string text = "「";
    text += filename;
    text += "」を削除しますか？";
    return text;
}

std::string paste_question(std::size_t files) {
    return "クリップボードの " + std::to_string(files) + " 件のファイルをアップロードしますか？";
}

std::string paste_more_text(std::size_t files) {
    // The comparison guards the unsigned subtraction, which would wrap for fewer than five files.
    // Seven files leave 2.
    return files > PASTE_LISTED_FILES ? "ほか " + std::to_string(files - PASTE_LISTED_FILES) + " 件" : std::string();
}

std::string pasted_path_line(std::string_view path) {
    // Working on code points makes the length limit count characters and keeps a cut from
    // splitting one. If the conversion gives no value, the line is empty.
    const std::u32string characters =
        platform::utf8_code_points(platform::decode_utf8(path)).value_or(std::u32string());
    std::u32string shown;
    for (std::size_t at = 0; at < characters.size(); ++at) {
        const char32_t c = characters[at];
        // Tested before hides_or_reorders, which would turn both line break characters into
        // U+FFFD. A CR LF pair becomes a single mark.
        if (c == U'\r' || c == U'\n') {
            shown.push_back(U'⏎');
            if (c == U'\r' && at + 1 < characters.size() && characters[at + 1] == U'\n') {
                ++at;
            }
        } else {
            shown.push_back(hides_or_reorders(c) ? platform::REPLACEMENT_CHARACTER : c);
        }
    }
    if (shown.size() > PASTE_PATH_LENGTH) {
        // 64 - 20 - 1 leaves 43 characters for the end, so a path of 100 keeps its first 20 and
        // last 43 around the "…".
        const std::size_t tail = PASTE_PATH_LENGTH - PASTE_PATH_HEAD - 1;
        shown = shown.substr(0, PASTE_PATH_HEAD) + U"…" + shown.substr(shown.size() - tail);
    }
    std::string line;
    for (const char32_t c : shown) {
        platform::append_utf8(line, c);
    }
    return line;
}

std::string folder_question(std::string_view name) {
    std::string text = "フォルダ「";
    text += name;
    text += "」をアップロードします";
    return text;
}

std::string connection_ok_text(std::string_view account) {
    std::string text = "接続できました";
    if (!account.empty()) {
        text += "（アカウント: ";
        text += account;
        text += "）";
    }
    return text;
}

bool has_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

std::string one_line(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    // Going byte by byte is enough, as CR and LF never occur inside a multi-byte UTF-8 character.
    // "a\r\nb" gives one mark, "a\n\rb" two.
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' || text[at] == '\n') {
            line += LINE_BREAK_MARK;
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
        } else {
            line += text[at];
        }
    }
    return line;
}

std::string fit_text(std::string_view text, float width, const std::function<float(std::string_view)>& width_of) {
    if (width_of(text) <= width) {
        return std::string(text);
    }
    // Where each character ends: a cut never splits one.
    std::vector<std::size_t> ends;
    for (std::size_t at = 1; at <= text.size(); ++at) {
        // A character ends where the next byte is not a continuation byte (10xxxxxx). "aé" is
        // three bytes long and gives the ends 1 and 3.
        if (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0U) != 0x80U) {
            ends.push_back(at);
        }
    }
    const auto cut = [&](std::size_t characters) {
        std::string shown(text.substr(0, characters == 0 ? 0 : ends[characters - 1]));
        shown += CUT_MARK;
        return shown;
    };
    // The most characters that fit, found by halving: the width grows with every character added.
    std::size_t fits = 0;
    // The whole text is already known to be too wide, so its full count starts as the side that
    // does not fit. With five characters of which three fit, the loop tries 2, 3 and 4 and stops
    // at 3. Zero characters is never measured, so the mark alone is returned even where it is
    // wider than the space.
    std::size_t over = ends.size();
    while (over - fits > 1) {
        const std::size_t middle = fits + (over - fits) / 2;
        if (width_of(cut(middle)) <= width) {
            fits = middle;
        } else {
            over = middle;
        }
    }
    return cut(fits);
}

}  // namespace zanfer::gui
