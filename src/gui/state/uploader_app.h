// The whole state of the window and every change to it. Nothing here draws or touches the network: the views draw
// from state() and edit drafts(), the frame calls these functions after drawing; jobs report back through the
// channel.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/failure_cause.h"
#include "api/json/records.h"
#include "core/runtime.h"
#include "core/settings.h"
#include "gui/shell/repaint_handle.h"
#include "gui/state/capture_flow.h"
#include "gui/state/jobs.h"
#include "gui/state/link_text.h"
#include "gui/state/pending_paths.h"
#include "gui/state/task_event.h"
#include "gui/state/upload_batch.h"
#include "gui/state/upload_entry.h"
#include "gui/state/upload_queue.h"
#include "gui/state/uploader_state.h"
#include "platform/desktop/file_picker.h"
#include "platform/process/open_url.h"

namespace zanfer::gui {

// Writes the settings file: nothing when it was written, else the system's message saying why not.
using SettingsFileWriter = std::function<std::optional<std::string>(const Settings&)>;
// Hands a web link to the user's browser: false when it could not be handed over.
using LinkOpener = std::function<bool(std::string_view)>;

class UploaderApp {
  public:
    // `repaint` is the handle jobs use to wake the window; `save_settings_file` writes the settings file
    // (Settings::save unless a test passes its own); `make_upload_client` makes the uploads' clients
    // (ApiClient::from_settings unless a test passes its own).
    UploaderApp(RuntimeHandle runtime, EventSender tx, EventReceiver rx, Settings settings, RepaintHandle repaint,
                SettingsFileWriter save_settings_file = {}, UploadClientMaker make_upload_client = {});

    // --- what the views draw from ---
    const UploaderState& state() const { return state_; }
    // The text fields' buffers, edited in place while the views are drawn.
    Drafts& drafts() { return drafts_; }
    const Drafts& drafts() const { return drafts_; }
    // The cause of the failure the status line reports, when known.
    api::FailureCause status_cause() const { return state_.status.cause; }

    // The text to put on the system clipboard, taken once: the shell puts it there at the end of the frame.
    std::optional<std::string> take_copied_text();
    // The clipboard could not be had for `text`: the status line stops claiming it was copied.
    void clipboard_refused(const std::string& text);

    // --- events ---
    // Applies every waiting event in arrival order; returns how many were applied.
    std::size_t drain_events();
    void apply(TaskEvent event);

    // --- operations ---
    // Loads the account's list and quota, the status line saying so until they arrive; nothing in guest mode,
    // which has no list.
    void refresh_files();
    void fetch_upload_limit();
    // One entry per path, in order, each at the front of the state's uploads; refused files start failed, the others
    // get an upload job with the settings in force and copies of the comment and download password, which the row
    // also keeps for a retry. The jobs run a bounded number at a time (MAX_PARALLEL_UPLOADS) in the order of the
    // paths; the rest wait at 0 %. Up to UPLOAD_ROWS_PER_FRAME rows are made at once, after those of earlier
    // calls still waiting; the rest are made by the next frames (make_pending_rows), with this call's comment and
    // password. `temporary`, when given, holds a file written for this call (a pasted image): it goes once its
    // upload has ended, or, when that failed, once its row (which can send it again) is gone.
    void start_uploads(std::vector<std::filesystem::path> paths,
                       std::shared_ptr<const platform::TemporaryFile> temporary = {});
    // Once per frame: the next slice of the paths whose rows are still to be made.
    void make_pending_rows();
    // Paths handed to start_uploads whose rows are still to be made.
    std::size_t rows_pending() const { return pending_paths_.size(); }
    void start_delete_job(const std::string& file_id);
    // `edit_form` is the form whose save this is (EditState::form); its answer re-enables only that form.
    void start_update_job(const std::string& file_id, const std::string& comment, const std::string& password,
                          const std::vector<std::string>& ip_allowlist, std::uint64_t edit_form = 0);

    // --- what the frame's controls do ---
    void select_upload_tab();
    // Selects the file list and loads it when it is empty and no load runs.
    void select_files_tab();
    // "⚙ 設定": the settings window's fields start from the active settings, unsaved edits are dropped.
    void open_settings();
    // A first start without a service: the settings window opens, and the status line says what to do.
    void ask_for_domain();
    // False, with the status line saying to set a domain, while there is none (see domain_needed): nothing is
    // sent then, and the file picker is not opened.
    bool require_domain();
    // The dropped files of one frame: switch to the upload tab and upload them.
    void take_dropped_files(std::vector<std::filesystem::path> paths);
    // Ctrl+V and "📋 クリップボードから": the clipboard is read by a job, the status line saying so meanwhile; the
    // files or the image it holds are then uploaded as dropped files are (ClipboardTaken), and files that only its
    // plain text names are first asked about (paste_confirm). While an earlier paste is still being read, the status
    // line says so again and nothing else happens.
    void paste_clipboard();
    // What reads the clipboard (platform::paste_from_clipboard unless a test gives its own).
    void use_clipboard_reader(ClipboardReader reader) { clipboard_reader_ = std::move(reader); }
    // "📁 ファイルを選択": the system's picker runs as a job, and the window goes on drawing while it is open. The
    // files chosen are uploaded as dropped files are (FilesPicked). Nothing while the picker is open already, nor
    // without a domain (require_domain).
    void pick_files();
    // What shows the picker (platform::pick_files without an owner, unless the window or a test gives its own).
    void use_file_picker(FilePicker picker) { file_picker_ = std::move(picker); }

    // --- the screenshot (capture_actions.cpp) ---
    // "📷 スクリーンショット": asks for the window to leave the screen; once the run loop says it has (window_hidden),
    // a job takes the picture through the region overlay, and its answer brings the window back with the picture's
    // row, uploaded as a pasted image is, or a status line saying why there is none. Nothing while one is under
    // way, nor while no domain is set.
    void take_screenshot();
    // Whether the window is to be off the screen now: from the click until the job's answer.
    bool wants_window_hidden() const { return capture_phase_ != CapturePhase::idle; }
    // The run loop has taken the window off the screen: the job starts.
    void window_hidden();
    // What takes the picture (platform::capture_screen unless a test gives its own).
    void use_screen_capturer(ScreenCapturer capturer) { screen_capturer_ = std::move(capturer); }

    // --- what the views' controls do (drawn elsewhere; each view returns its clicks) ---
    // Upload view.
    void toggle_api_key_shown();
    void copy_api_key();
    void copy_upload_url(const std::string& url);
    // A link of a row or of a file: to the browser, or the status line says that it could not be opened.
    void open_link(const std::string& url);
    // What opens links (platform::open_url unless a test gives its own).
    void use_link_opener(LinkOpener opener) { link_opener_ = std::move(opener); }
    // A row's "キャンセル": a waiting upload leaves the queue without a connection and its row shows cancelled at
    // once; one sending its body stops, closes its connection and frees its slot, and its job's UploadCancelled
    // marks the row. Nothing once the whole body has been handed over: the service may hold the file already.
    void cancel_upload(const SharedUploadEntry& entry);
    // A cancelled row's "再試行", or a failed one's that a retry can mend (can_retry): the same file again, through
    // the queue, in the same row, with the comment and password it was dropped with and the domain and key in
    // force now.
    void retry_upload(const SharedUploadEntry& entry);
    // "すべてのURLをコピー": every row's URL, one per line, in the order the files were dropped (the rows' order
    // upwards); from its menu, every row's link in that format.
    void copy_all_upload_urls(LinkFormat format = LinkFormat::Url);
    // A row's link menu: its link in that format, named after the row's file; no status message, as "コピー".
    void copy_upload_link(LinkFormat format, const std::string& url, const std::string& name);
    // "完了した行を消去": the rows that ended with a URL go; every other row stays.
    void clear_finished_uploads();
    // Rows that ended with a URL.
    std::size_t finished_uploads() const;
    // The line above the rows while a batch of more than one upload is waiting or running.
    std::optional<BatchProgress> batch_progress() const { return batch_.progress(upload_queue_.in_flight()); }
    // Its speed and time left at `now` (steady_seconds), in bytes.
    std::optional<RateEstimate> batch_rate(double now) const { return batch_.rate(now, upload_queue_.in_flight()); }
    // File list view.
    void reload_files();       // "🔄 読み込む": the list is kept
    void empty_and_refresh();  // "🔄 更新": the table empties before it reloads
    void copy_file_url(const std::string& file_id);
    // A click on a column's header: the table shows the files in that order from now on, loads to come included.
    void sort_files(FileSort sort);
    // A file row's link menu: its link in that format, named after the file.
    void copy_file_link(LinkFormat format, const std::string& file_id, const std::string& name);
    void open_edit(const api::ZanferFile& file);
    void ask_delete(const api::ZanferFile& file);
    // Edit-file dialog: starts the update with the parsed allow-list; the dialog stays open until it is answered.
    void save_edit();
    void close_edit();
    // Delete confirmation.
    void confirm_delete();
    void dismiss_delete();
    // The question about files named by the clipboard's text: "アップロード" uploads them as dropped files are,
    // "キャンセル" (or the window's close) drops them.
    void confirm_paste();
    void cancel_paste();
    // Settings view: the drafts, normalised, become the active settings once the file is written; then the
    // limit is fetched anew, and a changed domain or key empties the account's view and loads it again. A domain
    // that cannot be one, or a file that cannot be written, keeps the window open with the typed values and the
    // reason.
    void save_settings();
    // "接続を確認": the drafts, normalised, are tried against the service (the upload limit, and with a key the
    // quota) by a job, nothing saved; refused as the save refuses a domain that cannot be one. While one runs,
    // nothing.
    void check_connection();
    // "キャンセル" or the window's close: the window closes, the drafts are left as they are.
    void cancel_settings();
    // Puts the program in the Send-to menu or takes it out, at once; the box then shows what the folder holds.
    void set_send_to(bool on);
    // Folder dialog: applies the answer to the first folder waiting, with the settings, comment and password as
    // they are now. As an archive it gets one row (NAME.zip), refused at once when the archive's length is over
    // the limit or the folder cannot be listed; file by file, every file below it is started as a dropped file
    // is, and a folder below it that cannot be listed gets a failed row of its own.
    void answer_folder(FolderAnswer answer);
    // QR code window ("QR" of a finished upload row or of a file row): opens on the URL, replacing one open already.
    void open_qr(const std::string& url);
    void open_file_qr(const std::string& file_id);
    void copy_qr_url();  // "URLコピー"
    void close_qr();

    // The window's close (its close button, Alt+F4, the system's request): closes at once unless uploads are under
    // way (uploads_under_way), which the window asks about first (close_question); asked again meanwhile, nothing
    // changes.
    void request_close();
    // The question's "終了する": the window closes, abandoning the uploads.
    void confirm_close();
    // Its "キャンセル" (or Escape, or its close button): the window stays and the uploads go on.
    void cancel_close();

    // Uploads started that wait for a slot.
    std::size_t uploads_waiting() const { return upload_queue_.waiting(); }

  private:
    void take_paste(ClipboardTaken& taken);
    void take_picked(FilesPicked& picked);
    void take_connection_checked(ConnectionChecked& checked);
    // The settings the settings window's fields name, the domain folded as a save folds it; nothing, with the
    // reason shown and the domain field given the keyboard, when the domain cannot be one.
    std::optional<Settings> typed_settings();
    void take_capture(ScreenshotTaken& taken);
    void upload_folder_archive(const std::filesystem::path& folder);
    void upload_folder_files(const std::filesystem::path& folder);
    // A folder's row sent again: the folder is listed anew, since the files it failed on may have changed. False,
    // with the row failed, when it cannot be.
    static bool relist_archive(const SharedUploadEntry& entry, const UploadOrder& order);
    // The tests set up states without the steps that lead to them (tests/gui/support/state_setup.h).
    friend struct StateSetup;

    // The origin a job started now carries.
    JobOrigin job_origin(std::uint64_t edit_form = 0) const { return {state_.settings_generation, edit_form}; }
    // Whether an answer was started under the settings in force.
    bool is_current(const JobOrigin& from) const { return from.settings_generation == state_.settings_generation; }

    // The status line says `text`, with no cause.
    void show_status(std::string_view text, StatusSource source = StatusSource::Action) {
        state_.status = StatusLine{std::string(text), api::FailureCause::None, source};
    }
    // "エラー: " + the message in the status line, its cause beside it.
    void show_failure(const std::string& message, api::FailureCause cause, StatusSource source = StatusSource::Action);
    void clear_status() { state_.status = StatusLine{}; }
    // Selects a tab; the upload tab does not keep the file list's lines.
    void show_tab(Tab tab);
    // Starts the list's load unless one runs, the window is a guest's or no domain is set. `announce`: the status
    // line says so; a reload set off by an action leaves the action's line.
    void load_files(bool announce);
    // The account's list and quota emptied and loaded again: an action changed them (an upload, a saved edit).
    void reload_account_view();
    // The table's order made again for the files as they now are.
    void order_files();
    // The edit dialog closes, its fields emptied.
    void end_edit();
    // Makes the row of one path and hands its upload over, or refuses it for its size.
    void make_upload_row(std::filesystem::path path, const DropFields& fields);
    // Hands the row's upload to the queue, with the settings in force, as part of the batch in progress; `size`
    // weighs it in the batch line.
    void send_upload(const SharedUploadEntry& entry, const UploadOrder& order, std::uint64_t size);

    RuntimeHandle runtime_;
    EventSender tx_;
    EventReceiver rx_;
    UploaderState state_;
    Drafts drafts_;
    RepaintHandle repaint_;
    SettingsFileWriter save_settings_file_;
    std::string last_done_url_;  // the URL of the last upload that finished, which went to the clipboard
    UploadQueue upload_queue_;
    UploadBatch batch_;
    PendingPaths pending_paths_;
    std::uint64_t last_edit_form_ = 0;
    ClipboardReader clipboard_reader_ = platform::paste_from_clipboard;
    FilePicker file_picker_ = [] { return platform::pick_files({}); };
    LinkOpener link_opener_ = platform::open_url;
    CapturePhase capture_phase_ = CapturePhase::idle;
    ScreenCapturer screen_capturer_ = [](platform::CaptureMode mode, const platform::CaptureOptions& options) {
        return platform::capture_screen(mode, options);
    };
};

}  // namespace zanfer::gui
