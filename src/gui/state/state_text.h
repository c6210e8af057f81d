// The texts and values the state writes into its rows, its status line and its dialogs' state, computed as plain
// functions so they are tested without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zanfer::gui {

// The status line while no domain is set (a first start), and for every upload refused then.
inline constexpr std::string_view DOMAIN_NEEDED_MESSAGE = "サービスのドメインを設定してください";
// The settings window's answers to a domain that cannot be a host, and to a file that could not be written (the
// system's message follows).
inline constexpr std::string_view INVALID_DOMAIN_MESSAGE = "ドメインの形式が正しくありません";
inline constexpr std::string_view SAVE_FAILED_PREFIX = "設定を保存できませんでした: ";

// The status line while the clipboard is read, and when its owner sent too slowly and the read was given up.
inline constexpr std::string_view READING_CLIPBOARD_MESSAGE = "クリップボードを読み込み中…";
inline constexpr std::string_view CLIPBOARD_TOO_SLOW_MESSAGE =
    "クリップボードの読み込みに時間がかかりすぎるため中止しました";

// "ファイルが大きすぎます（最大100MB）" for a limit below 1 GiB, "…（最大1.5GB）" from 1 GiB on.
std::string size_limit_message(std::uint64_t limit_bytes);

// "https://" + domain + "/f/" + the id as one percent-encoded path segment (ordinary ids of letters, digits, "-"
// and "_" as they are), the domain verbatim; nothing for an id that names no file there (file_id_segment).
std::optional<std::string> file_url(std::string_view domain, std::string_view id);

// The edit dialog's allow-list text: entries split at line feeds and commas, trimmed of Unicode white space,
// empties dropped; and the text the dialog starts from, the entries joined by line feeds.
std::vector<std::string> parse_ip_allowlist(std::string_view text);
std::string join_ip_allowlist(const std::vector<std::string>& entries);

}  // namespace zanfer::gui
