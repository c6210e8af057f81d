// The console face's lines, as text: building them is kept apart from writing them so every byte can be tested.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace zanfer::console {

inline constexpr std::string_view CLIPBOARD_LINE = "  Last URL copied to clipboard\n";
inline constexpr std::string_view KEY_PROMPT = "  Press any key to exit...";
inline constexpr std::size_t PROGRESS_BAR_WIDTH = 25;
// What a --clipboard run says when the clipboard holds neither files nor an image.
inline constexpr std::string_view NOTHING_ON_CLIPBOARD = "No files or image on the clipboard";
// Its refusal of files named by plain text, which any program may have written (a web page's copy handler).
inline constexpr std::string_view FILES_IN_CLIPBOARD_TEXT =
    "The clipboard holds text naming files; copy them in a file manager to upload them";
// What it says when the clipboard's owner sent too slowly, or without end, and the read was given up.
inline constexpr std::string_view CLIPBOARD_TOO_SLOW =
    "Reading the clipboard took too long; its owner sends too slowly or without end";
// What a run says, sending nothing, when the domain in effect is the placeholder of a build made without a service
// (and no settings file names one).
inline constexpr std::string_view NO_SERVICE_DOMAIN =
    "No service domain is set: run zanfer-uploader without files to set one";
// What a run says before its own output when its environment marks it as the run in a terminal window opened for
// it, but no run hands files over there (the variable is stale, or was set by hand).
inline constexpr std::string_view UNCLAIMED_HAND_OFF =
    "ZANFER_UPLOADER_OWN_TERMINAL names no run handing files over: uploading here";

// `text` with every control character in a visible form, so a file name or a text from the service cannot move
// the cursor, set the terminal's title, clear its screen or disguise itself: the C0 controls and DEL as "\x1B",
// the C1 controls (U+0080 to U+009F) as "\u009B", a stray byte 0x80 to 0x9F that belongs to no UTF-8 character,
// which a terminal in an 8-bit mode takes as a C1 control, as "\x9B", and the bidirectional embedding, override
// and isolate controls (U+202A to U+202E, U+2066 to U+2069) as "\u202E". Everything else, invalid UTF-8 included,
// is kept.
std::string visible_text(std::string_view text);

// The title box, the domain and the mode, and the empty line after them.
std::string banner(const Settings& settings);

// "[index/total] name  (size)" with its line end; the name's control characters made visible.
std::string file_line(std::size_t index, std::size_t total, std::string_view name, std::uint64_t size);

// CR, the bar and the percentage, without a line end: each call overwrites the previous one.
std::string progress_line(double fraction);

// The "[OK]" or "[NG]" line of one upload; the text's control characters made visible.
std::string result_line(bool succeeded, std::string_view text);

// The rule above the summary and the summary itself.
std::string summary(std::size_t succeeded, std::size_t failed, std::size_t total);

// The closing rule and the empty line after it.
std::string closing_rule();

// What a --clipboard run says of an image it could not write: one larger than `cap` bytes ("Image on the clipboard
// too large: clipboard-20250102-030405.png is over 1024 MB"), or the system's `error`.
std::string unwritten_image_line(std::string_view name, bool too_large, std::uint64_t cap, std::string_view error);

// An upload that failed, as the summary names it.
struct FailedUpload {
    std::string name;
    std::string message;
};

// How many failed uploads a notification names; the rest are counted.
inline constexpr std::size_t NOTIFIED_FAILURES = 3;

// The summary as a desktop notification shows it, for a run whose output nobody watches: the outcome, the first
// failed files with their messages ("name: message", then "and N more"), the last URL and whether it reached the
// clipboard, one per line.
std::string notification_text(std::size_t succeeded, std::size_t failed, std::size_t total,
                              const std::vector<FailedUpload>& failures, const std::optional<std::string>& last_url,
                              bool copied);

// The notification of a run nobody watches while it uploads, which the summary's replaces at its end: "3 件の
// ファイルをアップロード中…", and under it, once files have ended, how many ("1 / 3 件完了").
std::string uploading_notification_text(std::size_t ended, std::size_t total);

}  // namespace zanfer::console
