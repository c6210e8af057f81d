// The texts and values the views show, computed from the state as plain functions so they are tested without
// a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "api/failure_cause.h"
#include "api/json/records.h"

namespace zanfer::gui {

// The line under a failure that says its cause in the window's language; empty when the cause is not known.
std::string_view cause_text(api::FailureCause cause);

// A progress bar's text: "最終処理中..." once the fraction (as a 32-bit float) reaches 1, else "37%".
std::string progress_text(double fraction);

// The batch line above the upload rows: "アップロード中 3 / 10 件", uploads ended of those handed over.
std::string batch_text(std::size_t ended, std::size_t total);

// The hidden API key: one "•" per byte of the key, at most 20.
std::string masked_key(std::string_view api_key);

// Removes every character outside U+0020..U+007E, in place; true when something was removed.
bool keep_printable_ascii(std::string& text);

// The quota bar's text and fill, "12 / 1024 MB" and min(used / max, 1), always a number from 0 to 1.
std::string quota_text(const api::QuotaInfo& quota);
float quota_fraction(const api::QuotaInfo& quota);

// The file table's cells.
std::string remaining_days_text(std::int64_t days);      // "3日"
std::string allowlist_count_text(std::size_t count);     // "2件", empty for 0
std::string delete_question(std::string_view filename);  // "「name」を削除しますか？"
std::string folder_question(std::string_view name);      // "フォルダ「name」をアップロードします"

// The settings window's check that reached the service: "接続できました", and with a key's account
// "接続できました（アカウント: name）".
std::string connection_ok_text(std::string_view account);

// The question about files named by the clipboard's text: "クリップボードの 3 件のファイルをアップロードしますか？",
// then the paths of the first PASTE_LISTED_FILES, then "ほか 2 件" for the rest (empty when there is none).
inline constexpr std::size_t PASTE_LISTED_FILES = 5;
std::string paste_question(std::size_t files);
std::string paste_more_text(std::size_t files);
// A pasted file's whole path (UTF-8) as the question lists it, on one line: line breaks as LINE_BREAK_MARK, every
// control, directional or invisible formatting character as U+FFFD, so that nothing in a name another program
// chose hides or reorders part of it; longer than PASTE_PATH_LENGTH characters, its middle gives way to "…", so
// the start and the file's name stay.
inline constexpr std::size_t PASTE_PATH_LENGTH = 64;
std::string pasted_path_line(std::string_view path);

// A table cell's text on one line, so that every row of the table has one height: each line break (a line feed,
// a carriage return, or the two together) becomes LINE_BREAK_MARK.
inline constexpr std::string_view LINE_BREAK_MARK = "⏎";
bool has_line_break(std::string_view text);
std::string one_line(std::string_view text);

// A text in a width it may not fit: the whole text when `width_of` it is within `width`, else its longest start,
// cut after a whole character (UTF-8), that fits with CUT_MARK after it; CUT_MARK alone when no character does.
inline constexpr std::string_view CUT_MARK = "…";
std::string fit_text(std::string_view text, float width, const std::function<float(std::string_view)>& width_of);

}  // namespace zanfer::gui
