// What the window shows, as the views read it (UploaderApp::state()), and the text buffers its fields edit in place
// (Drafts). Only UploaderApp's functions change the state; the views change nothing but the drafts.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "api/api_result.h"
#include "api/failure_cause.h"
#include "api/json/records.h"
#include "core/settings.h"
#include "gui/state/file_order.h"
#include "gui/state/qr_matrix.h"
#include "gui/state/upload_entry.h"

namespace zanfer::gui {

enum class Tab { Upload = 0, Files = 1 };

// Whose line the status line holds. The file list's own lines (its load under way, the load's failure) give way to
// the list once it arrives and are not left standing on the upload tab; any other line says what the user's last
// action did, and stands until another replaces it: a list reload that the action set off leaves it be.
enum class StatusSource { Action, FileList };

// The status line: its text and, when known, the cause of the failure it reports. One value, so that whatever
// replaces the text replaces the cause with it.
struct StatusLine {
    std::string text;
    api::FailureCause cause = api::FailureCause::None;
    StatusSource source = StatusSource::Action;
};

// The edit-file dialog, apart from its fields (EditDraft).
struct EditState {
    std::string file_id;
    bool saving = false;
    // Tells this form from the ones opened before it: the answer of a save carries the form it came from.
    std::uint64_t form = 0;
    // Why this form's last save failed, when that is known; None again once it saves anew.
    api::FailureCause failure_cause = api::FailureCause::None;
};

// The delete confirmation's question.
struct DeleteConfirm {
    std::string file_id;
    std::string filename;
};

// The question before files that the clipboard's plain text names are uploaded: any program can write such text
// (a web page's copy handler), so the user says which files leave.
struct PasteConfirm {
    std::vector<std::filesystem::path> files;
};

// The folder dialog's answers: the folder as one ZIP archive, its files one row each, or nothing.
enum class FolderAnswer { Archive, Files, Cancel };

// The QR code window: the URL it shows and the URL's code (none when the URL is too long for any QR code).
struct QrDialog {
    std::string url;
    std::optional<QrMatrix> matrix;
};

// The edit-file dialog's fields.
struct EditDraft {
    std::string comment;
    std::string password;
    std::string ip_text;  // one allow-list entry per line
};

// The settings window's fields.
struct SettingsDraft {
    std::string domain;
    std::string api_key;
    // The domain was just refused: the field takes the keyboard back in the next frame, so the user types on in it
    // (the click on "💾 保存", or Enter, had taken it away). The view clears it once the field has it.
    bool domain_refused = false;
};

// The settings window's "接続を確認": the typed domain and key tried before anything is saved.
struct ConnectionCheck {
    // Counts the checks, and the openings of the window: only the answer of the latest check is taken.
    std::uint64_t number = 0;
    // The fields as they were when it started: what it found is about these.
    std::string tried_domain;
    std::string tried_api_key;
    bool running = false;
    // What it found, once it has: the service answered (`failure` empty), with the key's account name when a key
    // was tried; or why it could not be used.
    bool answered = false;
    std::string account;
    std::optional<api::Failure> failure;
};

// The text fields' buffers, which ImGui edits in place while a view is drawn. The app's functions read them when
// they act (start_uploads, save_settings, save_edit) and fill the forms when they open (open_settings, open_edit).
struct Drafts {
    // Go with every upload started afterwards.
    std::string upload_comment;
    std::string download_password;
    SettingsDraft settings;
    EditDraft edit;
};

// The GUI thread alone reads and writes it.
struct UploaderState {
    Settings settings;
    std::optional<std::uint64_t> upload_limit;  // bytes
    std::deque<SharedUploadEntry> uploads;      // newest first: new entries go to the front
    std::vector<api::ZanferFile> files;         // in the service's order
    // The table's order, and the positions in `files` in that order: made again whenever either changes, never
    // while a frame is drawn.
    FileSort file_sort;
    std::vector<std::size_t> file_rows;
    std::optional<api::QuotaInfo> quota;
    StatusLine status;
    Tab tab = Tab::Upload;
    bool show_api_key = false;
    bool loading = false;

    bool show_settings = false;
    // The settings window's "「送る」メニューに追加": whether the file manager's Send-to menu holds the program,
    // read when the window opens; nothing where the system has no such menu.
    std::optional<bool> send_to_shortcut;
    // Shown in the settings window under its fields: why its values were not saved.
    std::string settings_message;
    ConnectionCheck connection_check;
    // No service to talk to yet (the placeholder domain, no settings file): uploads are refused until a domain
    // is saved.
    bool domain_needed = false;

    std::optional<EditState> edit;
    std::optional<DeleteConfirm> delete_confirm;
    std::optional<QrDialog> qr;
    std::optional<PasteConfirm> paste_confirm;
    // Folders dropped or pasted, waiting for the folder dialog's answer; the first is the one asked about.
    std::deque<std::filesystem::path> folder_questions;
    // The window's close came while uploads were under way: the window asks whether to end them.
    bool close_question = false;
    // The window closes: the shell's loop ends after this frame.
    bool closing = false;

    bool reading_clipboard = false;  // a paste's job runs: another paste waits for it to end, the status says so
    bool picking_files = false;      // the file picker is open: another click on its button opens no other
    // Counts the saves that changed the settings. Every job carries the count it was started under; answers
    // about the service or the account from an earlier count are dropped when they arrive.
    std::uint64_t settings_generation = 0;
    // Text the shell puts on the system clipboard at the end of this frame (the last one set wins).
    std::optional<std::string> copied_text;
};

}  // namespace zanfer::gui
