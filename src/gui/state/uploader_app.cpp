#include "gui/state/uploader_app.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "api/api_client.h"
#include "api/local_file.h"
#include "core/domain.h"
#include "core/format_size.h"
#include "core/unicode_text.h"
#include "gui/state/folder_uploads.h"
#include "gui/state/state_text.h"
#include "platform/desktop/send_to.h"
#include "platform/files/file_status.h"

namespace zanfer::gui {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
// GCC deduces the handlers from the braces alone; clang 14 does not yet (aggregate deduction, P1816).
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

UploaderApp::UploaderApp(RuntimeHandle runtime_handle, EventSender sender, EventReceiver receiver,
                         Settings active_settings, RepaintHandle repaint, SettingsFileWriter save_settings_file,
                         UploadClientMaker make_upload_client)
    : runtime(std::move(runtime_handle)),
      tx(std::move(sender)),
      rx(std::move(receiver)),
      settings(std::move(active_settings)),
      edit_domain(settings.domain),
      edit_api_key(settings.api_key),
      repaint_(std::move(repaint)),
      save_settings_file_(save_settings_file ? std::move(save_settings_file)
                                             : [](const Settings& s) { return s.save(); }),
      upload_queue_(runtime, tx, repaint_, MAX_PARALLEL_UPLOADS, std::move(make_upload_client)) {}

std::size_t UploaderApp::drain_events() {
    std::size_t applied = 0;
    while (auto event = rx.try_receive()) {
        apply(std::move(*event));
        ++applied;
    }
    return applied;
}

// An answer about the service or the account (the upload limit, the list, the quota) is applied only when its job
// started under the settings in force. What reports on the user's own action (an upload's row, the clipboard,
// a save or delete message, the form that saved) is shown whenever it arrives; only what it would change in the
// account's view is left to the current settings.
void UploaderApp::apply(TaskEvent event) {
    const bool current = is_current(origin_of(event));
    std::visit(Overloaded{
                   [this, current](UploadDone& done) {
                       batch_.ended(*done.entry);
                       {
                           const std::lock_guard lock(done.entry->mutex);
                           done.entry->progress = 1.0;
                           done.entry->url = done.url;
                           // A finished row is never sent again: a pasted image's file goes with its upload.
                           if (done.entry->order && done.entry->order->temporary) {
                               auto kept = *done.entry->order;
                               kept.temporary.reset();
                               done.entry->order = std::make_shared<const UploadOrder>(std::move(kept));
                           }
                       }
                       copied_text = done.url;
                       last_done_url_ = done.url;
                       status = "完了 — URLをクリップボードにコピーしました: " + done.url;
                       if (current && !settings.api_key.empty()) {
                           files.clear();
                           quota.reset();
                           refresh_files();
                       }
                   },
                   [this](UploadFailed& failed) {
                       batch_.ended(*failed.entry);
                       const std::lock_guard lock(failed.entry->mutex);
                       failed.entry->error = std::move(failed.message);
                       failed.entry->cause = failed.cause;
                   },
                   [this](UploadCancelled& cancelled) {
                       batch_.ended(*cancelled.entry);
                       const std::lock_guard lock(cancelled.entry->mutex);
                       cancelled.entry->cancelled = true;
                   },
                   [this, current](FileListLoaded& loaded) {
                       if (!current) {
                           return;
                       }
                       files = std::move(loaded.files);
                       quota = std::move(loaded.quota);
                       loading = false;
                       status.clear();
                   },
                   [this, current](FileListFailed& failed) {
                       if (!current) {
                           return;
                       }
                       loading = false;
                       show_failure(failed.message, failed.cause);
                   },
                   [this, current](FileDeleted& deleted) {
                       if (current) {
                           std::erase_if(files, [&](const api::ZanferFile& file) { return file.id == deleted.id; });
                       }
                       status = "削除しました";
                   },
                   [this, current](FileUpdated&) {
                       edit.reset();
                       status = "保存しました";
                       if (current) {
                           files.clear();
                           quota.reset();
                           refresh_files();
                       }
                   },
                   [this](ActionFailed& failed) {
                       // A failed save makes its own form usable again, so the user can correct it and retry. A
                       // failed delete, or the save of a form since closed or replaced, leaves the open form as it
                       // is: its own save may still be running.
                       if (edit && failed.origin.edit_form != 0 && failed.origin.edit_form == edit->form) {
                           edit->saving = false;
                           edit->failure_cause = failed.cause;
                       }
                       show_failure(failed.message, failed.cause);
                   },
                   [this, current](UploadLimitLoaded& limit) {
                       if (current && limit.file_max_mb != 0) {
                           // A limit beyond what 64 bits of bytes can hold means no practical limit.
                           upload_limit = limit.file_max_mb > UINT64_MAX / MIB ? UINT64_MAX : limit.file_max_mb * MIB;
                       }
                   },
                   [this](ClipboardTaken& taken) { take_paste(taken); },
                   [this](ScreenshotTaken& taken) { take_capture(taken); },
               },
               event);
}

void UploaderApp::show_failure(const std::string& message, api::FailureCause cause) {
    status = "エラー: " + message;
    status_with_cause_ = status;
    status_cause_ = cause;
}

void UploaderApp::refresh_files() {
    if (loading || !require_domain()) {
        return;
    }
    loading = true;
    status = "読み込み中...";
    spawn_file_list_job(runtime, settings, tx, repaint_, job_origin());
}

void UploaderApp::fetch_upload_limit() { spawn_upload_limit_job(runtime, settings, tx, job_origin()); }

void UploaderApp::start_uploads(std::vector<std::filesystem::path> paths,
                                std::shared_ptr<const platform::TemporaryFile> temporary) {
    if (!require_domain()) {
        return;
    }
    pending_paths_.add(std::move(paths), DropFields{upload_comment, dl_password, std::move(temporary)});
    batch_.expect(pending_paths_.size());
    make_pending_rows();
}

void UploaderApp::make_pending_rows() {
    if (pending_paths_.empty()) {
        return;
    }
    if (domain_needed) {
        pending_paths_.clear();
        return;
    }
    batch_.close_if_over();
    const UploadQueue::HandOver hand_over(upload_queue_);
    pending_paths_.take(UPLOAD_ROWS_PER_FRAME, [this](std::filesystem::path path, const DropFields& fields) {
        make_upload_row(std::move(path), fields);
    });
}

void UploaderApp::make_upload_row(std::filesystem::path path, const DropFields& fields) {
    const auto found = platform::file_status(path);
    // A folder waits for the folder dialog, which says what it becomes.
    if (found && found->directory) {
        folder_questions.push_back(std::move(path));
        return;
    }
    // A size that cannot be read counts as 0, so the file is accepted and its job reports why it fails.
    const std::uint64_t size = found ? found->size : 0;
    std::optional<std::string> refusal;
    if (upload_limit && size > *upload_limit) {
        refusal = size_limit_message(*upload_limit);
    }
    auto entry = std::make_shared<UploadEntry>(api::local_file_name(path), std::move(refusal));
    auto order = std::make_shared<const UploadOrder>(
        UploadOrder{std::move(path), fields.comment, fields.download_password, fields.temporary});
    entry->order = order;
    uploads.push_front(entry);
    if (!entry->error) {
        send_upload(entry, *order, size);
    }
}

void UploaderApp::send_upload(const SharedUploadEntry& entry, const UploadOrder& order, std::uint64_t size) {
    batch_.add(entry, size);
    std::shared_ptr<const api::FolderArchive> archive;
    {
        const std::lock_guard lock(entry->mutex);
        archive = entry->archive;
        entry->size = size;
    }
    // The domain and key go together, as they are in force now: every upload and every retry goes where the user
    // points when it is handed over. If they change while it still waits, the queue repoints it (save_settings).
    spawn_upload_job(upload_queue_, settings, order.path, order.comment, order.download_password, entry, job_origin(),
                     order.temporary, std::move(archive));
}

void UploaderApp::cancel_upload(const SharedUploadEntry& entry) {
    std::shared_ptr<api::UploadCancel> cancel;
    {
        const std::lock_guard lock(entry->mutex);
        if (!can_cancel(*entry)) {
            return;
        }
        cancel = entry->cancel;
    }
    if (upload_queue_.withdraw(*entry)) {
        cancel->request();
        batch_.ended(*entry);
        const std::lock_guard lock(entry->mutex);
        entry->cancelled = true;
        return;
    }
    // Its job has it: it stops at its next step unless the body's last piece went out meanwhile, and reports.
    cancel->request();
}

void UploaderApp::retry_upload(const SharedUploadEntry& entry) {
    std::shared_ptr<const UploadOrder> order;
    {
        const std::lock_guard lock(entry->mutex);
        if (!can_retry(*entry)) {
            return;
        }
        order = entry->order;
    }
    // Before the row runs again: a batch whose uploads have all ended, this one among them, is over.
    batch_.close_if_over();
    if (!relist_archive(entry, *order)) {
        return;
    }
    const std::uint64_t size = upload_size(*entry, order->path);
    std::optional<std::string> refusal;
    // The known limit is the one of the settings in force, which the retry goes out with.
    if (upload_limit && size > *upload_limit) {
        refusal = size_limit_message(*upload_limit);
    }
    {
        const std::lock_guard lock(entry->mutex);
        entry->error = refusal;
        entry->cancelled = false;
        entry->progress = 0.0;
        entry->cancel.reset();
    }
    if (!refusal) {
        send_upload(entry, *order, size);
    }
}

void UploaderApp::copy_all_upload_urls(LinkFormat format) {
    std::string text;
    std::size_t count = 0;
    for (const auto& entry : uploads) {
        const std::lock_guard lock(entry->mutex);
        if (entry->url) {
            text += count++ == 0 ? "" : "\n";
            text += link_text(format, *entry->url, entry->file_name);
        }
    }
    if (count == 0) {
        return;
    }
    copied_text = std::move(text);
    status = std::to_string(count) + "件のURLをコピーしました";
}

void UploaderApp::clear_finished_uploads() {
    std::erase_if(uploads, [](const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        return is_finished(*entry);
    });
}

std::size_t UploaderApp::finished_uploads() const {
    return static_cast<std::size_t>(std::count_if(uploads.begin(), uploads.end(), [](const SharedUploadEntry& entry) {
        const std::lock_guard lock(entry->mutex);
        return is_finished(*entry);
    }));
}

void UploaderApp::start_delete_job(const std::string& file_id) {
    spawn_delete_job(runtime, settings, tx, repaint_, file_id, job_origin());
}

void UploaderApp::start_update_job(const std::string& file_id, const std::string& comment, const std::string& password,
                                   const std::vector<std::string>& ip_allowlist, std::uint64_t edit_form) {
    spawn_update_job(runtime, settings, tx, repaint_, file_id, comment, password, ip_allowlist, job_origin(edit_form));
}

void UploaderApp::select_upload_tab() { tab = Tab::Upload; }

void UploaderApp::select_files_tab() {
    tab = Tab::Files;
    if (files.empty() && !loading) {
        refresh_files();
    }
}

void UploaderApp::open_settings() {
    // The placeholder is no domain to start from.
    edit_domain = domain_needed ? std::string() : settings.domain;
    edit_api_key = settings.api_key;
    send_to_shortcut.reset();
    if (platform::send_to_offered()) {
        send_to_shortcut = platform::send_to_shortcut_present();
    }
    settings_message.clear();
    show_settings = true;
}

void UploaderApp::ask_for_domain() {
    domain_needed = true;
    open_settings();
    status = DOMAIN_NEEDED_MESSAGE;
}

bool UploaderApp::require_domain() {
    if (domain_needed) {
        status = DOMAIN_NEEDED_MESSAGE;
        return false;
    }
    return true;
}

void UploaderApp::take_dropped_files(std::vector<std::filesystem::path> paths) {
    if (paths.empty()) {
        return;
    }
    tab = Tab::Upload;
    start_uploads(std::move(paths));
}

void UploaderApp::paste_clipboard() {
    // A second Ctrl+V or click shows that the first is still at work rather than doing nothing to be seen.
    status = READING_CLIPBOARD_MESSAGE;
    if (reading_clipboard) {
        return;
    }
    reading_clipboard = true;
    // An image is held to the account's limit, known or not, before anything of it is written.
    spawn_clipboard_job(runtime, tx, repaint_, clipboard_reader_, upload_limit.value_or(platform::DEFAULT_PASTE_CAP));
}

void UploaderApp::take_paste(ClipboardTaken& taken) {
    reading_clipboard = false;
    // The note goes with the read; anything written since (an upload that ended meanwhile) stays.
    if (status == READING_CLIPBOARD_MESSAGE) {
        status.clear();
    }
    platform::Paste& paste = taken.paste;
    if (paste.too_slow) {
        show_failure(std::string(CLIPBOARD_TOO_SLOW_MESSAGE), api::FailureCause::None);
        return;
    }
    if (paste.empty()) {
        status = "クリップボードにファイルも画像もありません";
        return;
    }
    if (!paste.files.empty() && paste.files_from == platform::FileSource::text) {
        paste_confirm = PasteConfirm{std::move(paste.files)};
        return;
    }
    tab = Tab::Upload;
    start_uploads(std::move(paste.files), std::move(paste.image_file));
    if (paste.unwritten_image) {
        // Refused as a dropped file of its size would be; or the system's reason it could not be written.
        auto reason = paste.image_too_large ? size_limit_message(taken.image_cap) : std::move(paste.image_error);
        uploads.push_front(std::make_shared<UploadEntry>(std::move(*paste.unwritten_image), std::move(reason)));
    }
}

void UploaderApp::toggle_api_key_shown() { show_api_key = !show_api_key; }

void UploaderApp::copy_api_key() {
    copied_text = settings.api_key;
    status = "APIキーをコピーしました";
}

void UploaderApp::copy_upload_url(const std::string& url) { copied_text = url; }

void UploaderApp::clipboard_refused(const std::string& text) {
    // The key is never shown; anything else copied is a URL, shown so that it can still be copied by hand.
    if (!settings.api_key.empty() && text == settings.api_key) {
        status = "APIキーをコピーできませんでした";
        return;
    }
    const bool after_upload = text == last_done_url_;
    // Several URLs at once stay on the status line's one line, a blank apart.
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    status = std::string(after_upload ? "完了 — " : "") + "クリップボードにコピーできませんでした: " + shown;
}

void UploaderApp::reload_files() { refresh_files(); }

void UploaderApp::empty_and_refresh() {
    files.clear();
    refresh_files();
}

void UploaderApp::copy_file_url(const std::string& file_id) {
    auto url = file_url(settings.domain, file_id);
    if (!url) {
        show_failure(std::string(api::INVALID_FILE_ID_MESSAGE), api::FailureCause::None);
        return;
    }
    copied_text = std::move(*url);
    status = "URLをコピーしました";
}

void UploaderApp::open_edit(const api::ZanferFile& file) {
    edit = EditState{file.id, file.comment, {}, join_ip_allowlist(file.ip_allowlist), false, ++last_edit_form_};
}

void UploaderApp::ask_delete(const api::ZanferFile& file) { delete_confirm = DeleteConfirm{file.id, file.filename}; }

void UploaderApp::save_edit() {
    if (!edit || edit->saving) {
        return;
    }
    const auto ip_allowlist = parse_ip_allowlist(edit->ip_text);
    edit->saving = true;
    edit->failure_cause = api::FailureCause::None;
    start_update_job(edit->file_id, edit->comment, edit->password, ip_allowlist, edit->form);
}

void UploaderApp::close_edit() { edit.reset(); }

void UploaderApp::confirm_delete() {
    if (delete_confirm) {
        start_delete_job(delete_confirm->file_id);
    }
    delete_confirm.reset();
}

void UploaderApp::dismiss_delete() { delete_confirm.reset(); }

void UploaderApp::save_settings() {
    Settings saved{normalize_domain(edit_domain), std::string(trim_white_space(edit_api_key))};
    if (!is_host_with_port(saved.domain)) {
        settings_message = INVALID_DOMAIN_MESSAGE;
        return;
    }
    // Settings that could not be stored are not put in force either: the window stays open with what was typed.
    if (const auto error = save_settings_file_(saved)) {
        settings_message = std::string(SAVE_FAILED_PREFIX) + *error;
        return;
    }
    domain_needed = false;
    if (saved != settings) {
        // What jobs started before now report of the service or the account is not this service's or account's.
        // A list load on its way is one of them, so it no longer blocks the next.
        ++settings_generation;
        loading = false;
        // The old account's quota and files go at once, and the new one's are loaded in their place when they
        // were in view or loaded; otherwise the files tab loads them when it is selected, the list being empty.
        const bool account_shown = tab == Tab::Files || quota || !files.empty();
        files.clear();
        quota.reset();
        settings = std::move(saved);
        // An upload that no slot has taken yet has sent nothing: it goes where the user now points, as a retry
        // does, with the new domain and key together. One already sending keeps the pair it started with (its
        // body is part way to that service). Failing the waiting ones instead would leave a long drop to be
        // retried row by row.
        upload_queue_.repoint(settings, job_origin());
        if (account_shown && !settings.api_key.empty()) {
            refresh_files();
        }
    }
    settings_message.clear();
    show_settings = false;
    status = "設定を保存しました";
    upload_limit.reset();
    fetch_upload_limit();
}

void UploaderApp::cancel_settings() { show_settings = false; }

void UploaderApp::set_send_to(bool on) {
    if (const auto failure = platform::set_send_to_shortcut(on)) {
        status = "エラー: " + *failure;
    }
    send_to_shortcut = platform::send_to_shortcut_present();
}

}  // namespace zanfer::gui
