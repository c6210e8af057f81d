// The console face's lines, as text: building them is kept apart from writing them so every byte can be tested.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings.h"

namespace zanfer::console {

inline constexpr std::string_view CLIPBOARD_LINE = "  Last URL copied to clipboard\n";
inline constexpr std::string_view KEY_PROMPT = "  Press any key to exit...";
inline constexpr std::size_t PROGRESS_BAR_WIDTH = 25;
// What a --clipboard run says when the clipboard holds neither files nor an image.
inline constexpr std::string_view NOTHING_ON_CLIPBOARD = "No files or image on the clipboard";

// The title box, the domain and the mode, and the empty line after them.
std::string banner(const Settings& settings);

// "[index/total] name  (size)" with its line end.
std::string file_line(std::size_t index, std::size_t total, std::string_view name, std::uint64_t size);

// CR, the bar and the percentage, without a line end: each call overwrites the previous one.
std::string progress_line(double fraction);

// The "[OK]" or "[NG]" line of one upload.
std::string result_line(bool succeeded, std::string_view text);

// The rule above the summary and the summary itself.
std::string summary(std::size_t succeeded, std::size_t failed, std::size_t total);

// The closing rule and the empty line after it.
std::string closing_rule();

// What a --clipboard run says of an image it could not write: one larger than `cap` bytes ("Image on the clipboard
// too large: clipboard-20250102-030405.png is over 1024 MB"), or the system's `error`.
std::string unwritten_image_line(std::string_view name, bool too_large, std::uint64_t cap, std::string_view error);

// The summary as a desktop notification shows it, for a run whose output nobody watches: the outcome, the last
// URL and whether it reached the clipboard, one per line.
std::string notification_text(std::size_t succeeded, std::size_t failed, std::size_t total,
                              const std::optional<std::string>& last_url, bool copied);

}  // namespace zanfer::console
