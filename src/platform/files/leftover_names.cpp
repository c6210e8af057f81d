/*
 * Keeps the functions that write names beside those that read them back, built on the same prefix,
 * ending and random length, so a change to one shape must be made on both sides. The readers strip
 * the fixed text, then process_and_rest splits the remainder at its dashes and checks the number
 * and form of the parts. A name that differs anywhere gives nothing, never a partial match.
 */
#include "platform/files/leftover_names.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace zanfer::platform {
namespace {

constexpr std::string_view FOLDER_PREFIX = "zanfer-uploader-";
constexpr std::string_view WINDOWS_SETTINGS_END = ".tmp";
// mkdtemp and mkostemp put this many letters and digits where their template ends in X.
constexpr std::size_t RANDOM_LENGTH = 6;

std::string with_random_end(std::string text) { return text.append(RANDOM_LENGTH, 'X'); }

// Plain ASCII ranges, so the result does not depend on the locale.
bool is_random_part(std::string_view text) {
    const auto letter_or_digit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    return text.size() == RANDOM_LENGTH && std::ranges::all_of(text, letter_or_digit);
}

// A number as std::to_string writes it: digits, no sign, no leading zero.
std::optional<std::uint64_t> decimal(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, as the product could wrap. After 1844674407370955161 a
        // further 5 still fits, giving the largest 64-bit value; a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::vector<std::string_view> split_at_dashes(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto dash = text.find('-');
        // The parts are views into the caller's text. Without a dash substr takes all that is
        // left, so "12--3" gives "12", "" and "3", and decimal later refuses the empty one.
        parts.push_back(text.substr(0, dash));
        if (dash == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(dash + 1);
    }
}

// "<process>-XXXXXX" (POSIX) or "<process>-<a>-<b>" (Windows): the process, which is never 0.
std::optional<std::uint64_t> process_and_rest(std::string_view text, NameShape shape) {
    const auto parts = split_at_dashes(text);
    const std::size_t expected = shape == NameShape::posix ? 2 : 3;
    if (parts.size() != expected) {
        return std::nullopt;
    }
    const auto process = decimal(parts[0]);
    // Refusing 0 here leaves it free for temporary_folder_maker to mean a name without a process.
    if (!process || *process == 0) {
        return std::nullopt;
    }
    if (shape == NameShape::posix) {
        return is_random_part(parts[1]) ? process : std::nullopt;
    }
    // Only the form of the last two numbers counts. Folder names put the tick first and settings
    // suffixes the count, so one check serves both.
    return decimal(parts[1]) && decimal(parts[2]) ? process : std::nullopt;
}

}  // namespace

// Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
std::string temporary_folder_template(std::uint64_t process) {
    std::string name(FOLDER_PREFIX);
    name.append(std::to_string(process)).append("-");
    return with_random_end(std::move(name));
}

std::string windows_temporary_folder_name(std::uint64_t process, std::uint64_t tick, unsigned attempt) {
    std::string name(FOLDER_PREFIX);
    name.append(std::to_string(process)).append("-").append(std::to_string(tick)).append("-");
    return name.append(std::to_string(attempt));
}

std::string settings_temporary_suffix_template(std::uint64_t process) {
    std::string suffix(".");
    suffix.append(std::to_string(process)).append("-");
    return with_random_end(std::move(suffix));
}

std::string windows_settings_temporary_suffix(std::uint64_t process, std::uint64_t count, std::uint64_t tick) {
    std::string suffix(".");
    suffix.append(std::to_string(process)).append("-").append(std::to_string(count)).append("-");
    return suffix.append(std::to_string(tick)).append(WINDOWS_SETTINGS_END);
}

std::optional<std::uint64_t> temporary_folder_maker(std::string_view name, NameShape shape) {
    if (!name.starts_with(FOLDER_PREFIX)) {
        return std::nullopt;
    }
    name.remove_prefix(FOLDER_PREFIX.size());
    // "aB3xY9" after the prefix gives 0, while "1234-aB3xY9" goes on and gives 1234. The two
    // cannot be confused, since a dash is no letter or digit.
    if (shape == NameShape::posix && is_random_part(name)) {
        return 0;
    }
    return process_and_rest(name, shape);
}

std::optional<std::uint64_t> settings_temporary_maker(std::string_view suffix, NameShape shape) {
    if (!suffix.starts_with('.')) {
        return std::nullopt;
    }
    suffix.remove_prefix(1);
    if (shape == NameShape::posix) {
        return process_and_rest(suffix, shape);
    }
    // ".4120-2-98765.tmp" loses its dot and its ending, and "4120-2-98765" then gives 4120.
    if (!suffix.ends_with(WINDOWS_SETTINGS_END)) {
        return std::nullopt;
    }
    suffix.remove_suffix(WINDOWS_SETTINGS_END.size());
    return process_and_rest(suffix, shape);
}

}  // namespace zanfer::platform
